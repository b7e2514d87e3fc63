/*
 * Draws an optional rounded background and a focus ring, with the title in a child label that
 * fills the button and ignores the mouse. Hover and press feedback comes from a
 * QGraphicsOpacityEffect created on first use, whose level pressed, released, enterEvent and
 * leaveEvent set. event() sends presses and releases to the handlers even while the button is
 * disabled, and released() then refuses both the highlight change and the action.
 */
#include "VelButton.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

VelButton::VelButton(QWidget *parent)
    : VelControl(parent)
    , m_label(new QLabel(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    // With no mouse handling or text interaction on the label, every click reaches the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(Qt::white);
}

void VelButton::setText(const QString &text)
{
    m_label->setText(text);
    // The size hint depends on the label's text, so the layout is asked to query it again.
    updateGeometry();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString VelButton::text() const
{
    return m_label->text();
}

void VelButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    setLabelTextColor(m_label, color);
}

void VelButton::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void VelButton::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

qreal VelButton::opacity() const
{
    // Until the first effect exists the button is drawn at full opacity.
    return m_opacityEffect ? m_opacityEffect->opacity() : 1.0;
}

void VelButton::setOpacity(qreal opacity)
{
    // The effect is created lazily, so a button never hovered or pressed carries no graphics
    // effect.
    if (!m_opacityEffect) {
        m_opacityEffect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacityEffect);
    }
    m_opacityEffect->setOpacity(opacity);
}

QSize VelButton::sizeHint() const
{
    // The title gets 16 pixels of padding on each side and 8 above and below.
    return m_label->sizeHint() + QSize(32, 16);
}

// A disabled widget gets no mouse events from Qt; the button still shows the press, and only the
// release handler refuses to act.
bool VelButton::event(QEvent *event)
{
    if (!isEnabled() && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return event->isAccepted();
    }
    if (!isEnabled() && event->type() == QEvent::MouseButtonRelease) {
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return event->isAccepted();
    }
    return VelControl::event(event);
}

void VelButton::pressed()
{
    setOpacity(maxHighlightValue);
}

void VelButton::released(bool inside)
{
    // While disabled, the pressed look of 1.0 stays until the pointer leaves.
    if (!isEnabled())
        return;
    setOpacity(middleHighlightValue);
    if (inside)
        sendAction();
}

void VelButton::enterEvent(QEnterEvent *event)
{
    VelControl::enterEvent(event);
    setOpacity(middleHighlightValue);
}

void VelButton::leaveEvent(QEvent *event)
{
    VelControl::leaveEvent(event);
    setOpacity(minHighlightValue);
}

void VelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundColor.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_backgroundColor);
        // With no valid background colour, only the focus ring is drawn.
        painter.drawRoundedRect(rect(), m_cornerRadius, m_cornerRadius);
    }
    paintFocusRing(painter, rect(), m_cornerRadius);
}

void VelButton::resizeEvent(QResizeEvent *event)
{
    VelControl::resizeEvent(event);
    // The label covers the whole button, so its centred text follows every resize.
    m_label->setGeometry(rect());
}
