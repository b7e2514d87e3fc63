#include "MakeQRImage.h"

#include "resources/NamedColors.h"

#include <QPainter>
#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int moduleScale = 10;

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar character) { return character.unicode() < 0x80; });
}

// The symbol as 10 x 10 blocks of the accent colour; light modules stay transparent.
QImage moduleImage(const QRcode &code)
{
    const int side = code.width * moduleScale;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor dark = NamedColors::color(NamedColors::accentName);
    for (int row = 0; row < code.width; ++row) {
        for (int column = 0; column < code.width; ++column) {
            if (code.data[row * code.width + column] & 1)
                painter.fillRect(column * moduleScale, row * moduleScale, moduleScale, moduleScale, dark);
        }
    }
    return image;
}

} // namespace

QImage makeQRImage(const QString &text, QSize size, qreal devicePixelRatio)
{
    if (text.isEmpty() || !isAscii(text) || size.isEmpty())
        return {};
    const QByteArray bytes = text.toLatin1();
    const std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M));
    if (!code)
        return {};
    // Nearest-neighbour scaling keeps the module edges sharp at any target size.
    QImage scaled =
        moduleImage(*code).scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}
