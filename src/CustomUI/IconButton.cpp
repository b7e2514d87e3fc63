/*
 * Paints a named image at its own size, centred and shrunk to fit, or a set pixmap stretched over
 * the button. A focus ring is added when needed. Press and release repaint the button, and a
 * release inside an enabled button sends its action.
 */
#include "IconButton.h"

#include "resources/NamedImages.h"

#include <QPainter>

namespace {

constexpr qreal pressedOpacity = 0.55;

} // namespace

IconButton::IconButton(const QString &imageName, QWidget *parent)
    : VelControl(parent)
    , m_imageName(imageName)
{
    setCursor(Qt::PointingHandCursor);
}

IconButton *IconButton::withTouchArea(const QString &imageName, QWidget *parent)
{
    auto *button = new IconButton(imageName, parent);
    // This raises sizeHint to at least 32 square, so a 16 x 16 icon gets a 32 x 32 touch area.
    button->m_minimumSide = minimumTouchSide;
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedSize(button->sizeHint());
    return button;
}

void IconButton::setImageName(const QString &name)
{
    m_imageName = name;
    updateGeometry();
    update();
}

void IconButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

QSize IconButton::sizeHint() const
{
    const QSize natural = NamedImages::size(m_imageName);
    // A name with no known size falls back to 24 x 24.
    return (natural.isEmpty() ? QSize(24, 24) : natural).expandedTo(QSize(m_minimumSide, m_minimumSide));
}

void IconButton::pressed()
{
    update();
}

void IconButton::released(bool inside)
{
    update();
    // A disabled button repaints but sends nothing.
    if (inside && isEnabled())
        sendAction();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The button is drawn at 0.55 opacity while pressed or disabled.
    painter.setOpacity(isDown() || !isEnabled() ? pressedOpacity : 1.0);
    if (!m_pixmap.isNull()) {
        painter.drawPixmap(rect(), m_pixmap);
    } else {
        QSize size = NamedImages::size(m_imageName);
        // Shrinks to fit but never enlarges: a 40 x 20 image in a 30 x 30 button becomes 30 x 15.
        size.scale(size.boundedTo(this->size()), Qt::KeepAspectRatio);
        const QPixmap picture = NamedImages::pixmap(m_imageName, size, devicePixelRatioF());
        if (!picture.isNull()) {
            const QRect target(QPoint(0, 0), size);
            const bool mirrored = isRightToLeft() && NamedImages::followsReadingDirection(m_imageName);
            // The image is centred, and flipped horizontally in right-to-left layouts when it
            // follows the reading direction.
            painter.drawPixmap(target.translated(rect().center() - target.center()),
                               mirrored ? picture.transformed(QTransform::fromScale(-1, 1)) : picture);
        }
    }
    if (showsFocusRing())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
}
