#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <utility>

// The faces of Roboto, in the order of the font factory that names them.
enum class RobotoFace {
    BlackItalic,
    Bold,
    BoldItalic,
    Italic,
    Light,
    LightItalic,
    Medium,
    MediumItalic,
    Regular,
    Thin,
    ThinItalic,
    Black,
};

// The font faces shipped with the program, by font name ("Lato-Semibold", "BalooBhai2-Bold",
// "Roboto-Regular"). Each face is a file "<font name>.<ttf|otf|woff|woff2>" of one folder, registered
// with the font database the first time a book opens it. Sizes are logical pixels, the unit the
// layouts are drawn in, so text keeps its proportions to the controls on every screen density.
class FontBook final
{
    Q_DISABLE_COPY_MOVE(FontBook)

public:
    // The faces embedded in the program (:/fonts). Needs a QGuiApplication.
    static const FontBook &shared();

    explicit FontBook(const QString &directory);

    // The named face at that size; the system font at the same size when the book lacks the face.
    QFont font(const QString &fontName, int size) const;

    // The Roboto face at that size. Roboto is part of the deliverable: a missing face stops the program
    // with "Font '<font name>' does not exist.".
    QFont robotoFont(RobotoFace face, int size) const;

    bool hasFace(const QString &fontName) const { return m_faces.contains(fontName); }

    static QString robotoFontName(RobotoFace face);

private:
    // Family and style of every registered face, by font name.
    QHash<QString, std::pair<QString, QString>> m_faces;
};
