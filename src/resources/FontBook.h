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
// with the font database the first time it is asked for: most of the embedded faces are never drawn,
// and a registered face costs its whole file in memory unless it can be read in place. Sizes are logical
// pixels, the unit the layouts are drawn in, so text keeps its proportions to the controls on every screen
// density.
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

    // Whether the book has the face and it can be used; registers it.
    bool hasFace(const QString &fontName) const { return face(fontName) != nullptr; }

    static QString robotoFontName(RobotoFace face);

private:
    using FamilyAndStyle = std::pair<QString, QString>;

    // The registered face of that name, registering it first; null when it is missing or unusable.
    const FamilyAndStyle *face(const QString &fontName) const;

    // The face's file in the folder; empty when there is none.
    QString fileOf(const QString &fontName) const;

    const QString m_directory;
    // Family and style of every face registered so far; a face that failed has no family.
    mutable QHash<QString, FamilyAndStyle> m_faces;
};
