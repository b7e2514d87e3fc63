#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own pictures, drawn as SVG and embedded under :/images by name ("on_icon",
// "lock_close_icon"). Being vectors, they are rendered for the screen's density when drawn.
class NamedImages final
{
public:
    NamedImages() = delete;

    // ":/images/<name>.svg".
    static QString path(const QString &name);

    static bool exists(const QString &name);

    // The picture's own size in logical pixels, or an empty size when there is no such picture.
    static QSize size(const QString &name);

    // The picture rendered at that logical size for a device pixel ratio; null when there is no such
    // picture.
    static QPixmap pixmap(const QString &name, QSize size, qreal devicePixelRatio = 1.0);

    // Arrows that point along the reading direction (back, forward, open): a right-to-left interface
    // shows them mirrored.
    static bool followsReadingDirection(const QString &name);
};
