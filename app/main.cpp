#include "dialog.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int status = 0;
    {
        // Its worker lets a run in progress finish before the window goes.
        Dialog dialog;
        dialog.show();
        status = app.exec();
    }
    // Qt's Wayland client stops its two event threads as the application
    // object ends. When the compositor's answers to the window's going
    // arrive just then, one thread can be left waiting for a read the other
    // will never make, and the process stays, without a window, for ever.
    // The window and the run have ended; the connection the application
    // object would close, the system closes with the process.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
