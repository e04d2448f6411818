/*
 * Checks made before the flash programmer is started: whether the shell would find the programmer,
 * whether the chosen serial port is still present and can be opened, and whether the firmware file
 * exists, is a regular file and passes the image check. Each check returns a null RunCause when it
 * passes, or one that holds the cause, its facts and a "Refusing to run" line when it does not.
 * checkProgrammerFound probes the paths that programmerCandidates lists, in their order. checkPort
 * asks the probe given to setPortAccessProbe if one is set, and portAccess otherwise.
 */
#include "preflight.h"

#include "firmwareimage.h"
#include "flashcommand.h"
#include "shellsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// What /bin/sh searches when PATH is not set, and the extensions cmd.exe
// tries when PATHEXT is not.
const QString posixDefaultPath =
        QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
const QString cmdDefaultPathExt = QStringLiteral(".COM;.EXE;.BAT;.CMD");

// Null until setPortAccessProbe sets it; while null, checkPort calls portAccess itself.
PortAccessProbe portAccessProbe = nullptr;

// A folder as cmd.exe names it; the rules are Windows' wherever they are
// worked out.
QString cmdFolder(QString folder, const QString &workingDirectory)
{
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A leading backslash or a drive letter makes the folder absolute, so "C:\tools" and "\tools"
    // are kept and "tools" is put under the working directory.
    const bool absolute = folder.startsWith(QLatin1Char('\\'))
            || (folder.size() >= 2 && folder.at(1) == QLatin1Char(':'));
    if (!absolute)
        folder = cmdFolder(workingDirectory, QString()) + QLatin1Char('\\') + folder;
    // Trailing separators are dropped, so "C:/tools/" becomes "C:\tools" and a file name can be
    // added after one backslash.
    while (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}
} // namespace

QStringList programmerCandidates(ShellKind shell, const QString &workingDirectory,
        const std::optional<QString> &path, const QString &pathExt)
{
    QStringList candidates;
    if (shell == ShellKind::Posix) {
        const QDir here(workingDirectory);
        // An unset PATH searches the default list. A set PATH is split on colons, and each empty
        // entry stands for the working directory: "/opt/bin::bin" gives /opt/bin/stmflshr, then
        // <wd>/stmflshr, then <wd>/bin/stmflshr.
        const QStringList entries = path.value_or(posixDefaultPath).split(QLatin1Char(':'));
        for (const QString &entry : entries) {
            const QString folder = entry.isEmpty() ? workingDirectory : here.filePath(entry);
            candidates << QDir(folder).filePath(programmerName());
        }
        return candidates;
    }

    // The working folder is searched first, before any PATH entry.
    QStringList folders = { cmdFolder(workingDirectory, QString()) };
    const QStringList entries = path.value_or(QString()).split(QLatin1Char(';'));
    for (QString entry : entries) {
        // cmd.exe takes "C:\Program Files\x" as well as C:\Program Files\x.
        entry.remove(QLatin1Char('"'));
        if (!entry.trimmed().isEmpty())
            folders << cmdFolder(entry, workingDirectory);
    }
    // If PATHEXT is empty or holds only semicolons, the defaults are used. The candidates go
    // folder by folder, with every extension tried in each: ".EXE;.BAT" gives C:\x\stmflshr.EXE
    // and then C:\x\stmflshr.BAT.
    QStringList extensions = pathExt.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (extensions.isEmpty())
        extensions = cmdDefaultPathExt.split(QLatin1Char(';'));
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &extension : std::as_const(extensions))
            candidates << folder + QLatin1Char('\\') + programmerName() + extension;
    }
    return candidates;
}

RunCause checkProgrammerFound(const ShellSettings &settings)
{
    // An unset PATH is kept apart from an empty one: unset searches the default list, while empty
    // searches only the working directory.
    const std::optional<QString> path = qEnvironmentVariableIsSet("PATH")
            ? std::optional<QString>(qEnvironmentVariable("PATH"))
            : std::nullopt;
    const QStringList candidates = programmerCandidates(
            settings.kind, settings.workingDirectory, path, qEnvironmentVariable("PATHEXT"));
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        // For cmd.exe, a regular file with one of the listed extensions is enough; on POSIX the
        // file must also be executable.
        if (info.isFile() && (settings.kind == ShellKind::Cmd || info.isExecutable()))
            return {};
    }
    RunCause refusal;
    if (settings.kind == ShellKind::Cmd) {
        refusal.cause = Cause::ProgrammerNotInFolder;
        refusal.folder = QDir::toNativeSeparators(settings.workingDirectory);
        refusal.technical =
                refusalLine(QStringLiteral("the flash programmer is neither in %1 nor on PATH (%2)")
                                    .arg(refusal.folder, path.value_or(QString())));
    } else {
        refusal.cause = Cause::ProgrammerNotOnPath;
        refusal.technical = refusalLine(QStringLiteral("the flash programmer is not on PATH (%1)")
                                                .arg(path.value_or(posixDefaultPath)));
    }
    return refusal;
}

void setPortAccessProbe(PortAccessProbe probe)
{
    portAccessProbe = probe;
}

RunCause checkPort(
        const QString &portName, const QString &devicePath, const QStringList &portsPresent)
{
    RunCause refusal;
    refusal.port = portName;
    // The list is empty only when no port was found as the window was made.
    if (portName.isEmpty()) {
        refusal.cause = Cause::NoPort;
        refusal.technical =
                refusalLine(QStringLiteral("no serial port was found when the updater started"));
        return refusal;
    }
    if (!portsPresent.contains(portName)) {
        refusal.cause = Cause::PortGone;
        refusal.technical =
                refusalLine(QStringLiteral("the serial port %1 is no longer there").arg(portName));
        return refusal;
    }
    // Presence is checked by the listed name, while access is checked on the device path from
    // programmerPort, such as /dev/ttyUSB0.
    const PortAccess access =
            portAccessProbe ? portAccessProbe(devicePath) : portAccess(devicePath);
    if (!access.denied)
        return {};
    // The user is sent to a group only when the group is known and allowed to use the port.
    const bool forGroup = access.groupMayUse && !access.group.isEmpty();
    refusal.cause = forGroup ? Cause::PortForGroup : Cause::PortDenied;
    refusal.group = access.group;
    refusal.reason = access.error;
    refusal.technical = refusalLine(QStringLiteral(
            "the serial port's device %1 cannot be opened for reading and writing: %2")
                                            .arg(devicePath, access.error));
    return refusal;
}

// Reads the file once, before anything runs, and closes it again: the
// programmer writes whatever it is given and says "Done.", and a file that
// cannot start the device leaves it without firmware.
RunCause checkFirmwareFile(const QString &path)
{
    RunCause refusal;
    refusal.file = path;
    // Fills in the shared refusal, whose file is already set, and returns a copy of it.
    const auto refuse = [&](Cause cause, const QString &reason) {
        refusal.cause = cause;
        refusal.reason = reason;
        refusal.technical = refusalLine(
                QStringLiteral("the firmware file %1 cannot be read: %2").arg(path, reason));
        return refusal;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(Cause::FileMissing, QStringLiteral("it is not there"));
    // Opening a pipe or a device for reading could wait for ever.
    if (!info.isFile())
        return refuse(Cause::FileNotAFile, QStringLiteral("it is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(Cause::FileUnreadable, file.errorString());
    qint64 size = file.size();
    // A file too large to be firmware is never read whole.
    QByteArray bytes;
    // A file within the limit is read up to one byte past it, so a file that grew after its size
    // was taken still shows as too large. Size then becomes the number of bytes actually read. A
    // larger file leaves bytes empty, and checkFirmwareImage gets only the reported size.
    if (size <= maximumFirmwareSize) {
        bytes = file.read(maximumFirmwareSize + 1);
        if (file.error() != QFileDevice::NoError)
            return refuse(Cause::FileUnreadable, file.errorString());
        size = bytes.size();
    }
    return firmwareImageRefusal(path, checkFirmwareImage(bytes, size));
}
