#include "app/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

// As large as the client's window and shown the same way, with nothing in it: what Qt itself costs
// to put a window on the screen. With --text it shows one line in the default font as well: an empty
// window never loads the font configuration, a font engine or text shaping, which any window that
// shows a word pays for.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(387, 656);
    window.setWindowTitle(QStringLiteral("Bare window"));
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("Bare window"), &window))->move(24, 24);
    window.winId();
    StartupProbe::watchIfRequested(window.windowHandle());
    window.show();
    return QApplication::exec();
}
