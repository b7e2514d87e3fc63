#include "app/StartupProbe.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

// As large as the client's window and shown the same way, with nothing in it: what Qt itself costs
// to put a window on the screen.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(387, 656);
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.winId();
    StartupProbe::watchIfRequested(window.windowHandle());
    window.show();
    return QApplication::exec();
}
