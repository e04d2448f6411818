/*
 * Tests of the updater window: its layout and sizing, the port list, the file chooser, the status
 * texts and animation, the message boxes, what assistive technology is told, and whole runs
 * through the worker against the fake programmer. As Dialog's friend, each test reaches the
 * window's widgets, slots and worker directly. ModalAnswerer answers boxes and choosers from a
 * timer, since their exec() holds the test until they close. init gives each test no ports and
 * short shell timeouts. A test that needs ports sets them before it constructs its Dialog, which
 * reads the list once, as it is built.
 */
#include "announcement_p.h"
#include "dialog.h"
#include "shellsettings.h"
#include "statustexts.h"
#include "testsupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>
#include <QtTest>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The names the port listing returns, and the port and file the worker was last handed, read after
// a run.
extern QStringList fakeSerialPorts;
extern QString transactionPortName;
extern QString transactionFirmwareFile;

namespace {
// Answers every modal widget that opens while it exists, the way a user
// would: the handler looks at it and closes it.
class ModalAnswerer : public QObject
{
public:
    // Polls every 20 ms, so an answerer must exist before the call that opens the modal; exec()
    // runs a nested event loop, which still delivers the timer. The count goes up before the
    // handler runs. A handler that does not close the widget meets it again on the next tick.
    explicit ModalAnswerer(std::function<void(QWidget *)> handler)
        : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++answered;
                m_handler(modal);
            }
        });
        m_timer.start(20);
    }
    int answered = 0;

private:
    std::function<void(QWidget *)> m_handler;
    QTimer m_timer;
};

// Contrast as WCAG 2.1 reckons it, from 1:1 to 21:1.
double contrast(const QColor &one, const QColor &other)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](qreal c) {
            // Each sRGB channel is made linear before it is weighted.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
                + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    // Larger over smaller, so the order of the two colours does not matter. Black on white gives
    // 1.05 / 0.05 = 21. Black on pure green, whose luminance is 0.7152, gives 0.7652 / 0.05 ≈
    // 15.3, and white on that green gives 1.05 / 0.7652 ≈ 1.4.
    return qMax(a, b) / qMin(a, b);
}

// Light text on dark ground, as a dark colour scheme hands it to Qt programs.
QPalette darkPalette()
{
    // Button and window colours; the three text roles are made white to stand on the dark ground.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

void clickOk(QWidget *modal)
{
    // Clicking Ok ends the box's exec(), so the slot that opened it returns.
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    box->button(QMessageBox::Ok)->click();
}
} // namespace

// Dialog's friend, so the tests read its private widgets and call its slots themselves.
class DialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test.
    void init()
    {
        usePorts({});
        useShortShellTimeouts();
    }

    void windowAfterConstruction();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void portList_data();
    void portList();
    void workerErrorAndTimeoutChangeNothing();
    void showResponseReplacesTheWholeText();
    void animation();
    void heardAsSeen();
    void accessibleControls();
    void tabOrder();
    void messageBox_data();
    void messageBox();
    void browseChoosesAndCancelEmpties();
    void fileFieldShowsWhatStartHandsOver();
    void failureBoxDetail_data();
    void failureBoxDetail();
    void startWithoutFileOnlyAsksForOne();
    void wholeRunInOrder_data();
    void wholeRunInOrder();
};

void DialogTest::windowAfterConstruction()
{
    Dialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Solvane Firmware Updater for Kestrix"));

    // Where each widget sits in the grid, and what it shows on a fresh window.
    struct Cell
    {
        QWidget *widget;
        QString text;
        int row, column, columnSpan;
    };
    const Cell cells[] = {
        { dialog.fileLabel, "File:", 0, 0, 1 },
        { dialog.fileLineEdit, "", 0, 1, 1 },
        { dialog.browseButton, "Browse", 0, 2, 1 },
        { dialog.portLabel, "Serial port:", 1, 0, 1 },
        { dialog.portComboBox, "", 1, 1, 1 },
        { dialog.startButton, "Start", 1, 2, 1 },
        { dialog.statusLabel, statusNotRunning, 2, 0, 5 },
        { dialog.gifLabel, "", 3, 0, 5 },
    };
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), 8);
    // Five columns, though only three hold controls: the status and animation rows span five.
    QCOMPARE(grid->columnCount(), 5);
    for (const Cell &cell : cells) {
        // Setting the layout makes each widget a child of the dialog.
        QCOMPARE(cell.widget->parent(), &dialog);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(cell.widget), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, cell.row);
        QCOMPARE(column, cell.column);
        QCOMPARE(rowSpan, 1);
        QCOMPARE(columnSpan, cell.columnSpan);
        // No alignment: each widget fills its cell.
        QCOMPARE(grid->itemAt(grid->indexOf(cell.widget))->alignment(), Qt::Alignment());
        QString text;
        // The last branch is reached only by the port list, whose text is empty with init's empty
        // port list.
        if (auto *label = qobject_cast<QLabel *>(cell.widget))
            text = label->text();
        else if (auto *button = qobject_cast<QPushButton *>(cell.widget))
            text = button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(cell.widget))
            text = edit->text();
        else
            text = dialog.portComboBox->currentText();
        QCOMPARE(text, cell.text);
    }

    // Null, not just empty: nothing has been chosen yet.
    QVERIFY(dialog.firmwareFile.isNull());
    QVERIFY(!dialog.portComboBox->isEditable());
    QCOMPARE(dialog.gifMovie->fileName(), QStringLiteral("load.gif"));
    QCOMPARE(dialog.gifMovie->state(), QMovie::NotRunning);
    QVERIFY(!dialog.gifLabel->movie());
    QVERIFY(!dialog.masterThread.isRunning());
}

// Each row gives a text scale, the screen area handed to fitWithin, and whether the status lines
// must break to fit.
void DialogTest::fitsTheScreen_data()
{
    QTest::addColumn<qreal>("textScale");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("linesBreak");
    QTest::newRow("default text, a wide screen") << 1.0 << QRect(0, 0, 1280, 1024) << false;
#ifndef Q_OS_WIN
    // Text made larger on a Linux desktop, where Qt programs start at 9
    // points; Windows' own fonts are not those measured here.
    QTest::newRow("150 % text, the Pi's 800 x 480") << 1.5 << QRect(0, 0, 800, 480) << true;
    QTest::newRow("200 % text, 1280 x 720") << 2.0 << QRect(0, 0, 1280, 720) << false;
#endif
}

void DialogTest::fitsTheScreen()
{
    QFETCH(qreal, textScale);
    QFETCH(QRect, screen);
    QFETCH(bool, linesBreak);
    const QFont oldFont = QApplication::font();
    QFont font = oldFont;
    // From 9 points, so 1.5 gives 13.5 points and 2.0 gives 18.
    font.setPointSizeF(9 * textScale);
    QApplication::setFont(font);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(oldFont); });

    Dialog dialog;
    // Fitted again to the chosen area, in place of the screen the constructor measured.
    dialog.fitWithin(screen);
    dialog.show();
    // Exposed first, so the window has its final size before it is measured; the 16 pixels allowed
    // next are twice the frame allowance fitWithin keeps on each side.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // With room for a window manager's frame.
    QVERIFY2(dialog.width() + 16 <= screen.width() && dialog.height() <= screen.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
    // Each visible control placed directly in the dialog lies wholly inside it.
    for (QWidget *control : dialog.findChildren<QWidget *>()) {
        if (control->isWindow() || !control->isVisible() || control->parentWidget() != &dialog)
            continue;
        QVERIFY2(dialog.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    // Every line of the procedure shows, broken only where it must be.
    QLabel *status = dialog.statusLabel;
    // Tall enough for every line its text breaks into at its width.
    QVERIFY(status->height() >= status->heightForWidth(status->width()));
    const int unbroken = status->fontMetrics().size(0, status->text()).height();
    // Only a text broken into lines needs more height than one unbroken line.
    QCOMPARE(status->heightForWidth(status->width()) > unbroken, linesBreak);
}

void DialogTest::portList_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::newRow("no port") << QStringList();
    QTest::newRow("one port") << QStringList { "ttyUSB0" };
    QTest::newRow("several ports, in the order listed")
            << QStringList { "ttyUSB1", "ttyS0", "ttyACM0", "ttyUSB0" };
}

void DialogTest::portList()
{
    QFETCH(QStringList, ports);
    fakeSerialPorts = ports;
    Dialog dialog;
    QStringList shown;
    for (int i = 0; i < dialog.portComboBox->count(); ++i) {
        shown << dialog.portComboBox->itemText(i);
        QVERIFY(dialog.portComboBox->itemIcon(i).isNull());
        QVERIFY(!dialog.portComboBox->itemData(i).isValid());
    }
    QCOMPARE(shown, ports);
    // With no port nothing is selected: index -1, and value(0) on an empty list gives the same
    // empty text currentText returns.
    QCOMPARE(dialog.portComboBox->currentIndex(), ports.isEmpty() ? -1 : 0);
    QCOMPARE(dialog.portComboBox->currentText(), ports.value(0));
}

// The dialog connects neither signal, so neither changes the status, the animation label or the
// set of windows.
void DialogTest::workerErrorAndTimeoutChangeNothing()
{
    fakeSerialPorts = QStringList { "ttyS0" };
    Dialog dialog;
    dialog.show();
    const QWidgetList before = QApplication::topLevelWidgets();
    emit dialog.masterThread.error(QStringLiteral("error text"));
    emit dialog.masterThread.timeout(QStringLiteral("timeout text"));
    // Delivers anything the emits queued before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.statusLabel->text(), statusNotRunning);
    // Still empty, not the three spaces stopGif leaves: the animation was never stopped.
    QCOMPARE(dialog.gifLabel->text(), QString());
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(!QApplication::activeModalWidget());
}

void DialogTest::showResponseReplacesTheWholeText()
{
    Dialog dialog;
    // Each call replaces the text; nothing is appended.
    dialog.showResponse(QStringLiteral("x"));
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("x"));
    dialog.showResponse(statusProgrammingFailed);
    QCOMPARE(dialog.statusLabel->text(), statusProgrammingFailed);
}

void DialogTest::animation()
{
    Dialog dialog;
    // Stopping before any start is allowed, and leaves the idle text.
    dialog.stopGif();
    QCOMPARE(dialog.gifLabel->text(), QStringLiteral("   "));

    // Three spaces, when idle: nothing to say.
    QAccessibleInterface *animation = QAccessible::queryAccessibleInterface(dialog.gifLabel);
    QVERIFY(animation);
    // Checked trimmed, so three spaces count as nothing said.
    QVERIFY(animation->text(QAccessible::Name).trimmed().isEmpty());

    dialog.startGif();
    QCOMPARE(dialog.gifLabel->movie(), dialog.gifMovie);
    // The movie is opened by relative name, so this holds only when load.gif is found from the
    // test's working folder.
    QVERIFY(dialog.gifMovie->isValid());
    QCOMPARE(dialog.gifMovie->state(), QMovie::Running);
    // Said, not only shown, while a run is in progress.
    QCOMPARE(animation->role(), QAccessible::Animation);
    QCOMPARE(animation->text(QAccessible::Name), QStringLiteral("Programming in progress"));

    dialog.stopGif();
    QCOMPARE(dialog.gifMovie->state(), QMovie::NotRunning);
    // Setting the label's text takes the movie off it.
    QVERIFY(!dialog.gifLabel->movie());
    QCOMPARE(dialog.gifLabel->text(), QStringLiteral("   "));
    QVERIFY(animation->text(QAccessible::Name).trimmed().isEmpty());
}

namespace {
// What screen readers are given to say of Qt's accessibility events, as the
// platform's accessibility hands them on, whatever has the focus: each
// sentence, however many come in one piece of news.
QStringList heard;
// The notifications news came in, by the id that names each on the bus.
QList<QAccessible::Id> notificationIds;
// Split at each ". ", with a final full stop dropped: "A. B." is heard as "A" and "B".
void hearNews(const QString &news)
{
    for (QString sentence : news.split(QStringLiteral(". "))) {
        if (sentence.endsWith(QLatin1Char('.')))
            sentence.chop(1);
        heard << sentence;
    }
}
// Turns each accessibility event into what a screen reader would say, by platform and Qt version.
void hear(QAccessibleEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        hearNews(static_cast<QAccessibleAnnouncementEvent *>(event)->message());
        return;
    }
#endif
    // Only a value change carries a value; any other event gives an invalid one.
    const QVariant value = event->type() == QAccessible::ValueChanged
            ? static_cast<QAccessibleValueChangeEvent *>(event)->value()
            : QVariant();
#ifdef Q_OS_WIN
    // UI Automation: Qt makes a notification of a value given as text.
    if (value.userType() == QMetaType::QString)
        hearNews(value.toString());
#else
    // AT-SPI: screen readers read a notification as it shows up, and, from
    // Qt 6.5, a combo box's new item from its selection.
    if (event->type() == QAccessible::ObjectShow) {
        QAccessibleInterface *shown = event->accessibleInterface();
        if (shown && shown->role() == QAccessible::Notification) {
            hearNews(shown->text(QAccessible::Name));
            notificationIds << QAccessible::uniqueId(shown);
        }
    }
    // The value is checked first, so the event's interface is asked for its role only on a value
    // change.
    if (QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) && value.isValid()
            && event->accessibleInterface()->role() == QAccessible::ComboBox)
        hearNews(value.toString());
#endif
}
} // namespace

void DialogTest::heardAsSeen()
{
    // Qt tells of changes only while assistive technology listens, which
    // the offscreen platform never has.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("Qt's accessibility needs a real platform: run on a display as a11y_heard-as-seen");
    // The fake prints "Done.", so the second run ends in success; setSleepMs asks it to wait 300
    // ms.
    FakeProgrammer fake;
    fake.setOutput("Done.\n");
    fake.setSleepMs(300);
    fakeSerialPorts = QStringList { "ttyS0", "ttyUSB0" };
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
#ifdef Q_OS_WIN
    // What a UI Automation client asks a window first, from which on Qt's
    // accessibility is on.
    const LPARAM uiaRootObjectId = -25;
    // Sent to the window as a client would, so that Qt's accessibility is turned on.
    SendMessageW(reinterpret_cast<HWND>(dialog.winId()), WM_GETOBJECT, 0, uiaRootObjectId);
#endif
    // Through AT-SPI, once Qt has joined the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 60000);
    QAccessible::installUpdateHandler(hear);
    // Takes the handler off again however the test ends.
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
    // Answers the success box that ends the second run.
    ModalAnswerer answerer(clickOk);

    // The headline of each status once, never the procedure under it.
    heard.clear();
    // Without a file, only the request for one is said.
    dialog.startButton->click();
    QTRY_COMPARE(
            heard, QStringList { QStringLiteral("Status: Please select the update file first!") });

    QTemporaryDir folder;
    // A file written in a temporary folder, so the run goes as far as the programmer.
    dialog.firmwareFile = folder.filePath(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(dialog.firmwareFile));
    heard.clear();
    dialog.startButton->click();
    // The box opens as the run ends, so once it is answered the run's news has all been sent; the
    // wait allows up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered, 1, 30000);
    QTRY_COMPARE(heard,
            QStringList({ QStringLiteral("Status: Programming started"),
                    QStringLiteral("Programming in progress"),
                    statusHeadline(statusProgrammingSuccessful) }));

    // News just after a list has gone, as the file chooser's lists go, is
    // never named as the list was: a screen reader may hold the list's role
    // for that name still.
    QAccessible::Id goneList = 0;
    {
        // A list made and destroyed at once leaves the id of an object just gone, which the
        // notification sayNews makes must not take.
        QListWidget list;
        goneList = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&list));
    }
    heard.clear();
    sayNews(&dialog, QStringLiteral("Programming in progress"));
    QCOMPARE(heard, QStringList { QStringLiteral("Programming in progress") });
    QVERIFY(!notificationIds.contains(goneList));

    // A port chosen with the arrow keys, said once; and the chosen one said
    // with the list's caption where the platform does not offer it.
    heard.clear();
    dialog.portComboBox->setFocus();
    // One press of Down moves from ttyS0 to ttyUSB0, the one name said.
    QTest::keyClick(dialog.portComboBox, Qt::Key_Down);
    QTRY_COMPARE(heard, QStringList { QStringLiteral("ttyUSB0") });
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog.portComboBox);
#if defined(Q_OS_WIN) || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Where the platform says the chosen item itself, the description stays empty; otherwise it
    // carries the current item and follows a change of selection.
    QCOMPARE(list->text(QAccessible::Description), QString());
#else
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("ttyUSB0"));
    dialog.portComboBox->setCurrentIndex(0);
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("ttyS0"));
#endif
}

void DialogTest::accessibleControls()
{
    // Two ports, so the port list has a first item to name.
    fakeSerialPorts = QStringList { "ttyS0", "ttyUSB0" };
    Dialog dialog;
    dialog.show();
    // Set and shown as listfiles would leave them after a choice.
    dialog.firmwareFile = QStringLiteral("/home/ana/fw.bin");
    dialog.fileLineEdit->setText(dialog.firmwareFile);

    struct Control
    {
        QWidget *widget;
        QAccessible::Role role;
        QString name;
        QString value;
        // The caption assistive technology reads for it.
        QLabel *label;
    };
#ifdef Q_OS_WIN
    // UI Automation names a combo box after its caption.
    const QString portName = QStringLiteral("Serial port:");
#else
    // AT-SPI names it after its item, and finds the caption by relation.
    const QString portName = QStringLiteral("ttyS0");
#endif
    const Control controls[] = {
        { dialog.fileLineEdit, QAccessible::EditableText, "File:", "/home/ana/fw.bin",
                dialog.fileLabel },
        { dialog.browseButton, QAccessible::Button, "Browse", "", nullptr },
        { dialog.portComboBox, QAccessible::ComboBox, portName, "ttyS0", dialog.portLabel },
        { dialog.startButton, QAccessible::Button, "Start", "", nullptr },
        { dialog.statusLabel, QAccessible::StaticText, statusNotRunning, "", nullptr },
    };
    // Each control's role, name and value, and the caption linked to it in both directions.
    for (const Control &control : controls) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control.widget);
        QVERIFY(iface);
        QCOMPARE(iface->role(), control.role);
        QCOMPARE(iface->text(QAccessible::Name), control.name);
        QCOMPARE(iface->text(QAccessible::Value), control.value);
        const auto labels = iface->relations(QAccessible::Label);
        // Only the file field and the port list have a caption; the buttons and the status label
        // name themselves.
        QCOMPARE(labels.size(), control.label ? 1 : 0);
        if (control.label) {
            QCOMPARE(labels.first().first->object(), control.label);
            QCOMPARE(labels.first().first->text(QAccessible::Name), control.label->text());
            // And the other way round: the caption says what it labels.
            const auto labelled = labels.first().first->relations(QAccessible::Labelled);
            QCOMPARE(labelled.size(), 1);
            QCOMPARE(labelled.first().first->object(), control.widget);
        }
    }
}

void DialogTest::tabOrder()
{
    fakeSerialPorts = QStringList { "ttyS0" };
    Dialog dialog;
    dialog.show();
    dialog.activateWindow();
    // Tab is sent to the focus widget, which needs the window active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // From the field the procedure starts with, in the order it is used.
    QList<QWidget *> order { QApplication::focusWidget() };
    // Four presses after the first field: the fifth entry shows that the order wraps back to the
    // file field and passes over the status label.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    QCOMPARE(order,
            QList<QWidget *>({ dialog.fileLineEdit, dialog.browseButton, dialog.portComboBox,
                    dialog.startButton, dialog.fileLineEdit }));
}

void DialogTest::messageBox_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    // Each style paints a box its own way; Windows' own paints panels.
    for (const QString &style : QStyleFactory::keys()) {
        // Every style this Qt build offers, for both boxes.
        QTest::addRow("success, %s", qPrintable(style)) << true << style << false;
        QTest::addRow("failure, %s", qPrintable(style)) << false << style << false;
    }
    // A dark colour scheme gives light text.
    QTest::newRow("success, dark palette") << true << QStringLiteral("Fusion") << true;
    // Both boxes again under a light-text palette, where the success box's forced black must still
    // keep its contrast.
    QTest::newRow("failure, dark palette") << false << QStringLiteral("Fusion") << true;
}

void DialogTest::messageBox()
{
    QFETCH(bool, success);
    QFETCH(QString, style);
    QFETCH(bool, dark);
    // Style and palette are put back by scope guards, even when a check fails.
    const QString oldStyle = QApplication::style()->objectName();
    QApplication::setStyle(style);
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(oldStyle); });
    const QPalette oldPalette = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    const auto restorePalette = qScopeGuard([&] { QApplication::setPalette(oldPalette); });
    Dialog dialog;
    dialog.show();
    // Taken before the box opens, to show that the box's palette never reaches the dialog.
    const QPalette dialogPalette = dialog.palette();

    QString text;
    QString name;
    QPalette boxPalette;
    QColor background;
    // The box's sentences, and what they stand on.
    double readability = 0;
    QMessageBox::StandardButtons buttons;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        name = box->accessibleName();
        boxPalette = box->palette();
        // What the style really paints, away from text and buttons: the
        // Windows style paints its own panels over the palette.
        background = box->grab().toImage().pixelColor(2, box->height() - 3);
        buttons = box->standardButtons();
        readability = contrast(
                box->palette().color(QPalette::WindowText), box->palette().color(QPalette::Window));
        // The box is made without a parent.
        QVERIFY(!box->parent());
        clickOk(box);
    });
    if (success)
        dialog.showMessageBox();
    else
        dialog.showFailMessageBox();

    QCOMPARE(answerer.answered, 1);
    QCOMPARE(buttons, QMessageBox::Ok);
    // 4.5:1 is the least WCAG 2.1 asks of body text; black on the success green gives about 15:1.
    QVERIFY2(readability >= 4.5, qPrintable(QString::number(readability)));
    QCOMPARE(dialog.palette(), dialogPalette);
    // Its text, plain, for screen readers that read a box by its name.
#ifdef Q_OS_WIN
    QCOMPARE(name, QString());
#else
    QCOMPARE(name,
            success ? QStringLiteral("Programming SUCCESSFUL")
                    : QStringLiteral("Programming FAILED!!!"));
#endif
    if (success) {
        QCOMPARE(text, QStringLiteral("<FONT COLOR='#008000'>Programming SUCCESSFUL"));
        // Green in every colour group, as showMessageBox sets the brush for all of them.
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            QCOMPARE(boxPalette.brush(group, QPalette::Window), QBrush(Qt::green));
        QCOMPARE(background, QColor(Qt::green));
    } else {
        QCOMPARE(text, QStringLiteral("<FONT COLOR='#DC143C'>Programming FAILED!!!</FONT>"));
        // The failure box keeps the application's window colour.
        QCOMPARE(boxPalette.color(QPalette::Window),
                QApplication::palette().color(QPalette::Window));
        QVERIFY(background != QColor(Qt::green));
    }
    // Waits until the box has gone and the dialog is the only top-level widget left.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 1);
}

void DialogTest::browseChoosesAndCancelEmpties()
{
    QTemporaryDir folder;
    // A name with a space, typed into the chooser just as it is.
    QFile image(folder.filePath(QStringLiteral("new fw.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("firmware");
    image.close();
    const QString oldDir = QDir::currentPath();
    // The chooser opens in the current folder, here the one holding the file.
    QDir::setCurrent(folder.path());

    // Made before the dialog, so both qDebug lines from listfiles are captured.
    LogCapture log;
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList captions;
    bool choose = true;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        // Caption and filters are collected at each opening and checked after both.
        captions << chooser->windowTitle() << chooser->nameFilters();
        QCOMPARE(chooser->directory().absolutePath(), QDir::currentPath());
        if (choose) {
            // The chooser's own name field, as a user types into it.
            auto *nameEdit = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameEdit);
            nameEdit->setText(QStringLiteral("new fw.bin"));
            QTest::keyClick(nameEdit, Qt::Key_Return);
        } else {
            // Cancelled with the list of completions still open: the window
            // system hands the keyboard back before the list has gone, and
            // Qt 5 then leaves no window active.
            (new QFrame(chooser, Qt::Popup))->show();
            // Activation is asked for while the popup is open, as the window system gives it back
            // in that case.
            dialog.windowHandle()->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
            // Rejecting returns an empty name, which clears both the field and firmwareFile.
            chooser->reject();
        }
    });

    QTest::mouseClick(dialog.browseButton, Qt::LeftButton);
    const QString chosen = QDir(folder.path()).absoluteFilePath(QStringLiteral("new fw.bin"));
    QCOMPARE(dialog.fileLineEdit->text(), chosen);
    QCOMPARE(dialog.firmwareFile, chosen);

    choose = false;
    QTest::mouseClick(dialog.browseButton, Qt::LeftButton);
    QCOMPARE(dialog.fileLineEdit->text(), QString());
    QVERIFY(dialog.firmwareFile.isEmpty());
    // Active again through takeBackActivation, so keys reach the dialog's widgets.
    QVERIFY(dialog.isActiveWindow());
    // Tab from the focus widget lands on the port list, the next stop after Browse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.portComboBox);

    QDir::setCurrent(oldDir);
    QCOMPARE(answerer.answered, 2);
    QCOMPARE(captions,
            QStringList({ "Select Firmware File", "Firmware Files (*.bin)", "Select Firmware File",
                    "Firmware Files (*.bin)" }));
    const QString pathLine = QStringLiteral("Current Path/Dir ") + folder.path();
    // One path line for each click, naming the folder made current.
    QCOMPARE(log.messages().count(pathLine), 2);
}

void DialogTest::fileFieldShowsWhatStartHandsOver()
{
    FakeProgrammer fake;
    useShortShellTimeouts();
    usePorts({ "ttyS0" });
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTemporaryDir folder;
    dialog.firmwareFile = folder.filePath(QStringLiteral("chosen/fw-1.0.bin"));
    QVERIFY(writeFile(dialog.firmwareFile));
    // The chosen file, shown as listfiles would show it.
    dialog.fileLineEdit->setText(dialog.firmwareFile);

    // Typed and pasted, as a user would try to name another file.
    QApplication::clipboard()->setText(QStringLiteral("/pasted/fw-1.1.bin"));
    dialog.fileLineEdit->setFocus();
    // The read-only field refuses select all, paste, typing and erasing alike.
    QTest::keyClick(dialog.fileLineEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.fileLineEdit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(dialog.fileLineEdit, QStringLiteral("/typed.bin"));
    QTest::keyClick(dialog.fileLineEdit, Qt::Key_Backspace);
    QCOMPARE(dialog.fileLineEdit->text(), dialog.firmwareFile);

    ModalAnswerer answerer(clickOk);
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    // Ten seconds for the worker to end before its box is counted.
    QVERIFY(dialog.masterThread.wait(10000));
    QTRY_COMPARE(answerer.answered, 1);
    QCOMPARE(transactionFirmwareFile, dialog.fileLineEdit->text());
    QCOMPARE(transactionPortName, QStringLiteral("ttyS0"));
    // The sixth argument the fake was called with is the file path, as UTF-8.
    QCOMPARE(fake.calls().value(0).value(5), dialog.fileLineEdit->text().toUtf8());
}

void DialogTest::failureBoxDetail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    // The shell kind as an int, cast back to ShellKind in the test.
    QTest::addColumn<int>("shell");
    QTest::addColumn<QString>("advice");
    // What "Show Details..." shows: why the run was refused, or what the
    // programmer printed.
    QTest::addColumn<QString>("details");

    const QByteArray image = firmwareImage();
    const QString refusedPath =
            refusalLine(QStringLiteral("the firmware file path holds a character cmd.exe would "
                                       "interpret"));
    // The two cmd.exe rows force that shell, so they run on every platform; the path is refused
    // before anything starts.
    QTest::newRow("refused: percent sign in the file name")
            << "fw-100%.bin" << image << int(ShellKind::Cmd)
            << QStringLiteral("The firmware file's name has \u201c%\u201d in it") << refusedPath;
    QTest::newRow("refused: double quote in a folder's name")
            << "a\"b/fw.bin" << image << int(ShellKind::Cmd)
            << QStringLiteral("A folder holding the firmware file has \u201c\"\u201d in its name")
            << refusedPath;
    // Empty bytes give an empty file, refused with its own reason.
    QTest::newRow("refused: an empty file")
            << "fw.bin" << QByteArray() << int(nativeShellKind()) << "The chosen file is empty."
            << refusalLine(QStringLiteral("the firmware file "));
    QTest::newRow("refused: no port")
            << "fw.bin" << image << int(nativeShellKind()) << "No serial port was found"
            << refusalLine(QStringLiteral("no serial port was found when the updater started"));
    // A run that reached the programmer: its details join the fake's output and error output under
    // their headings.
    QTest::newRow("the programmer printed no Done.")
            << "fw.bin" << image << int(nativeShellKind())
            << "The programmer did not report success."
            << "Output:\nError: no answer from the device\n\nError output:\nFailed to init device";
}

void DialogTest::failureBoxDetail()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, shell);
    QFETCH(QString, advice);
    QFETCH(QString, details);
    FakeProgrammer fake;
    fake.setOutput("Error: no answer from the device\n");
    fake.setErrorOutput("Failed to init device\n");
    // A port for every row but the one about having none, which keeps init's empty list.
    if (!advice.startsWith(QLatin1String("No serial port")))
        usePorts({ "ttyS0" });
    useShortShellTimeouts();
    ShellSettings settings = ShellSettings::current();
    settings.kind = ShellKind(shell);
    ShellSettings::setCurrent(settings);

    Dialog dialog;
    dialog.show();
    QTemporaryDir folder;
    dialog.firmwareFile = folder.filePath(file);
    // Windows allows no double quote in a name; the name alone is refused.
    writeFile(dialog.firmwareFile, bytes);
    QString text;
    QString informative;
    QString detailed;
    bool lastLinesInView = false;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        informative = box->informativeText();
        detailed = box->detailedText();
        if (auto *details = box->findChild<QTextEdit *>())
            lastLinesInView = details->textCursor().atEnd();
        clickOk(box);
    });
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    // Up to ten seconds for the run to end with its box.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered, 1, 10000);

    QCOMPARE(text, QStringLiteral("<FONT COLOR='#DC143C'>Programming FAILED!!!</FONT>"));
    QCOMPARE(dialog.statusLabel->text(), statusProgrammingFailed);
    QVERIFY2(informative.startsWith(advice), qPrintable(informative));
    QVERIFY2(detailed.startsWith(details), qPrintable(detailed));
    QVERIFY(lastLinesInView);
    // A refused run never reached the programmer, and so not the device.
    const bool refused = details.startsWith(refusalLine(QString()));
    // Every refusal's details begin with the refusal line's fixed opening, whatever its reason,
    // and a refused run records no call.
    QCOMPARE(fake.calls().size(), refused ? 0 : 1);
    // "The device was not changed." closes the advice only for a refused run.
    QCOMPARE(informative.endsWith(QStringLiteral("The device was not changed.")), refused);
}

void DialogTest::startWithoutFileOnlyAsksForOne()
{
    FakeProgrammer fake;
    fakeSerialPorts = QStringList { "ttyS0" };
    Dialog dialog;
    dialog.show();
    ModalAnswerer answerer(clickOk);
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    // With no file the worker ends quickly; its signals may still be queued.
    QVERIFY(dialog.masterThread.wait(5000));
    QTRY_COMPARE(dialog.statusLabel->text(), statusSelectFileFirst);
    // The run has ended: a box it asked for would open, and be answered,
    // as what it sent is delivered.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(answerer.answered, 0);
    // Empty, not the three spaces stopGif leaves: the animation never ran.
    QCOMPARE(dialog.gifLabel->text(), QString());
    QVERIFY(!dialog.gifLabel->movie());
    // No call was recorded: the programmer was never started.
    QVERIFY(fake.calls().isEmpty());
}

void DialogTest::wholeRunInOrder_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("seen");
    // Each row lists, in order, the status after each response, the animation's two states, and
    // the box's text with its first informative sentence. The success box names the file first
    // chosen and the port.
    QTest::newRow("success") << QByteArray("Done.\n")
                             << QStringList { "response:started", "animation running",
                                    "three spaces", "response:successful",
                                    "box <FONT COLOR='#008000'>Programming SUCCESSFUL: fw.bin "
                                    "was written to the Kestrix on ttyUSB0" };
    QTest::newRow("failure") << QByteArray("Error\n")
                             << QStringList { "response:started", "animation running",
                                    "three spaces", "response:failed",
                                    "box <FONT COLOR='#DC143C'>Programming FAILED!!!</FONT>: The "
                                    "programmer did not report success" };
}

void DialogTest::wholeRunInOrder()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, seen);
    FakeProgrammer fake;
    fake.setOutput(output);
    fake.setSleepMs(300);
    useShortShellTimeouts();
    fakeSerialPorts = QStringList { "ttyUSB0" };

    Dialog dialog;
    dialog.show();
    QTemporaryDir folder;
    dialog.firmwareFile = folder.filePath(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(dialog.firmwareFile));

    // Connected after the dialog's own connections, so each of these runs
    // just after the dialog's slot for the same signal and sees its result.
    QStringList events;
    // A reference, as the dialog owns the worker.
    MasterThread &worker = dialog.masterThread;
    connect(&worker, &MasterThread::response, this,
            [&] { events << statusEvent(dialog.statusLabel->text()); });
    connect(&worker, &MasterThread::startgif, this, [&] {
        if (dialog.gifLabel->movie() == dialog.gifMovie
                && dialog.gifMovie->state() == QMovie::Running)
            events << QStringLiteral("animation running");
        // Another file chosen while this one is written: the box names the
        // one written.
        dialog.firmwareFile = folder.filePath(QStringLiteral("fw-next.bin"));
        dialog.fileLineEdit->setText(dialog.firmwareFile);
    });
    connect(&worker, &MasterThread::stopgif, this, [&] {
        if (!dialog.gifLabel->movie() && dialog.gifLabel->text() == QLatin1String("   "))
            events << QStringLiteral("three spaces");
    });
    ModalAnswerer answerer([&](QWidget *modal) {
        const auto *box = qobject_cast<QMessageBox *>(modal);
        // The informative text cut at its first ". ", leaving its first sentence.
        events << QStringLiteral("box %1: %2")
                          .arg(box->text(),
                                  box->informativeText().section(QStringLiteral(". "), 0, 0));
        clickOk(modal);
    });

    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    // Ten seconds for the whole run and its box.
    QTRY_COMPARE_WITH_TIMEOUT(events, seen, 10000);
}

KESTRIX_TEST_MAIN(DialogTest, QApplication)
#include "tst_dialog.moc"
