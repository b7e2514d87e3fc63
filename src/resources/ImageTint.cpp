/*
 * Recolours images by filling them with the colour in source-atop mode, which keeps each pixel's
 * alpha; the pixmap form converts through the image form.
 */
#include "ImageTint.h"

#include <QPainter>

QImage tinted(const QImage &image, const QColor &color)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || !color.isValid())
        return result;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), result.size()), color);
    return result;
}

QPixmap tinted(const QPixmap &pixmap, const QColor &color)
{
    QPixmap result = QPixmap::fromImage(tinted(pixmap.toImage(), color));
    // Carries over the source's device pixel ratio so the tinted pixmap keeps the same logical
    // size.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}
