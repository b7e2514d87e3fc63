/*
 * Tests the QR image maker and the QR code sheet. Generated images are decoded back with zbar and
 * compared with their input text, and their sizes and colours are checked; texts that cannot be
 * encoded must give a null image. Each sheet test shows and exposes a fixed-size parent window,
 * presents the sheet over it, checks its layout, image or message, then clicks close and waits for
 * the QPointer to clear, so the sheet must delete itself on close. When ULVEX_SCREENSHOT_DIR is
 * set, grabs of the sheet are saved there.
 */
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "Modules/MainScreen/MainView/MakeQRImage.h"
#include "Modules/QRCodeScreen/View/QRCodeView.h"
#include "Modules/QRCodeScreen/View/QRCodeViewController.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <memory>
#include <zbar.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the QR symbols of a picture with zbar, the way a phone camera would see it: the picture on
// white with a quiet zone around it, in grey levels.
QStringList decode(const QImage &picture)
{
    // A 40-pixel quiet zone on each side, so a 307x307 image becomes a 387x387 canvas.
    const int margin = 40;
    QImage canvas(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // Drawing with ratio 1 places every device pixel as one canvas pixel: a 116x116 image at
        // ratio 2 is drawn 116 wide, not 58.
        QImage plain = picture;
        plain.setDevicePixelRatio(1);
        painter.drawImage(margin, margin, plain);
    }
    // Y800 needs tightly packed rows, but QImage scan lines are padded to 4 bytes, so only width
    // bytes per row are copied. A 387-wide row has 388 bytes, for example.
    const QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    for (int row = 0; row < grey.height(); ++row)
        bytes.append(reinterpret_cast<const char *>(grey.constScanLine(row)), grey.width());

    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // Turns every symbology off and then only QR on, so other barcode readers cannot add symbols
    // to the result.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                   &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler zbar does not free the buffer. The buffer stays owned by bytes,
    // which is declared before image and so outlives it.
    zbar::zbar_image_set_data(image.get(), bytes.constData(), unsigned(bytes.size()), nullptr);
    zbar::zbar_scan_image(scanner.get(), image.get());

    QStringList texts;
    // Collects every symbol found, so a good image gives exactly one entry and a stray second
    // symbol fails the comparison.
    for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(image.get()); symbol != nullptr;
         symbol = zbar::zbar_symbol_next(symbol))
        texts.append(QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                       int(zbar::zbar_symbol_get_data_length(symbol))));
    return texts;
}

} // namespace

class TestQRScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageDecodesBackToTheText_data();
    void imageDecodesBackToTheText();
    void imageIsAccentOnTransparent();
    void noImageForTextsItCannotEncode_data();
    void noImageForTextsItCannotEncode();
    void sheetIsASquare40NarrowerThanTheWindow();
    void sheetWithoutCodeOpensAndCloses();
    void sheetForACodeTooLongSaysSo();
};

void TestQRScreen::imageDecodesBackToTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    // 307 is the image size that the sheet test expects inside its 347-wide sheet.
    QTest::newRow("demo code in the sheet") << u"ULVEX-DEMO-2026"_s << QSize(307, 307) << 1.0;
    // 58 logical pixels at ratio 2 must give a 116x116 pixel image that still decodes.
    QTest::newRow("code on the button at 2x") << u"ULVEX-DEMO-2026"_s << QSize(58, 58) << 2.0;
    QTest::newRow("one space") << u" "_s << QSize(200, 200) << 1.0;
    // 124 characters, to force a larger symbol version.
    QTest::newRow("long code") << QString(120, u'7') + u"-end"_s << QSize(400, 400) << 1.0;
    // Checks that non-ASCII text survives the UTF-8 round trip through zbar.
    QTest::newRow("non-ASCII code") << u"ULVEX-Ä-Ключ"_s << QSize(300, 300) << 1.0;
}

void TestQRScreen::imageDecodesBackToTheText()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    const QImage image = makeQRImage(text, size, ratio);
    QVERIFY(!image.isNull());
    // The pixel size is the logical size times the ratio, for example 58x58 times 2 gives 116x116.
    QCOMPARE(image.size(), size * ratio);
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(decode(image), QStringList{text});
}

void TestQRScreen::imageIsAccentOnTransparent()
{
    const QImage image =
        makeQRImage(u"ULVEX-DEMO-2026"_s, QSize(290, 290)).convertToFormat(QImage::Format_ARGB32);
    const QColor accent = NamedColors::color(NamedColors::accentName);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    // Exactly two colours are allowed: opaque accent and fully transparent black, so any
    // antialiased edge or white background fails.
    QCOMPARE(colours, (QSet<QRgb>{accent.rgba(), qRgba(0, 0, 0, 0)}));
    // The finder pattern's corner module is dark.
    QCOMPARE(image.pixel(2, 2), accent.rgba());
}

void TestQRScreen::noImageForTextsItCannotEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // 3000 bytes is more than the largest QR symbol holds in byte mode.
    QTest::newRow("beyond a symbol's capacity") << QString(3000, u'x');
    // Each of these Cyrillic characters takes 2 bytes in UTF-8, so 1500 characters make 3000 bytes
    // even though the character count is lower.
    QTest::newRow("beyond it in UTF-8") << QString(1500, QChar(0x0416));
}

void TestQRScreen::noImageForTextsItCannotEncode()
{
    QFETCH(QString, text);
    QVERIFY(makeQRImage(text, QSize(100, 100)).isNull());
}

void TestQRScreen::sheetIsASquare40NarrowerThanTheWindow()
{
    QWidget window;
    window.setFixedSize(387, 656);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPointer<QRCodeViewController> sheet(new QRCodeViewController(u"ULVEX-DEMO-2026"_s, &window));
    sheet->present();
    QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    // The window is 387 wide, so a square 40 narrower is 347x347.
    QCOMPARE(sheet->size(), QSize(347, 347));
    ImageView *imageView = sheet->mainView()->QRImageView();
    // A 20-pixel inset on every side leaves 347 - 40 = 307 for the image.
    QCOMPARE(imageView->geometry(), QRect(20, 20, 307, 307));
    QTRY_VERIFY(imageView->hasImage());
    const QImage shown = imageView->pixmap().toImage();
    // The pixmap is in device pixels, so on a 2x screen it is 614x614.
    QCOMPARE(shown.size(), QSize(307, 307) * imageView->devicePixelRatioF());
    QCOMPARE(decode(shown), QStringList{u"ULVEX-DEMO-2026"_s});
    const IconButton *close = sheet->mainView()->closeButton();
    // QRect::topRight has x = left + width - 1, so this puts the button 10 pixels in from the
    // right and top edges.
    QCOMPARE(close->geometry().topRight(), QPoint(347 - 10 - 1, 10));

    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        QVERIFY(sheet->grab().save(directory + u"/qr-sheet.png"_s));

    sheet->mainView()->closeButton()->click();
    QTRY_VERIFY(sheet.isNull());
}

void TestQRScreen::sheetWithoutCodeOpensAndCloses()
{
    QWidget window;
    window.setFixedSize(387, 656);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<QRCodeViewController> sheet(new QRCodeViewController(QString(), &window));
    QCOMPARE(sheet->code(), QString());
    sheet->present();
    QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
    // An absence cannot be awaited with QTRY, so pending events are flushed once before checking
    // that no image appeared.
    QCoreApplication::processEvents();
    QVERIFY(!sheet->mainView()->QRImageView()->hasImage());
    QVERIFY(!sheet->mainView()->messageLabel()->isVisible());
    sheet->mainView()->closeButton()->click();
    QTRY_VERIFY(sheet.isNull());
}

void TestQRScreen::sheetForACodeTooLongSaysSo()
{
    QWidget window;
    window.setFixedSize(387, 656);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<QRCodeViewController> sheet(new QRCodeViewController(QString(3000, u'x'), &window));
    sheet->present();
    QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
    const QLabel *message = sheet->mainView()->messageLabel();
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->text(), localized(u"text_qr_code_too_long"_s));
    // The message must fit inside the sheet and not be clipped.
    QVERIFY(sheet->rect().contains(message->geometry()));
    QVERIFY(!sheet->mainView()->QRImageView()->hasImage());

    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        QVERIFY(sheet->grab().save(directory + u"/qr-sheet-too-long.png"_s));
    sheet->mainView()->closeButton()->click();
    QTRY_VERIFY(sheet.isNull());
}

QTEST_MAIN(TestQRScreen)
#include "tst_qrscreen.moc"
