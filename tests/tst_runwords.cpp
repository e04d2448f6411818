/*
 * Checks the words describeRun builds from a RunCause for the result box. Each row gives a cause
 * and its facts, then expects a phrase of the informative text, any command on a line of its own,
 * the exact details text and the closing sentence about the device's state. Rows are built by
 * run(), which fills fixed file, port and wait facts; refused(), which adds the technical log line
 * a refusal carries; and with(), which sets one more fact through a member pointer.
 * readmeQuotesWhatBoxesSay holds the README's table of box texts to what describeRun produces for
 * each cause.
 */
#include "runwords.h"
#include "testsupport.h"

#include <QtTest>

// The declaration lets RunCause be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(RunCause)

using namespace std::chrono_literals;

class RunWordsTest : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void readmeQuotesWhatBoxesSay();
};

namespace {
// The two states a failed run can leave the device in.
const QString unchanged = QStringLiteral("The device was not changed.");
// This sentence closes the text of runs that started the programmer, whether they were cut off or
// reported no success.
const QString mayHoldPart = QStringLiteral(
        "The device may hold part of the new firmware until a run with the jumper in "
        "\"Flash\" succeeds.");

// A 60000 ms wait is what the CutOff row expects to be worded as "over a minute". When not given,
// the output and errors are empty and decoded as UTF-8.
RunCause run(Cause cause, const QByteArray &output = QByteArray(),
        const QByteArray &errors = QByteArray(), unsigned codePage = utf8CodePage)
{
    RunCause run;
    run.cause = cause;
    run.file = QStringLiteral("/home/ana/fw-1.0.bin");
    run.port = QStringLiteral("ttyUSB0");
    run.wait = 60000ms;
    run.output = output;
    run.errors = errors;
    run.codePage = codePage;
    return run;
}

// Refused before the programmer ran: the log said why.
RunCause refused(Cause cause)
{
    RunCause refusal = run(cause);
    // For a refusal, the details shown are exactly this technical line, which is why the rows
    // built here expect `logged` as their details.
    refusal.technical = refusalLine(QStringLiteral("what the log says"));
    return refusal;
}

// The RunCause is taken by value, so with() returns a changed copy. For example, with(r,
// &RunCause::port, "ttyUSB1") leaves r's own port as ttyUSB0.
RunCause with(RunCause run, QString RunCause::*fact, const QString &value)
{
    run.*fact = value;
    return run;
}
} // namespace

void RunWordsTest::words_data()
{
    QTest::addColumn<RunCause>("run");
    // What the informative text says, and the command on a line of its own.
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("command");
    // What "Show Details..." shows, exactly.
    QTest::addColumn<QString>("details");
    // The last sentence: the state the device is in, when the run failed.
    QTest::addColumn<QString>("deviceState");

    const QString logged = refusalLine(QStringLiteral("what the log says"));
    // A success has no command, no details and no device-state sentence, so all three columns are
    // empty strings.
    QTest::newRow("succeeded: the file written, the port, the next step")
            << run(Cause::Succeeded)
            << "fw-1.0.bin was written to the Kestrix on ttyUSB0. Now disconnect it from the "
               "NMEA2000 network, move its jumper back to \"Normal\""
            << QString() << QString() << QString();
    QTest::newRow("no port") << refused(Cause::NoPort) << "No serial port was found" << QString()
                             << logged << unchanged;
    QTest::newRow("port gone") << with(refused(Cause::PortGone), &RunCause::port, "ttyUSB1")
                               << "The serial port ttyUSB1 is no longer there." << QString()
                               << logged << unchanged;
    // The adduser command must be a whole line of the text, and the text must then have exactly
    // five lines.
    QTest::newRow("port for a group")
            << with(refused(Cause::PortForGroup), &RunCause::group, "dialout")
            << "Only the group \"dialout\" may use the serial port ttyUSB0."
            << "sudo adduser $USER dialout" << logged << unchanged;
    QTest::newRow("port for nobody else")
            << with(refused(Cause::PortDenied), &RunCause::reason, "Permission denied")
            << "You may not use the serial port ttyUSB0. Ask whoever looks after this computer"
            << QString() << logged << unchanged;
    QTest::newRow("a character in the port's name")
            << with(refused(Cause::PortNameCharacter), &RunCause::character, "%")
            << QStringLiteral("The serial port's name has \u201c%\u201d in it") << QString()
            << logged << unchanged;
    QTest::newRow("a character in the file's name")
            << with(refused(Cause::FileNameCharacter), &RunCause::character,
                       QStringLiteral("\u65e5"))
            << QStringLiteral("The firmware file's name has \u201c\u65e5\u201d in it, which")
            << QString() << logged << unchanged;
    // The character is a line break, so the text names it in words rather than quoting it. words()
    // needs a text without a command to be one line.
    QTest::newRow("a line break in a folder's name")
            << with(refused(Cause::FolderNameCharacter), &RunCause::character, "\n")
            << "A folder holding the firmware file has a line break in its name" << QString()
            << logged << unchanged;
    QTest::newRow("file gone") << refused(Cause::FileMissing)
                               << "The chosen file is no longer where it was chosen." << QString()
                               << logged << unchanged;
    QTest::newRow("not a file") << refused(Cause::FileNotAFile)
                                << "a folder or a device, not a file" << QString() << logged
                                << unchanged;
    QTest::newRow("file unreadable")
            << with(refused(Cause::FileUnreadable), &RunCause::reason, "Permission denied")
            << "The chosen file cannot be read: Permission denied." << QString() << logged
            << unchanged;
    QTest::newRow("file empty") << refused(Cause::FileEmpty)
                                << "The chosen file is empty. Choose the firmware file from the "
                                   "Kestrix update."
                                << QString() << logged << unchanged;
    QTest::newRow("file too short") << refused(Cause::FileTooShort) << "too short to be firmware"
                                    << QString() << logged << unchanged;
    QTest::newRow("file too large")
            << refused(Cause::FileTooLarge) << "larger than any Kestrix firmware" << QString()
            << logged << unchanged;
    QTest::newRow("not firmware") << refused(Cause::FileNotFirmware)
                                  << "not firmware the Kestrix can start from" << QString()
                                  << logged << unchanged;
    QTest::newRow("firmware for elsewhere") << refused(Cause::FileForElsewhere)
                                            << "firmware for another place in the device's memory"
                                            << QString() << logged << unchanged;
    // Which line of a HEX file is damaged is in the details, with the rule.
    QTest::newRow("file damaged") << refused(Cause::FileDamaged) << "The chosen file is damaged"
                                  << QString() << logged << unchanged;
    QTest::newRow("no programmer on PATH")
            << refused(Cause::ProgrammerNotOnPath) << "The flash programmer stmflshr was not found."
            << "sudo install -m 755 stmflshr /usr/local/bin/" << logged << unchanged;
    // Here the "command" line is the install folder, shown apart so it can be read as written.
    QTest::newRow("no programmer in the folder")
            << with(refused(Cause::ProgrammerNotInFolder), &RunCause::folder,
                       "C:\\Program Files\\Solvane\\Kestrix Updater")
            << "The flash programmer stmflshr.exe was not found."
            << "C:\\Program Files\\Solvane\\Kestrix Updater" << logged << unchanged;
    QTest::newRow("programmer not to be controlled")
            << refused(Cause::ProgrammerUncontrolled) << "restart the computer" << QString()
            << logged << unchanged;
    QTest::newRow("kept from controlling it by what started the updater")
            << refused(Cause::ProgrammerUncontrolledByStarter)
            << "Start the updater from the Start menu or Explorer." << QString() << logged
            << unchanged;
    QTest::newRow("the shell did not start")
            << refused(Cause::ShellNotStarted) << "could not start the system's command shell"
            << QString() << logged << unchanged;

    // The details are "Output:" followed by the programmer's output, with its final newline
    // dropped.
    QTest::newRow("cut off after a minute, mid-write")
            << run(Cause::CutOff, "Write to memory\nWriting 25%\n") << "Writing took over a minute"
            << QString() << "Output:\nWrite to memory\nWriting 25%" << mayHoldPart;
    const QString noSuccess = QStringLiteral("The programmer did not report success.");
    // Nothing printed on either stream leaves the details empty.
    QTest::newRow("nothing answered, and nothing printed")
            << run(Cause::NoSuccessReported) << noSuccess << QString() << QString() << mayHoldPart;
    // With both streams, the output section comes first, then a blank line, then "Error output:",
    // and each stream loses its trailing newline.
    QTest::newRow("nothing answered: its error on standard error")
            << run(Cause::NoSuccessReported, "stmflshr 0.4\nInterface serial\n",
                       "Failed to init device.\n")
            << noSuccess << QString()
            << "Output:\nstmflshr 0.4\nInterface serial\n\nError output:\nFailed to init device."
            << mayHoldPart;
    // With only standard error, the details hold only the "Error output:" section.
    QTest::newRow("a crash: only the shell's words on standard error")
            << run(Cause::NoSuccessReported, QByteArray(), "Segmentation fault\n") << noSuccess
            << QString() << "Error output:\nSegmentation fault" << mayHoldPart;
    // A terminal would show the last state of a line redrawn in place.
    QTest::newRow("progress redrawn with carriage returns")
            << run(Cause::NoSuccessReported,
                       "Writing  10%\rWriting  55%\rWriting 100%\r\nFailed\r\n",
                       "Error: 12345\b\b\b\b\babort\n")
            << noSuccess << QString()
            << "Output:\nWriting 100%\nFailed\n\nError output:\nError: abort" << mayHoldPart;
    // "Done" overwrites the first four characters of "Writing 100%", leaving "Doneing 100%", as a
    // terminal would show it.
    QTest::newRow("a shorter redraw leaves the rest of the line")
            << run(Cause::NoSuccessReported, "Writing 100%\rDone\n") << noSuccess << QString()
            << "Output:\nDoneing 100%" << mayHoldPart;
    // The errors are decoded with code page 437, where this row expects byte 0x81 to become ü; the
    // trailing CR LF is dropped.
    QTest::newRow("cmd.exe's words in code page 437")
            << run(Cause::NoSuccessReported, QByteArray(), "Zugriff verweigert: f\x81r COM3\r\n",
                       437)
            << noSuccess << QString()
            << QStringLiteral("Error output:\nZugriff verweigert: f\u00fcr COM3") << mayHoldPart;

    // The output is 100 lines and then two blank lines. The details keep the last 25 lines (76 to
    // 100) and report the 100 − 25 = 75 earlier ones as left out. The trailing blank lines are not
    // counted.
    QByteArray many;
    for (int i = 1; i <= 100; ++i)
        many += "Writing page " + QByteArray::number(i) + "\n";
    QString last;
    for (int i = 76; i <= 100; ++i)
        last += QStringLiteral("\nWriting page %1").arg(i);
    QTest::newRow("long output: the last lines")
            << run(Cause::NoSuccessReported, many + "\n\n") << noSuccess << QString()
            << "Output:\n(75 earlier lines left out)" + last << mayHoldPart;
}

void RunWordsTest::words()
{
    QFETCH(RunCause, run);
    QFETCH(QString, says);
    QFETCH(QString, command);
    QFETCH(QString, details);
    QFETCH(QString, deviceState);

    const RunWords words = describeRun(run);
    const QString &text = words.informative;
    QVERIFY2(text.contains(says), qPrintable(text));
    QCOMPARE(words.details, details);

    // Read once, at the bench: short, and a command as it is typed.
    const QStringList wordList = text.split(QRegularExpression(QStringLiteral("\\s+")));
    QVERIFY2(wordList.size() <= 35, qPrintable(QString::number(wordList.size()) + ": " + text));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.contains(command), !command.isEmpty());
    // Without a command the text must be one line; with one it must be exactly five lines.
    QCOMPARE(lines.size(), command.isEmpty() ? 1 : 5);

    // Last, the state the device is in: only a run that never started the
    // programmer left it as it was.
    for (const QString &state : { unchanged, mayHoldPart })
        QCOMPARE(text.endsWith(state), state == deviceState);
}

// The README's tables of what the boxes say quote the boxes: each quote,
// with *a fact* or "…" for what varies, is what a box says for some cause.
void RunWordsTest::readmeQuotesWhatBoxesSay()
{
    // The loop covers every cause from Succeeded to NoSuccessReported, so it relies on that range
    // of the enum being consecutive. Each text is built with sample facts so that the README
    // quotes with a placeholder fact can match it.
    QStringList said;
    for (int cause = int(Cause::Succeeded); cause <= int(Cause::NoSuccessReported); ++cause) {
        RunCause facts = run(Cause(cause));
        facts.group = QStringLiteral("dialout");
        facts.character = QStringLiteral("%");
        facts.folder = QStringLiteral("C:\\Tools");
        facts.reason = QStringLiteral("Permission denied");
        // simplified() folds line breaks and repeated spaces into single spaces, so a text with a
        // command on its own line can match a one-line table cell.
        said << describeRun(facts).informative.simplified();
    }

    QFile readme(QStringLiteral(KESTRIX_README));
    QVERIFY2(readme.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(readme.fileName()));
    QString boxes = QString::fromUtf8(readme.readAll());
    // This keeps only the text after the "What the boxes say" heading, up to the next line that
    // starts with '#'.
    boxes = boxes.section(QStringLiteral("\n### What the boxes say\n"), 1)
                    .section(QStringLiteral("\n#"), 0, 0);
    // The pattern captures the first cell of each table row.
    const QRegularExpression row(
            QStringLiteral("^\\| ([^|]+) \\|"), QRegularExpression::MultilineOption);
    // What varies is a "…" with the spaces around it, or any *starred* text.
    const QRegularExpression varies(QStringLiteral("\\s*\u2026\\s*|\\*[^*]+\\*"));
    int quotes = 0;
    for (auto rows = row.globalMatch(boxes); rows.hasNext();) {
        QString cell = rows.next().captured(1);
        if (cell == QLatin1String("the box says"))
            continue;
        // A trailing platform tag such as " (Linux)" is not part of what the box says.
        cell.remove(QRegularExpression(QStringLiteral(" \\((Linux|Windows)\\)$")));
        for (const QString &quote : cell.split(QStringLiteral(" / "))) {
            // The quote is split where text varies, each piece is escaped, and the pieces are
            // joined by ".*". So "The serial port *name* is no longer there." becomes "The serial
            // port " followed by ".*" and then " is no longer there\.".
            QStringList pieces = quote.trimmed().split(varies);
            for (QString &piece : pieces)
                piece = QRegularExpression::escape(piece);
            const QRegularExpression pattern(pieces.join(QStringLiteral(".*")));
            QVERIFY2(std::any_of(said.cbegin(), said.cend(),
                             [&](const QString &text) { return pattern.match(text).hasMatch(); }),
                    qPrintable(QStringLiteral("no box says: ") + quote));
            ++quotes;
        }
    }
    // At least 20 quotes must be checked, so a renamed heading or a changed table layout that
    // matches nothing fails here instead of passing with nothing checked.
    QVERIFY2(quotes >= 20, qPrintable(QString::number(quotes)));
}

KESTRIX_TEST_APPLESS_MAIN(RunWordsTest)
#include "tst_runwords.moc"
