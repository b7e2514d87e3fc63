#include "CustomUI/CachedDropShadowEffect.h"

#include <QPainter>

CachedDropShadowEffect::CachedDropShadowEffect(QObject *parent)
    : QGraphicsDropShadowEffect(parent)
{
    // Any change of the shadow's own look starts afresh.
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, [this] { m_sourceKey = 0; });
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, [this] { m_sourceKey = 0; });
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, [this] { m_sourceKey = 0; });
}

void CachedDropShadowEffect::draw(QPainter *painter)
{
    QPoint offset;
    // Qt keeps this picture of the widget until the widget changes, so its key tells when to compose
    // again.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    if (source.cacheKey() != m_sourceKey || m_composed.isNull()) {
        compose(source, offset);
        m_sourceKey = source.cacheKey();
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
    m_sourceKey = 0;
    QGraphicsDropShadowEffect::sourceChanged(flags);
}
