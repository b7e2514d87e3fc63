#include "CustomUI/ConnectButton.h"
#include "app/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

// A square of the connect button's spinner picture, redrawn at the spinner's frame rate: Qt's own
// cost of every frame of the turn, whatever a frame shows.
class TurningSquare final : public QWidget
{
public:
    static constexpr int side = 116;

    explicit TurningSquare(QWidget *parent)
        : QWidget(parent)
    {
        resize(side, side);
        connect(&m_frames, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % ConnectButton::spinSteps;
            update();
        });
        m_frames.setTimerType(Qt::PreciseTimer);
        m_frames.start(ConnectButton::spinFrame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x2f, 0x6b, 0xe8), 3.5, Qt::SolidLine, Qt::RoundCap));
        const int sixteenthsOfADegree = -16 * 360 * m_step / ConnectButton::spinSteps;
        painter.drawArc(rect().adjusted(4, 4, -4, -4), sixteenthsOfADegree, 16 * 90);
    }

private:
    QTimer m_frames;
    int m_step = 0;
};

} // namespace

// As large as the client's window and shown the same way, with nothing in it: what Qt itself costs
// to put a window on the screen. With --text it shows one line in the default font as well: an empty
// window never loads the font configuration, a font engine or text shaping, which any window that
// shows a word pays for. With --turn it shows a square turning as the connect button's spinner does
// and prints "bench: turning pid=<pid>" once shown.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setFixedSize(387, 656);
    window.setWindowTitle(QStringLiteral("Bare window"));
    if (arguments.contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("Bare window"), &window))->move(24, 24);
    if (arguments.contains(QStringLiteral("--turn"))) {
        (new TurningSquare(&window))->move(135, 250);
        QTimer::singleShot(0, &window, [] {
            std::printf("bench: turning pid=%d\n", static_cast<int>(getpid()));
            std::fflush(stdout);
        });
    }
    window.winId();
    StartupProbe::watchIfRequested(window.windowHandle());
    window.show();
    return QApplication::exec();
}
