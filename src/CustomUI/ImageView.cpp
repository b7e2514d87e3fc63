#include "ImageView.h"

#include "resources/NamedImages.h"

#include <QPainter>
#include <QSvgRenderer>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ImageView::ImageView(const QString &imageName, QWidget *parent)
    : ImageView(parent)
{
    setImageName(imageName);
}

ImageView::~ImageView() = default;

void ImageView::setImageName(const QString &name)
{
    m_imageName = name;
    m_pixmap = {};
    m_rendered = {};
    m_renderer.reset();
    if (NamedImages::exists(name))
        m_renderer = std::make_unique<QSvgRenderer>(NamedImages::path(name));
    updateGeometry();
    update();
}

void ImageView::setPixmap(const QPixmap &pixmap)
{
    m_imageName.clear();
    m_renderer.reset();
    m_rendered = {};
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

bool ImageView::hasImage() const
{
    return (m_renderer && m_renderer->isValid()) || !m_pixmap.isNull();
}

void ImageView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

QSize ImageView::sizeHint() const
{
    if (m_renderer && m_renderer->isValid())
        return m_renderer->defaultSize();
    if (!m_pixmap.isNull())
        return (QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio()).toSize();
    return {0, 0};
}

QRectF ImageView::pictureRect(QSizeF pictureSize) const
{
    const QSizeF fitted = pictureSize.scaled(size(), Qt::KeepAspectRatio);
    return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void ImageView::paintEvent(QPaintEvent *event)
{
    if (!hasImage())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool mirrored = isRightToLeft() && NamedImages::followsReadingDirection(m_imageName);
    if (mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    // A turned picture is drawn as a vector: a turned bitmap would come out blurred.
    if (!qFuzzyIsNull(m_rotation)) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(m_rotation);
        painter.translate(-centre);
        if (m_renderer && m_renderer->isValid()) {
            m_renderer->render(&painter, pictureRect(m_renderer->defaultSize()));
            return;
        }
    }
    if (m_renderer && m_renderer->isValid()) {
        // Only the part asked for: under the turning spinner that is a small part of the glow.
        QRect area = event->rect();
        if (mirrored)
            area.moveLeft(width() - area.left() - area.width());
        const QPixmap &image = renderedImage();
        const qreal ratio = image.devicePixelRatio();
        painter.drawPixmap(QRectF(area), image,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    } else {
        painter.drawPixmap(pictureRect(QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio()), m_pixmap,
                           QRectF(m_pixmap.rect()));
    }
}

const QPixmap &ImageView::renderedImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_rendered.size() == pixels && qFuzzyCompare(m_rendered.devicePixelRatio(), ratio))
        return m_rendered;
    m_rendered = QPixmap(pixels);
    m_rendered.setDevicePixelRatio(ratio);
    m_rendered.fill(Qt::transparent);
    QPainter painter(&m_rendered);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_renderer->render(&painter, pictureRect(m_renderer->defaultSize()));
    return m_rendered;
}
