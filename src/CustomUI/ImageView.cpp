#include "ImageView.h"

#include "resources/NamedImages.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// Qt's raster engine hands every blit of 96 lines or more to its thread pool and waits for it.
// Under the turning spinner, 30 times a second, that woke the pool's threads a dozen times a frame,
// which cost more than the drawing itself. Bands of fewer lines are drawn on the spot.
constexpr int bandLines = 64;

// The area cut into bands of at most `bandLines` lines of the screen.
QList<QRect> bands(const QRect &area, qreal ratio)
{
    const int step = std::max(1, static_cast<int>(bandLines / ratio));
    QList<QRect> result;
    for (int top = area.top(); top <= area.bottom(); top += step)
        result.append(QRect(area.left(), top, area.width(), std::min(step, area.bottom() + 1 - top)));
    return result;
}

} // namespace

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
    forgetDrawnPictures();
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
    forgetDrawnPictures();
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

// A screen under the one on top, or a window closed to the tray, can stay hidden all day; the
// pictures are drawn again from the vector when it shows.
void ImageView::hideEvent(QHideEvent *event)
{
    forgetDrawnPictures();
    QWidget::hideEvent(event);
}

void ImageView::forgetDrawnPictures()
{
    m_rendered = {};
    m_turned = {};
    m_steps.clear();
}

bool ImageView::hasImage() const
{
    return (m_renderer && m_renderer->isValid()) || !m_pixmap.isNull();
}

void ImageView::setRotation(qreal degrees)
{
    const bool sameStep = m_rotationSteps > 0 && !qFuzzyIsNull(m_rotation) && !qFuzzyIsNull(degrees) &&
                          stepOf(degrees) == stepOf(m_rotation);
    m_rotation = degrees;
    // Kept only while it turns.
    if (qFuzzyIsNull(degrees)) {
        m_turned = {};
        m_steps.clear();
    }
    // A frame of the turning spinner that lands on the step already shown costs no repaint.
    if (!sameStep)
        update();
}

void ImageView::setRotationSteps(int steps)
{
    m_rotationSteps = std::max(0, steps);
    m_steps.clear();
    update();
}

int ImageView::stepOf(qreal degrees) const
{
    const qreal turns = std::fmod(degrees / 360.0, 1.0);
    const int step = static_cast<int>(std::lround((turns < 0 ? turns + 1 : turns) * m_rotationSteps));
    return step % m_rotationSteps;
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
    if (m_renderer && m_renderer->isValid()) {
        QRect area = event->rect();
        if (mirrored)
            area.moveLeft(width() - area.left() - area.width());
        if (qFuzzyIsNull(m_rotation))
            paintRendered(painter, area);
        else
            paintTurned(painter, area);
    } else {
        turn(painter, m_rotation);
        painter.drawPixmap(pictureRect(QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio()), m_pixmap,
                           QRectF(m_pixmap.rect()));
    }
}

void ImageView::turn(QPainter &painter, qreal degrees) const
{
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
}

// Only the part asked for: under the turning spinner that is a small part of the glow.
void ImageView::paintRendered(QPainter &painter, const QRect &area)
{
    paintBands(painter, area, renderedImage());
}

void ImageView::paintBands(QPainter &painter, const QRect &area, const QPixmap &image)
{
    const qreal ratio = image.devicePixelRatio();
    for (const QRect &band : bands(area, ratio))
        painter.drawPixmap(QRectF(band), image,
                           QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
}

// A bitmap turned band by band instead of the vector drawn turned: the vector cost the most of each
// frame, and its smoothed strokes come as several runs a line, which the raster engine handed to
// its thread pool as well. The bitmap has twice the screen's density, so that the turned strokes
// come out as sharp as the vector's. Its own edges are transparent: they need no smoothing, which
// would only add runs.
void ImageView::paintTurned(QPainter &painter, const QRect &area)
{
    if (m_rotationSteps > 0) {
        paintBands(painter, area, stepImage(stepOf(m_rotation)));
        return;
    }
    const QPixmap &image = turnedImage();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRect &band : bands(area, devicePixelRatioF())) {
        painter.save();
        painter.setClipRect(band);
        turn(painter, m_rotation);
        painter.drawPixmap(QRectF(rect()), image, QRectF(image.rect()));
        painter.restore();
    }
}

// The vector drawn turned, once per step: its strokes come out as sharp as at rest, and every later
// frame on that step is a copy.
const QPixmap &ImageView::stepImage(int step)
{
    if (m_steps.size() != static_cast<std::size_t>(m_rotationSteps))
        m_steps.assign(m_rotationSteps, QPixmap());
    return drawnImage(m_steps[step], devicePixelRatioF(), 360.0 * step / m_rotationSteps);
}

const QPixmap &ImageView::renderedImage()
{
    return drawnImage(m_rendered, devicePixelRatioF());
}

const QPixmap &ImageView::turnedImage()
{
    return drawnImage(m_turned, 2 * devicePixelRatioF());
}

const QPixmap &ImageView::drawnImage(QPixmap &image, qreal ratio, qreal degrees)
{
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (image.size() == pixels && qFuzzyCompare(image.devicePixelRatio(), ratio))
        return image;
    image = QPixmap(pixels);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    turn(painter, degrees);
    m_renderer->render(&painter, pictureRect(m_renderer->defaultSize()));
    return image;
}
