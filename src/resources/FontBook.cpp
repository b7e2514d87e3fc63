#include "FontBook.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>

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
{
    const QDir dir(directory);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                             QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
                                            QDir::Files);
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        if (QFontDatabase::addApplicationFont(path) < 0)
            continue;
        // The face's own names, not the file's family list: a file may list its family twice
        // ("Lato", "Lato Semibold") and the style is what tells the faces apart.
        const QRawFont raw(path, 12);
        if (!raw.isValid())
            continue;
        m_faces.insert(QFileInfo(file).completeBaseName(), {raw.familyName(), raw.styleName()});
    }
}

QFont FontBook::font(const QString &fontName, int size) const
{
    const auto found = m_faces.constFind(fontName);
    if (found == m_faces.constEnd())
        return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
    QFont face(found->first);
    face.setStyleName(found->second);
    return sized(face, size);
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
