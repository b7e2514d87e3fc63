#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

// A copy of the image in which every non-transparent pixel takes the colour and keeps its alpha
// (source-atop fill over the whole image). The input is left unchanged; an invalid colour gives an
// unchanged copy.
QImage tinted(const QImage &image, const QColor &color);
QPixmap tinted(const QPixmap &pixmap, const QColor &color);
