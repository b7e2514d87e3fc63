#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

// Shows one picture scaled into its bounds, keeping the picture's aspect ratio: either one of the
// program's named images, drawn as a vector for the screen's density, or a bitmap (a downloaded
// flag). It can be turned about its centre (the spinner). A named image is drawn once per size and
// density and kept as a bitmap, so repainting it (under the turning spinner, many times a second)
// copies or turns pixels instead of drawing the vector again. With rotation steps, each step's
// turned picture is drawn once and kept while the picture turns, so a frame only copies pixels.
// Nothing drawn is kept while the view is hidden. It takes no input.
class ImageView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageView)
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)

public:
    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QString &imageName, QWidget *parent = nullptr);
    ~ImageView() override;

    // A named image; an unknown name shows nothing.
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }

    bool hasImage() const;

    // Degrees clockwise about the centre.
    void setRotation(qreal degrees);
    qreal rotation() const { return m_rotation; }
    // Turns a named image only by whole steps of a full turn cut into `steps`, the angle rounded to
    // the nearest; 0 (the default) turns it by any angle.
    void setRotationSteps(int steps);

    // The picture's own size: the SVG's size, or the bitmap's in logical pixels.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void forgetDrawnPictures();
    QRectF pictureRect(QSizeF pictureSize) const;
    void turn(QPainter &painter, qreal degrees) const;
    void paintRendered(QPainter &painter, const QRect &area);
    void paintTurned(QPainter &painter, const QRect &area);
    void paintBands(QPainter &painter, const QRect &area, const QPixmap &image);
    int stepOf(qreal degrees) const;
    const QPixmap &stepImage(int step);
    // The named image drawn over the whole view at the screen's density (turned: at twice that;
    // a step: turned by it), drawn again when either has changed.
    const QPixmap &renderedImage();
    const QPixmap &turnedImage();
    const QPixmap &drawnImage(QPixmap &image, qreal ratio, qreal degrees = 0);

    QString m_imageName;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QPixmap m_pixmap;
    QPixmap m_rendered;
    QPixmap m_turned;
    std::vector<QPixmap> m_steps;
    qreal m_rotation = 0;
    int m_rotationSteps = 0;
};
