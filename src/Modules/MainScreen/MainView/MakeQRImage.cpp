#include "MakeQRImage.h"

#include "resources/NamedColors.h"

#include <QPainter>
#include <qrencode.h>

#include <memory>

namespace {

constexpr int moduleScale = 10;

constexpr unsigned int utf8Eci = 26;

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

struct QRinputDeleter
{
    void operator()(QRinput *input) const { QRinput_free(input); }
};

// Byte mode with the text's UTF-8. Readers take bytes as ISO-8859-1 unless told otherwise, so a
// text beyond ASCII is marked UTF-8 (ECI 26); an ASCII text reads the same either way and goes
// unmarked, as every reader understands it.
std::unique_ptr<QRcode, QRcodeDeleter> encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRinput, QRinputDeleter> input(QRinput_new2(0, QR_ECLEVEL_M));
    if (!input)
        return nullptr;
    const bool ascii = bytes.size() == text.size();
    if (!ascii && QRinput_appendECIheader(input.get(), utf8Eci) != 0)
        return nullptr;
    if (QRinput_append(input.get(), QR_MODE_8, int(bytes.size()),
                       reinterpret_cast<const unsigned char *>(bytes.constData())) != 0)
        return nullptr;
    return std::unique_ptr<QRcode, QRcodeDeleter>(QRcode_encodeInput(input.get()));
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
    if (text.isEmpty() || size.isEmpty())
        return {};
    const std::unique_ptr<QRcode, QRcodeDeleter> code = encode(text);
    if (!code)
        return {};
    // Nearest-neighbour scaling keeps the module edges sharp at any target size.
    QImage scaled =
        moduleImage(*code).scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}
