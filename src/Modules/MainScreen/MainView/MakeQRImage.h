#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The access code as a standard QR symbol (libqrencode, error correction M, the usual default of QR
// generators), drawn in "BackgroundBlue" on a transparent background: each module becomes a 10 x 10
// block, and that picture is scaled to `size` logical pixels at the device pixel ratio. The text goes in
// as UTF-8 bytes. An empty text, or one too long for the largest symbol, gives a null image.
QImage makeQRImage(const QString &text, QSize size, qreal devicePixelRatio = 1.0);
