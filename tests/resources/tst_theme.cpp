/*
 * Tests the theme resources: the named colour table, the font book that finds faces by name in a
 * folder of font files, the tint function and the named control images. Faults that stop the
 * program are tested by running this executable again with a mode argument. main checks that
 * argument before any test is built and makes the failing call in the child, and runSelf gathers
 * the child's exit status and standard error. A fresh child also checks that faces are registered
 * only when asked for, since the test process itself has already seen them. Text contrast is
 * computed here with the WCAG 2 luminance and ratio formulas.
 */
#include "resources/FontBook.h"
#include "resources/ImageTint.h"
#include "resources/NamedColors.h"
#include "resources/NamedImages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Modes in which the test executable runs itself, to watch the program stop on a packaging fault.
const QString missingRobotoMode = QStringLiteral("--ask-missing-roboto");
// Asks an empty colour table for the accent colour, whose absence stops the program.
const QString missingAccentMode = QStringLiteral("--ask-missing-accent");
// A fresh process, whose font database has seen no face of the book yet.
const QString oneFaceMode = QStringLiteral("--ask-one-face");

// The outcome of one child run; errors holds its standard error for the failure message.
struct FatalRun
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString errors;
};

// Waits up to 30 seconds and then kills the child, so a hung child cannot hang the test.
FatalRun runSelf(const QString &mode)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {mode});
    if (!process.waitForFinished(30000))
        process.kill();
    return {process.exitCode(), process.exitStatus(), QString::fromUtf8(process.readAllStandardError())};
}

// Asks for one face, then another, in a fresh process; 0 when only the asked faces were registered.
int registerOneFace()
{
    // Its messages go to standard error, which the parent prints when the exit code is not 0.
    const QString baloo = QStringLiteral("Baloo Bhai 2");
    const FontBook &book = FontBook::shared();
    // Asking for one face first puts the book to use; if that registered every embedded face, the
    // check below would see Baloo Bhai 2.
    book.font(QStringLiteral("Lato-Bold"), 12);
    if (QFontDatabase::families().contains(baloo)) {
        std::fprintf(stderr, "Baloo Bhai 2 registered before anybody asked for it\n");
        return 1;
    }
    // Once asked for, the face must also be what the font database actually resolves.
    if (QFontInfo(book.font(QStringLiteral("BalooBhai2-Bold"), 12)).family() != baloo) {
        std::fprintf(stderr, "Baloo Bhai 2 not drawn once asked for\n");
        return 1;
    }
    return 0;
}

} // namespace

class TestTheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNamedColourExists_data();
    void everyNamedColourExists();
    void textReadsAtTheContrastOfWcagAA_data();
    void textReadsAtTheContrastOfWcagAA();
    void missingColourIsInvalidAndLabelKeepsDefault();
    void missingAccentStopsTheProgram();
    void embeddedFaces_data();
    void embeddedFaces();
    void missingLatoFallsBackToSystemFontAtSameSize();
    void missingRobotoStopsTheProgram();
    void aFaceIsRegisteredOnlyOnceAskedFor();
    void aFaceIsTheFileOfItsNameInTheFolder_data();
    void aFaceIsTheFileOfItsNameInTheFolder();
    void tintKeepsShapeAndAlpha();
    void imagesOfTheControlsExist_data();
    void imagesOfTheControlsExist();
};

void TestTheme::everyNamedColourExists_data()
{
    QTest::addColumn<QString>("name");
    // The names are spelt as the colour table holds them, "FontMiddleGary" included.
    for (const char *name :
         {"BackgroundBlue", "BackgroundLightGreen", "BackgroundLightRed", "BackgroundWhite", "Divider",
          "FontBlack", "FontBlue", "FontGray", "FontLightGray", "FontMiddleGary", "FontWhite", "Shadow",
          "SignalLevelGreen", "SignalLevelLightGreen"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestTheme::everyNamedColourExists()
{
    QFETCH(QString, name);
    // A name missing from the table gives an invalid colour, so isValid shows the name is present.
    QVERIFY(NamedColors::color(name).isValid());
    // One value per name for the whole run.
    QCOMPARE(NamedColors::color(name), NamedColors::shared().value(name));
}

void TestTheme::missingColourIsInvalidAndLabelKeepsDefault()
{
    // A table holding only the accent. Other missing names give an invalid colour instead of
    // stopping the program, which happens only for the accent.
    const NamedColors table({{NamedColors::accentName, Qt::blue}});
    QVERIFY(!table.value(u"FontBlack").isValid());
    QVERIFY(!NamedColors::color(u"NoSuchColour").isValid());

    QLabel plain;
    QLabel themed;
    QPalette palette = themed.palette();
    // The pattern a themed widget follows: an invalid colour is never applied, so the label keeps
    // the palette's default text colour.
    if (const QColor missing = table.value(u"FontBlack"); missing.isValid())
        palette.setColor(QPalette::WindowText, missing);
    themed.setPalette(palette);
    QCOMPARE(themed.palette().color(QPalette::WindowText), plain.palette().color(QPalette::WindowText));
}

void TestTheme::missingAccentStopsTheProgram()
{
    // The child's call in main returns 0 only if the missing accent did not stop it, so a normal
    // exit fails this test.
    const FatalRun run = runSelf(missingAccentMode);
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.errors.contains(QStringLiteral("Colour 'BackgroundBlue' does not exist.")),
             qPrintable(run.errors));
}

void TestTheme::embeddedFaces_data()
{
    // The name asked of the book, then the family and style names the font database reports for
    // the face drawn.
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::newRow("Lato-Regular") << "Lato-Regular"
                                  << "Lato"
                                  << "Regular";
    QTest::newRow("Lato-Medium") << "Lato-Medium"
                                 << "Lato"
                                 << "Medium";
    QTest::newRow("Lato-Semibold") << "Lato-Semibold"
                                   << "Lato"
                                   << "Semibold";
    QTest::newRow("Lato-Bold") << "Lato-Bold"
                               << "Lato"
                               << "Bold";
    QTest::newRow("Lato-Light") << "Lato-Light"
                                << "Lato"
                                << "Light";
    QTest::newRow("BalooBhai2-Bold") << "BalooBhai2-Bold"
                                     << "Baloo Bhai 2"
                                     << "Bold";
    QTest::newRow("Roboto-Regular") << "Roboto-Regular"
                                    << "Roboto"
                                    << "Regular";
    // The style name carries a space although the font name has none, so the style comes from the
    // font file rather than from the name.
    QTest::newRow("Roboto-BlackItalic") << "Roboto-BlackItalic"
                                        << "Roboto"
                                        << "Black Italic";
}

void TestTheme::embeddedFaces()
{
    QFETCH(QString, fontName);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QVERIFY2(FontBook::shared().hasFace(fontName), qPrintable(fontName));
    const QFont font = FontBook::shared().font(fontName, 15);
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.styleName(), style);
    // The size passed to font is a pixel size, not a point size.
    QCOMPARE(font.pixelSize(), 15);
}

void TestTheme::missingLatoFallsBackToSystemFontAtSameSize()
{
    // An empty folder gives a book with no faces at all.
    const QTemporaryDir empty;
    const FontBook book(empty.path());
    QVERIFY(!book.hasFace(QStringLiteral("Lato-Bold")));
    const QFont font = book.font(QStringLiteral("Lato-Bold"), 20);
    // A missing Lato face falls back to the system's general font and keeps the pixel size asked
    // for.
    QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(font.pixelSize(), 20);

    QLabel label(QStringLiteral("text_enter_code"));
    label.setFont(font);
    // A non-zero width shows the fallback font still measures text.
    QVERIFY(label.sizeHint().width() > 0);
    QCOMPARE(QFontInfo(label.font()).pixelSize(), 20);
}

void TestTheme::missingRobotoStopsTheProgram()
{
    // Runs through the enumerator values from BlackItalic to Black inclusive; each Roboto face
    // they name must be in the shared book.
    for (int face = int(RobotoFace::BlackItalic); face <= int(RobotoFace::Black); ++face)
        QVERIFY(FontBook::shared().hasFace(FontBook::robotoFontName(RobotoFace(face))));
    QCOMPARE(FontBook::robotoFontName(RobotoFace(8)), QStringLiteral("Roboto-Regular"));

    // Unlike Lato, a Roboto face missing from the folder stops the program, which the child shows
    // with an empty folder.
    const FatalRun run = runSelf(missingRobotoMode);
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.errors.contains(QStringLiteral("Font 'Roboto-Regular' does not exist.")),
             qPrintable(run.errors));
}

// Registering every embedded face at start cost megabytes for faces that are never drawn. Baloo Bhai 2
// is the one face no Debian font package installs, so the font database knows it only from the book.
void TestTheme::aFaceIsRegisteredOnlyOnceAskedFor()
{
    // A normal exit with code 0 means registerOneFace passed in its fresh process; otherwise its
    // messages are shown.
    const FatalRun run = runSelf(oneFaceMode);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
}

void TestTheme::aFaceIsTheFileOfItsNameInTheFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<bool>("found");
    // Every file holds the same woff2 data, so the ttf and otf rows show that any of these three
    // suffixes is found, whatever the data inside.
    QTest::newRow("woff2") << "Accent.woff2"
                           << "Accent" << true;
    QTest::newRow("ttf suffix on woff2 data") << "Accent.ttf"
                                              << "Accent" << true;
    QTest::newRow("otf suffix on woff2 data") << "Accent.otf"
                                              << "Accent" << true;
    // The name is matched without the suffix, exactly and in full: a suffixed name, a prefix of
    // the name, a file in a subfolder and an empty name all find nothing.
    QTest::newRow("name with its suffix") << "Accent.woff2"
                                          << "Accent.woff2" << false;
    QTest::newRow("other suffix") << "Accent.pfb"
                                  << "Accent" << false;
    QTest::newRow("other name") << "Accent.woff2"
                                << "Accen" << false;
    QTest::newRow("in a subfolder") << "inner/Accent.woff2"
                                    << "inner/Accent" << false;
    QTest::newRow("empty name") << "Accent.woff2"
                                << "" << false;
}

// Faces are found by name, so any file the folder holds must be reachable by exactly its own name.
void TestTheme::aFaceIsTheFileOfItsNameInTheFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, fontName);
    QFETCH(bool, found);
    FontBook::shared();
    QFile embedded(QStringLiteral(":/fonts/BalooBhai2-Bold.woff2"));
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    const QByteArray data = embedded.readAll();

    const QTemporaryDir folder;
    // Made for every row so the subfolder row has a place to write its file.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("inner")));
    QFile copy(folder.filePath(file));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    // The whole face must be written, or a short file could fail to load for a reason other than
    // its name.
    QCOMPARE(copy.write(data), data.size());
    copy.close();

    const FontBook book(folder.path());
    QCOMPARE(book.hasFace(fontName), found);
    if (found)
        QCOMPARE(QFontInfo(book.font(fontName, 12)).family(), QStringLiteral("Baloo Bhai 2"));
}

void TestTheme::tintKeepsShapeAndAlpha()
{
    // A black template: an opaque square, a half-transparent square, transparent elsewhere.
    QImage icon(8, 8, QImage::Format_ARGB32_Premultiplied);
    // Start fully transparent so every pixel outside the two squares has alpha 0.
    icon.fill(Qt::transparent);
    // Opaque black at x and y from 1 to 3, half-transparent black at 4 to 6; pixels 0 and 7 stay
    // empty.
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x) {
            icon.setPixelColor(x, y, Qt::black);
            icon.setPixelColor(x + 3, y + 3, QColor(0, 0, 0, 128));
        }
    // A deep copy, to prove that tinting leaves its input image unchanged.
    const QImage original = icon.copy();
    const QColor red(220, 40, 40);

    const QImage result = tinted(icon, red);

    QCOMPARE(icon, original);
    QCOMPARE(result.size(), icon.size());
    // Pixel (2, 2) lies in the opaque square and must take the tint colour exactly.
    QCOMPARE(result.pixelColor(2, 2), red);
    // Pixels (0, 0) and (7, 7) lie outside both squares and must stay fully transparent.
    QCOMPARE(result.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(result.pixelColor(7, 7).alpha(), 0);
    // Premultiplied storage rounds the half-transparent pixel: red 220 at alpha 128 is stored as
    // about 110, and reads back as 110 × 255 / 128, about 219. Hence the tolerance of 1 for alpha
    // and 2 for the colour.
    const QColor half = result.pixelColor(5, 5);
    QVERIFY(qAbs(half.alpha() - 128) <= 1);
    QVERIFY(qAbs(half.red() - red.red()) <= 2 && qAbs(half.green() - red.green()) <= 2);
}

void TestTheme::imagesOfTheControlsExist_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"connect_bg_image", "oval", "spiner", "on_icon", "off_icon", "lock_open_icon", "lock_close_icon",
          "arrow_left_icon", "radio_button_active", "radio_button_unactive"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestTheme::imagesOfTheControlsExist()
{
    QFETCH(QString, name);
    QVERIFY(NamedImages::exists(name));
    // The image's own size, which the pixmaps below are asked for.
    const QSize size = NamedImages::size(name);
    QVERIFY(!size.isEmpty());
    // Drawn, not blank, at both densities.
    for (const qreal ratio : {1.0, 2.0}) {
        // The image is read back at device pixels, so a 24 by 24 size at ratio 2.0 gives a 48 by
        // 48 image.
        const QImage picture = NamedImages::pixmap(name, size, ratio).toImage();
        QCOMPARE(picture.size(), size * ratio);
        bool drawn = false;
        // The scan stops at the first pixel with any alpha; a fully transparent picture counts as
        // blank.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY(drawn);
    }
    // An unknown name gives a null pixmap rather than a placeholder picture.
    QVERIFY(NamedImages::pixmap(QStringLiteral("no_such_image"), size).isNull());
}

namespace {

// The relative luminance of WCAG 2.
double luminance(const QColor &color)
{
    // Linearises one sRGB channel in the range 0 to 1: values up to 0.03928 are scaled down,
    // larger ones are raised to the power 2.4.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // Weighted sum of the linear channels: white gives 1.0 and black gives 0.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Always 1 or more, since the lighter luminance is divided by the darker one. Black on white gives
// (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor &first, const QColor &second)
{
    const double lighter = std::max(luminance(first), luminance(second));
    const double darker = std::min(luminance(first), luminance(second));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

// Every text of the screens on what it stands on; none is large enough (18.66 px bold, 24 px) for the
// lower 3:1 to do, so all need 4.5:1.
void TestTheme::textReadsAtTheContrastOfWcagAA_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    const QString white = QStringLiteral("FontWhite");
    const QString screen = QStringLiteral("BackgroundWhite");
    // White is also the cards' and panels' own colour.
    QTest::newRow("captions and placeholder on a card") << QStringLiteral("FontLightGray") << white;
    QTest::newRow("secondary values on the screen") << QStringLiteral("FontMiddleGary") << screen;
    QTest::newRow("time left on the screen") << QStringLiteral("FontGray") << screen;
    QTest::newRow("login texts on the screen") << QStringLiteral("FontBlue") << screen;
    QTest::newRow("main texts on the screen") << QStringLiteral("FontBlack") << screen;
    QTest::newRow("white on the secured pill") << white << QStringLiteral("BackgroundLightGreen");
    QTest::newRow("white on the unsecured pill") << white << QStringLiteral("BackgroundLightRed");
    QTest::newRow("white on the accent") << white << QStringLiteral("BackgroundBlue");
}

void TestTheme::textReadsAtTheContrastOfWcagAA()
{
    QFETCH(QString, text);
    QFETCH(QString, background);
    const double ratio = contrast(NamedColors::color(text), NamedColors::color(background));
    // The message names both colours and gives the ratio to two decimals, such as "FontGray on
    // BackgroundWhite: 4.21:1".
    QVERIFY2(ratio >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text, background).arg(ratio, 0, 'f', 2)));
}

int main(int argc, char **argv)
{
    // A QApplication rather than a core one, because the tests build labels and fonts, and the
    // child modes need the same fonts.
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Each mode is checked before any test object exists. Returning 0 after the call means the
    // call did not stop the program, and the parent then fails the test.
    if (arguments.contains(missingRobotoMode)) {
        const QTemporaryDir empty;
        FontBook(empty.path()).robotoFont(RobotoFace::Regular, 14);
        return 0;
    }
    // Its exit code tells the parent whether only the asked faces were registered.
    if (arguments.contains(oneFaceMode))
        return registerOneFace();
    if (arguments.contains(missingAccentMode)) {
        NamedColors({}).value(NamedColors::accentName);
        return 0;
    }
    // No mode argument: run the tests themselves.
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
