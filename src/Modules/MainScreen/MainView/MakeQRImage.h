#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The access code as a standard QR symbol (libqrencode, error correction M, the usual default of QR
// generators), drawn in "BackgroundBlue" on a transparent background: each module becomes a 10 x 10
// block, and that picture is scaled to `size` logical pixels at the device pixel ratio. A text that is
// not ASCII, an empty text or a failing encoder gives a null image.
QImage makeQRImage(const QString &text, QSize size, qreal devicePixelRatio = 1.0);
