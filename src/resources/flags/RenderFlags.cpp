// Draws, at build time, the country flags the main screen shows beside the public address: every
// "<cc>.svg" of the input folder (two lower-case letters, an ISO 3166 country code) becomes "<CC>.png"
// in the output folder, all at one size and with the same rounded corners and hairline frame. The
// program then embeds a few kilobytes of bitmaps instead of vectors of up to a megabyte each, and
// needs no colour emoji font to show a flag.
//
//   ulvex-render-flags <svg folder> <output folder> <width> <height>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The same files the build lists as the flags it embeds: "[a-z][a-z].svg".
bool isCountryFile(const QString &fileName)
{
    const auto isSmallLetter = [](QChar letter) {
        return letter >= u'a' && letter <= u'z';
    };
    return fileName.size() == 6 && fileName.endsWith(QLatin1String(".svg")) &&
           isSmallLetter(fileName.at(0)) && isSmallLetter(fileName.at(1));
}

QImage drawnFlag(QSvgRenderer &renderer, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    const qreal corner = size.height() / 7.5;
    QPainterPath outline;
    outline.addRoundedRect(bounds, corner, corner);
    painter.setClipPath(outline);
    renderer.render(&painter, bounds);
    painter.setClipping(false);
    // A white flag (Japan's) would otherwise melt into the white panel it sits on.
    const qreal frame = size.height() / 15.0;
    painter.setPen(QPen(QColor(0, 0, 0, 36), frame));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2), corner, corner);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QSize size =
        arguments.size() == 5 ? QSize(arguments.at(3).toInt(), arguments.at(4).toInt()) : QSize();
    if (size.isEmpty()) {
        std::fprintf(stderr, "usage: ulvex-render-flags <svg folder> <output folder> <width> <height>\n");
        return 2;
    }
    const QDir input(arguments.at(1));
    const QDir output(arguments.at(2));
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "ulvex-render-flags: cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    int drawn = 0;
    for (const QString &fileName : input.entryList(QDir::Files, QDir::Name)) {
        if (!isCountryFile(fileName))
            continue;
        QSvgRenderer renderer(input.filePath(fileName));
        const QString target = output.filePath(fileName.left(2).toUpper() + QLatin1String(".png"));
        if (!renderer.isValid() || !drawnFlag(renderer, size).save(target)) {
            std::fprintf(stderr, "ulvex-render-flags: cannot draw %s into %s\n",
                         qPrintable(input.filePath(fileName)), qPrintable(target));
            return 1;
        }
        ++drawn;
    }
    if (drawn == 0) {
        std::fprintf(stderr, "ulvex-render-flags: no country flag in %s\n", qPrintable(input.path()));
        return 1;
    }
    return 0;
}
