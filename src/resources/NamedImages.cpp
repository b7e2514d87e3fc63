/*
 * Finds SVG pictures embedded as Qt resources by name and renders them. Every lookup goes through
 * path(), so a name with no resource yields an empty size from size() and a null pixmap from
 * pixmap().
 */
#include "NamedImages.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QString NamedImages::path(const QString &name)
{
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

bool NamedImages::exists(const QString &name)
{
    return !name.isEmpty() && QFile::exists(path(name));
}

QSize NamedImages::size(const QString &name)
{
    if (!exists(name))
        return {};
    return QSvgRenderer(path(name)).defaultSize();
}

QPixmap NamedImages::pixmap(const QString &name, QSize size, qreal devicePixelRatio)
{
    if (!exists(name) || size.isEmpty())
        return {};
    QSvgRenderer renderer(path(name));
    if (!renderer.isValid())
        return {};
    // The pixmap holds device pixels. For example, a 24x24 logical size at ratio 2 gives 48x48,
    // while the painter still draws into the 24x24 logical rectangle once the ratio is set.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

bool NamedImages::followsReadingDirection(const QString &name)
{
    return name == QLatin1StringView("BackArrow") || name == QLatin1StringView("arrow_left_icon") ||
           name == QLatin1StringView("right_arrow_image");
}
