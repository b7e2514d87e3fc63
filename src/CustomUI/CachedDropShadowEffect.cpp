#include "CustomUI/CachedDropShadowEffect.h"

#include <QHash>
#include <QPainter>

namespace {

// Qt hands a widget's effect a freshly rendered picture on every paint, so only the pixels tell
// whether anything changed. Hashing them costs a small fraction of a blur.
size_t pictureKey(const QPixmap &picture)
{
    const QImage pixels = picture.toImage();
    const size_t layout =
        qHashMulti(0, pixels.width(), pixels.height(), pixels.format(), pixels.devicePixelRatio());
    return qHashBits(pixels.constBits(), static_cast<size_t>(pixels.sizeInBytes()), layout);
}

} // namespace

CachedDropShadowEffect::CachedDropShadowEffect(QObject *parent)
    : QGraphicsDropShadowEffect(parent)
{
    // Any change of the shadow's own look starts afresh.
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, [this] { m_sourceKey.reset(); });
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, [this] { m_sourceKey.reset(); });
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, [this] { m_sourceKey.reset(); });
}

void CachedDropShadowEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    // The composed image does not depend on where the widget lies, only on its picture.
    const size_t key = pictureKey(source);
    if (key != m_sourceKey || m_composed.isNull()) {
        compose(source, offset);
        m_sourceKey = key;
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, m_composed);
    painter->setWorldTransform(restore);
}

// Lets Qt's effect draw into an image of the padded widget instead of the screen: the same blur and
// the same composition, shifted so that the widget's device position falls on the image's origin.
void CachedDropShadowEffect::compose(const QPixmap &source, const QPoint &offset)
{
    m_composed = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    m_composed.setDevicePixelRatio(source.devicePixelRatio());
    m_composed.fill(Qt::transparent);
    const QSize logical = source.deviceIndependentSize().toSize();
    QPainter painter(&m_composed);
    painter.setWindow(QRect(offset, logical));
    painter.setViewport(QRect(QPoint(0, 0), logical));
    QGraphicsDropShadowEffect::draw(&painter);
}

void CachedDropShadowEffect::sourceChanged(ChangeFlags flags)
{
    m_sourceKey.reset();
    QGraphicsDropShadowEffect::sourceChanged(flags);
}
