#ifndef RUNCAUSE_H
#define RUNCAUSE_H

#include "codepage.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// How a run ended, or why it would not start: each a thing the user is told
// in words of its own.
enum class Cause {
    None,
    Succeeded,
    // Found before the programmer would run; it then never starts.
    NoPort,
    PortGone,
    PortForGroup,
    PortDenied,
    PortNameCharacter,
    FolderNameCharacter,
    FileNameCharacter,
    FileMissing,
    FileNotAFile,
    FileUnreadable,
    FileEmpty,
    FileTooShort,
    FileTooLarge,
    FileNotFirmware,
    FileForElsewhere,
    FileDamaged,
    ProgrammerNotOnPath,
    ProgrammerNotInFolder,
    ProgrammerUncontrolled,
    ProgrammerUncontrolledByStarter,
    ShellNotStarted,
    // Once the programmer has run.
    CutOff,
    NoSuccessReported,
};

// A cause with the facts its words need. The checks and the run find them;
// only runwords.cpp puts them into sentences.
struct RunCause
{
    Cause cause = Cause::None;
    // What only an engineer needs, in one line: the check that failed, the
    // code page, the address, the line of a HEX file. It is what the debug
    // log says of a refusal.
    QString technical;
    QString file;
    QString port;
    // The group that may use the port.
    QString group;
    // The character the shell or the programmer cannot be handed.
    QString character;
    // The folder the programmer was looked for in, as cmd.exe names it.
    QString folder;
    // The system's own words for what went wrong.
    QString reason;
    // How long the run waited for the programmer to end.
    std::chrono::milliseconds wait { 0 };
    // What the shell and the programmer wrote after the command, in the
    // code page the shell writes in.
    QByteArray output;
    QByteArray errors;
    unsigned codePage = utf8CodePage;

    bool isNull() const { return cause == Cause::None; }
    // Whether the programmer ran, and so may have written to the device.
    // Every cause is named, so that a new one does not build until decided.
    bool programmerRan() const
    {
        switch (cause) {
        case Cause::Succeeded:
        case Cause::CutOff:
        case Cause::NoSuccessReported:
            return true;
        case Cause::None:
        case Cause::NoPort:
        case Cause::PortGone:
        case Cause::PortForGroup:
        case Cause::PortDenied:
        case Cause::PortNameCharacter:
        case Cause::FolderNameCharacter:
        case Cause::FileNameCharacter:
        case Cause::FileMissing:
        case Cause::FileNotAFile:
        case Cause::FileUnreadable:
        case Cause::FileEmpty:
        case Cause::FileTooShort:
        case Cause::FileTooLarge:
        case Cause::FileNotFirmware:
        case Cause::FileForElsewhere:
        case Cause::FileDamaged:
        case Cause::ProgrammerNotOnPath:
        case Cause::ProgrammerNotInFolder:
        case Cause::ProgrammerUncontrolled:
        case Cause::ProgrammerUncontrolledByStarter:
        case Cause::ShellNotStarted:
            return false;
        }
        return false;
    }
};

// The line the debug log gives a run refused before the programmer would
// run, and its details show: why, after the one prefix tests and users
// search the log for.
inline QString refusalLine(const QString &why)
{
    return QStringLiteral("Refusing to run: ") + why;
}

#endif // RUNCAUSE_H
