/*
 * Draws a named image at its natural size in the centre of a fixed touch area. It dims the image
 * while pressed. It draws an accent focus ring only when the focus arrived by keyboard, which
 * focusInEvent records and focusOutEvent clears.
 */
#include "CustomUI/ImageButton.h"

#include "resources/NamedColors.h"
#include "resources/NamedImages.h"

#include <QFocusEvent>
#include <QPainter>

ImageButton::ImageButton(const QString &imageName, QWidget *parent)
    : QAbstractButton(parent)
    , m_imageName(imageName)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed at the hint, so the image, drawn unscaled, always fits inside.
    setFixedSize(sizeHint());
}

QSize ImageButton::sizeHint() const
{
    // For example, a 16 x 16 image gets a 32 x 32 button.
    return NamedImages::size(m_imageName).expandedTo(QSize(minimumSide, minimumSide));
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize imageSize = NamedImages::size(m_imageName);
    const QRect imageRect(QPoint((width() - imageSize.width()) / 2, (height() - imageSize.height()) / 2),
                          imageSize);
    if (isDown())
        painter.setOpacity(0.6);
    painter.drawPixmap(imageRect, NamedImages::pixmap(m_imageName, imageSize, devicePixelRatioF()));
    if (hasFocus() && m_keyboardFocus) {
        // Opacity is reset so the ring is drawn at full strength even while the button is pressed.
        painter.setOpacity(1.0);
        painter.setPen(QPen(NamedColors::color(NamedColors::accentName), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void ImageButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab, Backtab and shortcut focus count as keyboard focus. Focus given by code or other
    // means draws no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
