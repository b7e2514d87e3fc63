#include "VelControl.h"

#include "resources/NamedColors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

VelControl::VelControl(QWidget *parent)
    : QWidget(parent)
{
    installAccessibilityFactory();
    setFocusPolicy(Qt::StrongFocus);
}

void VelControl::click()
{
    m_down = true;
    pressed();
    m_down = false;
    released(true);
}

bool VelControl::showsFocusRing() const
{
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void VelControl::paintFocusRing(QPainter &painter, const QRectF &area, qreal radius) const
{
    if (!showsFocusRing())
        return;
    // An accent ring with a white one inside it, visible on white and on coloured controls alike.
    QColor ring = NamedColors::color(NamedColors::accentName);
    ring.setAlphaF(0.6f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    const qreal inner = std::max<qreal>(0, radius - 2.5);
    painter.drawRoundedRect(area.adjusted(2.75, 2.75, -2.75, -2.75), inner, inner);
    painter.restore();
}

void VelControl::setLabelTextColor(QLabel *label, const QColor &color)
{
    QPalette palette;
    if (color.isValid())
        palette.setColor(QPalette::WindowText, color);
    else
        palette.setResolveMask(0);
    label->setPalette(palette);
}

void VelControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !frame().contains(event->position())) {
        event->ignore();
        return;
    }
    // Like any control, a press makes it the focus (the window's first responder).
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    m_down = true;
    pressed();
}

void VelControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_down) {
        event->ignore();
        return;
    }
    m_down = false;
    released(frame().contains(event->position()));
}

bool VelControl::isClickKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

void VelControl::keyPressEvent(QKeyEvent *event)
{
    if (!isClickKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !m_down) {
        m_down = true;
        pressed();
    }
}

void VelControl::keyReleaseEvent(QKeyEvent *event)
{
    if (!isClickKey(event->key()) || event->isAutoRepeat() || !m_down) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_down = false;
    released(true);
}

void VelControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void VelControl::focusOutEvent(QFocusEvent *event)
{
    // A press held while the focus leaves ends outside, so it sends nothing.
    if (m_down) {
        m_down = false;
        released(false);
    }
    QWidget::focusOutEvent(event);
    update();
}

void VelControl::changeEvent(QEvent *event)
{
    // A control disabled in the middle of a press forgets it: the release will not come to it.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_down = false;
    QWidget::changeEvent(event);
}
