#include "FontBook.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <QResource>

#include <array>

// The embedded fonts live in an object of their own inside the static library, which the linker
// keeps only when something refers to it.
static void initFontResource()
{
    Q_INIT_RESOURCE(ulvex_fonts);
}

namespace {

QFont sized(QFont font, int size)
{
    font.setPixelSize(size);
    return font;
}

// An uncompressed embedded file is read where it lies in the program's image, so only the pages the
// font engine touches are ever loaded; anything else is read whole.
QByteArray fontData(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Registers the face with the font database and returns its own family and style names, not the
// file's family list: a file may list its family twice ("Lato", "Lato Semibold") and the style is what
// tells the faces apart. Empty names when the file is no usable face.
std::pair<QString, QString> registered(const QString &path)
{
    const QByteArray data = fontData(path);
    if (data.isEmpty() || QFontDatabase::addApplicationFontFromData(data) < 0)
        return {};
    const QRawFont raw(data, 12);
    if (!raw.isValid())
        return {};
    return {raw.familyName(), raw.styleName()};
}

} // namespace

const FontBook &FontBook::shared()
{
    static const FontBook embedded = [] {
        initFontResource();
        return FontBook(QStringLiteral(":/fonts"));
    }();
    return embedded;
}

FontBook::FontBook(const QString &directory)
    : m_directory(directory)
{}

// Looked up by name rather than by listing the folder: for every file it lists, the resource system
// reads the size stored in front of the file's data, which faulted in the first pages of every
// embedded face, drawn or not.
QString FontBook::fileOf(const QString &fontName) const
{
    static constexpr std::array suffixes{u".ttf", u".otf", u".woff", u".woff2"};
    if (fontName.isEmpty() || fontName.contains(u'/'))
        return {};
    for (const char16_t *suffix : suffixes) {
        const QString path = m_directory + u'/' + fontName + QStringView(suffix);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

const FontBook::FamilyAndStyle *FontBook::face(const QString &fontName) const
{
    auto found = m_faces.constFind(fontName);
    if (found == m_faces.constEnd()) {
        const QString path = fileOf(fontName);
        found = m_faces.insert(fontName, path.isEmpty() ? FamilyAndStyle() : registered(path));
    }
    return found->first.isEmpty() ? nullptr : &*found;
}

QFont FontBook::font(const QString &fontName, int size) const
{
    const FamilyAndStyle *found = face(fontName);
    if (!found)
        return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
    QFont font(found->first);
    font.setStyleName(found->second);
    return sized(font, size);
}

QFont FontBook::robotoFont(RobotoFace face, int size) const
{
    const QString name = robotoFontName(face);
    if (!hasFace(name))
        qFatal("Font '%s' does not exist.", qPrintable(name));
    return font(name, size);
}

QString FontBook::robotoFontName(RobotoFace face)
{
    switch (face) {
    case RobotoFace::BlackItalic:
        return QStringLiteral("Roboto-BlackItalic");
    case RobotoFace::Bold:
        return QStringLiteral("Roboto-Bold");
    case RobotoFace::BoldItalic:
        return QStringLiteral("Roboto-BoldItalic");
    case RobotoFace::Italic:
        return QStringLiteral("Roboto-Italic");
    case RobotoFace::Light:
        return QStringLiteral("Roboto-Light");
    case RobotoFace::LightItalic:
        return QStringLiteral("Roboto-LightItalic");
    case RobotoFace::Medium:
        return QStringLiteral("Roboto-Medium");
    case RobotoFace::MediumItalic:
        return QStringLiteral("Roboto-MediumItalic");
    case RobotoFace::Regular:
        return QStringLiteral("Roboto-Regular");
    case RobotoFace::Thin:
        return QStringLiteral("Roboto-Thin");
    case RobotoFace::ThinItalic:
        return QStringLiteral("Roboto-ThinItalic");
    case RobotoFace::Black:
        return QStringLiteral("Roboto-Black");
    }
    Q_UNREACHABLE();
    return {};
}
