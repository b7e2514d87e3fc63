/*
 * Draws twelve radial spokes that fade with their distance behind a leading spoke. An
 * OnScreenTicker with a 1000 ms period and one tick per spoke reports a phase. The connected
 * lambda turns that phase into a spoke index and repaints only when the index changes.
 * startAnimation, stopAnimation and isAnimating forward to the ticker, and the colour starts as
 * the palette's WindowText.
 */
#include "VelActivityIndicator.h"

#include "CustomUI/OnScreenTicker.h"

#include <QPainter>

#include <algorithm>

VelActivityIndicator::VelActivityIndicator(QWidget *parent)
    : QWidget(parent)
    , m_rotation(new OnScreenTicker(this, std::chrono::milliseconds(1000),
                                    std::chrono::milliseconds(1000 / spokeCount)))
    , m_color(palette().color(QPalette::WindowText))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_rotation, &OnScreenTicker::advanced, this, [this](qreal phase) {
        // The phase times 12 picks the spoke, clamped to 11 so a phase of 1.0 cannot give 12:
        // phase 0.5 gives spoke 6.
        const int spoke = std::min(int(phase * spokeCount), spokeCount - 1);
        if (spoke != m_leadingSpoke) {
            m_leadingSpoke = spoke;
            update();
        }
    });
}

void VelActivityIndicator::startAnimation()
{
    m_rotation->setRunning(true);
}

void VelActivityIndicator::stopAnimation()
{
    m_rotation->setRunning(false);
}

bool VelActivityIndicator::isAnimating() const
{
    return m_rotation->isRunning();
}

void VelActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void VelActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The spokes fit the smaller side and are centred: a 40 x 30 widget gets an outer radius of
    // 15, an inner one of 6.75 and a pen 2.5 wide.
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);

    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    QPen pen(m_color, std::max(1.5, side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int step = 0; step < spokeCount; ++step) {
        // The leading spoke is darkest; the ones behind it fade towards a faint trail.
        const int age = (m_leadingSpoke - step + spokeCount) % spokeCount;
        QColor color = m_color;
        // Age 0 is fully opaque and age 11 keeps 0.2; with leading spoke 3, spoke 2 has age 1 and
        // alpha of about 0.93.
        color.setAlphaF(1.0 - 0.8 * age / (spokeCount - 1));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(step * 360.0 / spokeCount);
        // The outer end is pulled in by half the pen width so the round cap stays inside the
        // widget.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + pen.widthF() / 2));
        painter.restore();
    }
}
