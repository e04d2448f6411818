/*
 * Shared helpers for the window and worker tests: a capture of Qt's log, a recorder that turns the
 * worker's signals into short event names, a fake programmer steered through environment
 * variables, and port lists the tests choose. FakeProgrammer copies its program into a temporary
 * folder placed first on PATH, so the worker finds it by name. It learns what the program was
 * called with from files whose paths it hands over in those variables. usePorts swaps in the port
 * names and a port-access probe, so no serial hardware is touched. execTest runs a test object
 * and, on Windows without a console, copies the results to standard output through a log file.
 */
#include "testsupport.h"

#include "masterthread.h"
#include "preflight.h"
#include "shellsettings.h"
#include "statustexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace std::chrono_literals;

namespace {
#ifdef Q_OS_WIN
// The suffix a program's file name needs to be found and started, and the character that separates
// PATH entries, on each platform.
const QString executableSuffix = QStringLiteral(".exe");
const char pathSeparator = ';';
#else
const QString executableSuffix;
const char pathSeparator = ':';
#endif

// Port names, as file names without a folder, that fakePortAccess reports as refused; usePorts
// sets them.
QStringList deniedPorts;

// As the system answers for a port of the group dialout.
PortAccess fakePortAccess(const QString &devicePath)
{
    // Compared by file name, so "/dev/ttyS0" and "ttyS0" both match a listed "ttyS0"; a port not
    // listed gets a default-constructed PortAccess.
    if (!deniedPorts.contains(QFileInfo(devicePath).fileName()))
        return {};
    return { true, QStringLiteral("Permission denied"), QStringLiteral("dialout"), true };
}

// Guards logMessages, which the handler may append to from the worker's thread while a test reads
// it.
QMutex logMutex;
QStringList logMessages;
QtMessageHandler previousHandler = nullptr;

// The lock is let go before the previous handler runs, so messages still reach the usual output as
// they would without a capture.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&logMutex);
        logMessages.append(message);
    }
    previousHandler(type, context, message);
}
} // namespace

// Each capture starts empty. previousHandler is one shared slot, so captures do not nest: a second
// one alive at once would overwrite the handler the first puts back.
LogCapture::LogCapture()
{
    QMutexLocker locker(&logMutex);
    logMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

// A copy taken under the lock, so a test can go through it while the worker keeps logging.
QStringList LogCapture::messages() const
{
    QMutexLocker locker(&logMutex);
    return logMessages;
}

// The order of the worker's signals, as SignalRecorder names them, for a run that ends in success
// and for one that fails.
const QStringList successEvents = { QStringLiteral("response:started"), QStringLiteral("startgif"),
    QStringLiteral("stopgif"), QStringLiteral("response:successful"),
    QStringLiteral("completion") };
const QStringList failureEvents = { QStringLiteral("response:started"), QStringLiteral("startgif"),
    QStringLiteral("stopgif"), QStringLiteral("response:failed"), QStringLiteral("failure") };

// Known status texts get short names; any other text keeps its whole wording, so "x" becomes
// "response:x".
QString statusEvent(const QString &statusText)
{
    if (statusText == statusSelectFileFirst)
        return QStringLiteral("response:selectFileFirst");
    if (statusText == statusProgrammingStarted)
        return QStringLiteral("response:started");
    if (statusText == statusProgrammingSuccessful)
        return QStringLiteral("response:successful");
    if (statusText == statusProgrammingFailed)
        return QStringLiteral("response:failed");
    return QStringLiteral("response:") + statusText;
}

// Each worker signal appends its name to events, in the order the signals reach this object's
// thread.
SignalRecorder::SignalRecorder(MasterThread *worker)
{
    connect(worker, &MasterThread::response, this,
            [this](const QString &s) { events << statusEvent(s); });
    connect(worker, &MasterThread::startgif, this,
            [this] { events << QStringLiteral("startgif"); });
    connect(worker, &MasterThread::stopgif, this, [this] { events << QStringLiteral("stopgif"); });
    connect(worker, &MasterThread::completion, this,
            [this] { events << QStringLiteral("completion"); });
    connect(worker, &MasterThread::failure, this, [this] { events << QStringLiteral("failure"); });
}

// Every variable the fake reads is reset, so no setting made by an earlier test carries over;
// m_oldPath keeps PATH so the destructor can put it back.
FakeProgrammer::FakeProgrammer(Arguments arguments)
    : m_oldPath(qgetenv("PATH"))
{
    // Beside the test programs, built with them.
    const QString name = arguments == Arguments::Narrow ? QStringLiteral("fakeprogrammer-narrow")
                                                        : QStringLiteral("fakeprogrammer");
    const QString built =
            QDir(QCoreApplication::applicationDirPath()).filePath(name + executableSuffix);
    // A copy, not a link: Windows would take a link for a shortcut file.
    // A program for another processor is started through its emulator.
    const QString emulator = qEnvironmentVariable("KESTRIX_TEST_EMULATOR");
    // With an emulator set, a shell script in the fake's place runs the built program under it and
    // passes every argument on; the owner needs execute permission for the worker to start it.
    const bool placed = emulator.isEmpty()
            ? QFile::copy(built, programPath())
            : writeFile(programPath(),
                      "#!/bin/sh\nexec '" + QFile::encodeName(emulator) + "' '"
                              + QFile::encodeName(built) + "' \"$@\"\n")
                    && QFile::setPermissions(
                            programPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!placed)
        qWarning("Could not put the fake programmer in place");
    // Put first, so the fake is found before any other program of the same name on PATH.
    qputenv("PATH",
            QFile::encodeName(QDir::toNativeSeparators(m_dir.path())) + pathSeparator + m_oldPath);
    qputenv("FAKE_PROGRAMMER_RECORD", QFile::encodeName(m_dir.filePath(QStringLiteral("calls"))));
    qputenv("FAKE_PROGRAMMER_PIDFILE", QFile::encodeName(m_dir.filePath(QStringLiteral("pid"))));
    qunsetenv("FAKE_PROGRAMMER_HOLD");
    setOutput("Done.\n");
    setErrorOutput(QByteArray());
    setCrash(false);
    setSleepMs(0);
    setSleepAfterOutputMs(0);
}

// A held call is released first, so a fake still waiting can end; the environment is restored
// after.
FakeProgrammer::~FakeProgrammer()
{
    release();
    qunsetenv("FAKE_PROGRAMMER_HOLD");
    qputenv("PATH", m_oldPath);
}

void FakeProgrammer::hold()
{
    // The fake is given the path of a file that does not exist yet; release() creates it.
    qputenv("FAKE_PROGRAMMER_HOLD", QFile::encodeName(m_dir.filePath(QStringLiteral("release"))));
}

void FakeProgrammer::release()
{
    // Opening for writing creates the file, empty; it closes as the temporary QFile is destroyed
    // at the end of the statement.
    QFile(m_dir.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly);
}

// Waits, processing events, until at least count calls are recorded; false when timeoutMs passes
// first.
bool FakeProgrammer::waitForCalls(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return calls().size() >= count; }, timeoutMs);
}

QString FakeProgrammer::programPath() const
{
    return m_dir.filePath(QStringLiteral("stmflshr") + executableSuffix);
}

void FakeProgrammer::setOutput(const QByteArray &output)
{
    qputenv("FAKE_PROGRAMMER_OUTPUT", output);
}

void FakeProgrammer::setErrorOutput(const QByteArray &errors)
{
    // Empty removes the variable rather than setting it to an empty value.
    if (errors.isEmpty())
        qunsetenv("FAKE_PROGRAMMER_ERROR");
    else
        qputenv("FAKE_PROGRAMMER_ERROR", errors);
}

void FakeProgrammer::setCrash(bool crash)
{
    if (crash)
        qputenv("FAKE_PROGRAMMER_CRASH", "1");
    else
        qunsetenv("FAKE_PROGRAMMER_CRASH");
}

void FakeProgrammer::setSleepMs(int msecs)
{
    qputenv("FAKE_PROGRAMMER_SLEEP_MS", QByteArray::number(msecs));
}

void FakeProgrammer::setSleepAfterOutputMs(int msecs)
{
    qputenv("FAKE_PROGRAMMER_SLEEP_AFTER_MS", QByteArray::number(msecs));
}

// For example, the bytes "a" NUL "b" NUL LF LF read as two calls: one with the arguments "a" and
// "b", then one with none. A line feed inside an argument is kept, as arg is not empty when it
// comes.
QList<QList<QByteArray>> FakeProgrammer::calls() const
{
    QFile file(m_dir.filePath(QStringLiteral("calls")));
    QList<QList<QByteArray>> calls;
    // No file yet means no call was recorded.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    // Arguments may hold line feeds themselves; a call ends with NUL + LF,
    // or with a bare LF when it had no arguments.
    QByteArray data = file.readAll();
    QList<QByteArray> current;
    QByteArray arg;
    for (int i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\0') {
            current << arg;
            arg.clear();
        } else if (c == '\n' && arg.isEmpty()) {
            calls << current;
            current.clear();
        } else {
            arg += c;
        }
    }
    return calls;
}

QByteArray FakeProgrammer::recorded(int line) const
{
    QFile file(m_dir.filePath(QStringLiteral("pid")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The record's first line holds the fake's process id, the second its parent's, the third the
    // path it ran from; a missing line gives an empty array, and trimmed drops a carriage return.
    return file.readAll().split('\n').value(line).trimmed();
}

qint64 FakeProgrammer::pid() const
{
    // An empty or absent record reads as 0.
    return recorded(0).toLongLong();
}

qint64 FakeProgrammer::parentPid() const
{
    return recorded(1).toLongLong();
}

bool FakeProgrammer::ranFromItsFolder() const
{
    // Compared as QFileInfo compares paths, not as plain strings.
    return QFileInfo(QString::fromUtf8(recorded(2))) == QFileInfo(programPath());
}

void FakeProgrammer::removeFromPath()
{
    // The folder stays on PATH with no program in it, so the worker finds none there.
    QFile::remove(programPath());
}

QByteArray firmwareImage()
{
    // The stand-in's sample, which the trial and the window tests choose too.
    return QByteArray::fromHex(KESTRIX_SAMPLE_FIRMWARE_HEX);
}

// Missing folders are created first; false when the file cannot be opened or not every byte was
// written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Short waits, so a test that expects a failure ends quickly; starting and finishing still get
// several seconds.
void useShortShellTimeouts()
{
    ShellSettings settings = ShellSettings::platformDefaults();
    settings.startTimeout = 5000ms;
    settings.greetingTimeout = 50ms;
    settings.greetingPause = 50ms;
    settings.writeTimeout = 1000ms;
    settings.firstOutputTimeout = 1000ms;
    settings.finishTimeout = 5000ms;
    settings.endGraceTimeout = 500ms;
    ShellSettings::setCurrent(settings);
}

extern QStringList fakeSerialPorts;

// Installs the fake probe with both lists: a present port is allowed unless it is also denied.
void usePorts(const QStringList &present, const QStringList &denied)
{
    fakeSerialPorts = present;
    deniedPorts = denied;
    setPortAccessProbe(fakePortAccess);
}

int execTest(QObject *test, int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // With no console, a test's printed results have nowhere to go. "-o file,txt" makes QTest
    // write them to a file in a temporary folder, which is copied to standard output once the run
    // ends.
    if (!GetConsoleWindow()) {
        QTemporaryDir dir;
        const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("test.log")));
        QByteArray output = "-o";
        QByteArray file = log + ",txt";
        // output and file must live through qExec, as arguments holds pointers into them.
        std::vector<char *> arguments(argv, argv + argc);
        arguments.push_back(output.data());
        arguments.push_back(file.data());
        const int result = QTest::qExec(test, int(arguments.size()), arguments.data());
        QFile written(QFile::decodeName(log));
        if (written.open(QIODevice::ReadOnly)) {
            const QByteArray text = written.readAll();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
        }
        return result;
    }
#endif
    return QTest::qExec(test, argc, argv);
}
