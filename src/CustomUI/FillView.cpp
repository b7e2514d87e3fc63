/*
 * Paints a rounded rectangle in one colour, with an optional border drawn inside the bounds and an
 * optional thinner inner ring. Each setter stores its value and schedules a repaint.
 */
#include "FillView.h"

#include <QPainter>

FillView::FillView(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    // The shape ignores the mouse, so clicks reach the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FillView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void FillView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

qreal FillView::cornerRadius() const
{
    // For example, at a height of 42 a negative radius gives 21.
    return m_cornerRadius < 0 ? height() / 2.0 : m_cornerRadius;
}

void FillView::setBorder(const QColor &color, qreal width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

void FillView::setInnerRing(const QColor &color)
{
    m_innerRingColor = color;
    update();
}

void FillView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool bordered = m_borderWidth > 0 && m_borderColor.isValid();
    // The border lies inside the bounds, as a layer draws it.
    const qreal inset = bordered ? m_borderWidth / 2 : 0;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal radius =
        std::max<qreal>(0, std::min(cornerRadius(), std::min(width(), height()) / 2.0) - inset);
    painter.setPen(bordered ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_color.isValid() ? QBrush(m_color) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(area, radius, radius);
    if (m_innerRingColor.isValid()) {
        constexpr qreal ringWidth = 1.5;
        // The ring sits inside the border, a gap of 1.5 and half its own width: with border 2 that
        // is 2 + 1.5 + 0.75 = 4.25.
        const qreal ringInset = m_borderWidth + 1.5 + ringWidth / 2;
        // Keeps the ring concentric with the outline: 20 - 4.25 + 1 = 16.75 in the example above.
        const qreal ringRadius = std::max<qreal>(0, radius - ringInset + inset);
        painter.setPen(QPen(m_innerRingColor, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(ringInset, ringInset, -ringInset, -ringInset),
                                ringRadius, ringRadius);
    }
}
