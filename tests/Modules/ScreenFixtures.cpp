#include "ScreenFixtures.h"

#include "AnimationClock.h"
#include "NavigationController/VelNavigationController.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace ScreenFixtures {

ServerModel server(qint64 id, const QString &name, const QString &city, const QString &countryCode)
{
    ServerModel model;
    model.id = id;
    model.name = name;
    model.city = city;
    model.countryCode = countryCode;
    model.ip = QStringLiteral("127.0.0.%1").arg(1 + id % 250);
    // The code is lowercased here, so drawFlag compares against lowercase codes. "DE" becomes
    // "de.png", and loadImage reads it back as "de".
    model.icon = QStringLiteral("https://flags.invalid/%1.png").arg(countryCode.toLower());
    model.ways = {ServerConnectType::ipsec};
    return model;
}

QList<ServerModel> manyServers(int count)
{
    static const QStringList cities{
        QStringLiteral("Amsterdam"), QStringLiteral("Berlin"),    QStringLiteral("Chicago"),
        QStringLiteral("Dublin"),    QStringLiteral("Frankfurt"), QStringLiteral("Helsinki"),
        QStringLiteral("Lisbon"),    QStringLiteral("London"),    QStringLiteral("Madrid"),
        QStringLiteral("Milan"),     QStringLiteral("New York"),  QStringLiteral("Oslo"),
        QStringLiteral("Paris"),     QStringLiteral("Prague"),    QStringLiteral("Singapore"),
        QStringLiteral("Stockholm"), QStringLiteral("Tokyo"),     QStringLiteral("Toronto"),
        QStringLiteral("Vienna"),    QStringLiteral("Warsaw"),    QStringLiteral("Zurich")};
    // Parallel to cities: the same index gives a city and its country.
    static const QStringList countries{QStringLiteral("NL"), QStringLiteral("DE"), QStringLiteral("US"),
                                       QStringLiteral("IE"), QStringLiteral("DE"), QStringLiteral("FI"),
                                       QStringLiteral("PT"), QStringLiteral("GB"), QStringLiteral("ES"),
                                       QStringLiteral("IT"), QStringLiteral("US"), QStringLiteral("NO"),
                                       QStringLiteral("FR"), QStringLiteral("CZ"), QStringLiteral("SG"),
                                       QStringLiteral("SE"), QStringLiteral("JP"), QStringLiteral("CA"),
                                       QStringLiteral("AT"), QStringLiteral("PL"), QStringLiteral("CH")};
    QList<ServerModel> servers;
    servers.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Spread in reverse so the cache is not already in city order.
        const qsizetype pick = (count - i) % cities.size();
        // Names are zero-padded to five digits, for example srv-00001, so they sort the same as
        // text and as numbers up to 99999.
        servers.append(server(i + 1, QStringLiteral("srv-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                              cities.at(pick), countries.at(pick)));
    }
    return servers;
}

namespace {

void horizontalStripes(QPainter &painter, QSizeF size, const QList<QColor> &colours)
{
    // Each stripe is extended half a pixel into the next so that fractional boundaries leave no
    // unpainted seam. The next stripe paints over the overlap.
    const qreal height = size.height() / colours.size();
    for (qsizetype i = 0; i < colours.size(); ++i)
        painter.fillRect(QRectF(0, i * height, size.width(), height + 0.5), colours.at(i));
}

void verticalStripes(QPainter &painter, QSizeF size, const QList<QColor> &colours)
{
    const qreal width = size.width() / colours.size();
    for (qsizetype i = 0; i < colours.size(); ++i)
        painter.fillRect(QRectF(i * width, 0, width + 0.5, size.height()), colours.at(i));
}

// A Nordic cross: field, then the cross a third of the way in.
void nordicCross(QPainter &painter, QSizeF size, const QColor &field, const QColor &cross)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), field);
    // The bar is a quarter of the height. At 33×24 it is 6 px wide: the vertical bar starts at x
    // 9.9 and the horizontal bar covers y 9 to 15.
    const qreal bar = size.height() / 4;
    painter.fillRect(QRectF(size.width() * 0.3, 0, bar, size.height()), cross);
    painter.fillRect(QRectF(0, (size.height() - bar) / 2, size.width(), bar), cross);
}

// Simplified flags of the fixture's countries; any other country gets stripes from its code.
void drawFlag(QPainter &painter, QSizeF size, const QString &country)
{
    const QColor red(0xD5, 0x2B, 0x1E), white(Qt::white), blue(0x1F, 0x3F, 0x9A);
    if (country == u"nl") {
        horizontalStripes(painter, size, {QColor(0xAE, 0x1C, 0x28), white, QColor(0x21, 0x46, 0x8B)});
    } else if (country == u"de") {
        horizontalStripes(painter, size,
                          {QColor(0x1A, 0x1A, 0x1A), QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)});
    } else if (country == u"fr") {
        verticalStripes(painter, size, {QColor(0x00, 0x23, 0x95), white, QColor(0xED, 0x29, 0x39)});
    } else if (country == u"it") {
        verticalStripes(painter, size, {QColor(0x00, 0x92, 0x46), white, QColor(0xCE, 0x2B, 0x37)});
    } else if (country == u"es") {
        horizontalStripes(painter, size,
                          {QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0x00), QColor(0xF1, 0xBF, 0x00),
                           QColor(0xAA, 0x15, 0x1B)});
    } else if (country == u"fi") {
        nordicCross(painter, size, white, QColor(0x00, 0x2F, 0x6C));
    } else if (country == u"se") {
        nordicCross(painter, size, QColor(0x00, 0x6A, 0xA7), QColor(0xFE, 0xCC, 0x00));
    } else if (country == u"no") {
        nordicCross(painter, size, QColor(0xBA, 0x0C, 0x2F), QColor(0x00, 0x20, 0x5B));
    } else if (country == u"ch") {
        painter.fillRect(QRectF(QPointF(0, 0), size), red);
        // At 24 px high, arm is 4.8. Each arm of the cross is 4.8 px thick and 15.36 px long,
        // centred on the middle.
        const qreal arm = size.height() / 5;
        const QPointF centre(size.width() / 2, size.height() / 2);
        painter.fillRect(QRectF(centre.x() - arm / 2, centre.y() - 1.6 * arm, arm, 3.2 * arm), white);
        painter.fillRect(QRectF(centre.x() - 1.6 * arm, centre.y() - arm / 2, 3.2 * arm, arm), white);
    } else if (country == u"jp") {
        painter.fillRect(QRectF(QPointF(0, 0), size), white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xBC, 0x00, 0x2D));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() / 2, size.height() / 2), size.height() * 0.3,
                            size.height() * 0.3);
    } else if (country == u"us") {
        // Seven alternating stripes starting with the first colour, then a block 45% wide covering
        // the top four stripes.
        for (int stripe = 0; stripe < 7; ++stripe)
            painter.fillRect(QRectF(0, stripe * size.height() / 7, size.width(), size.height() / 7 + 0.5),
                             stripe % 2 == 0 ? QColor(0xB2, 0x22, 0x34) : white);
        painter.fillRect(QRectF(0, 0, size.width() * 0.45, size.height() * 4 / 7), QColor(0x3C, 0x3B, 0x6E));
    } else if (country == u"gb") {
        painter.fillRect(QRectF(QPointF(0, 0), size), blue);
        painter.setRenderHint(QPainter::Antialiasing);
        // The diagonals are drawn first and the straight crosses over them. The red cross is half
        // as thick as the white one, so a white border shows around it.
        painter.setPen(QPen(white, size.height() / 5));
        painter.drawLine(QPointF(0, 0), QPointF(size.width(), size.height()));
        painter.drawLine(QPointF(0, size.height()), QPointF(size.width(), 0));
        const qreal bar = size.height() / 3;
        painter.fillRect(QRectF((size.width() - bar) / 2, 0, bar, size.height()), white);
        painter.fillRect(QRectF(0, (size.height() - bar) / 2, size.width(), bar), white);
        painter.fillRect(QRectF((size.width() - bar / 2) / 2, 0, bar / 2, size.height()), red);
        painter.fillRect(QRectF(0, (size.height() - bar / 2) / 2, size.width(), bar / 2), red);
    } else if (country == u"ca") {
        // Four equal stripes leave the middle half of the flag in white. A red block is then
        // centred in that white area.
        verticalStripes(painter, size, {red, white, white, red});
        painter.fillRect(
            QRectF(size.width() * 0.42, size.height() * 0.3, size.width() * 0.16, size.height() * 0.4), red);
    } else {
        const size_t seed = qHash(country);
        QList<QColor> colours;
        for (int stripe = 0; stripe < 3; ++stripe)
            colours.append(QColor::fromHsv(static_cast<int>((seed >> (stripe * 8)) % 360), 160, 210));
        horizontalStripes(painter, size, colours);
    }
}

} // namespace

void PaintedFlags::loadImage(const QUrl &url, QObject *, std::function<void(const QPixmap &)> done)
{
    // Recorded before painting, so requested() lists every call in order, including repeated
    // addresses.
    m_requested.append(url);
    const qreal ratio = qApp->devicePixelRatio();
    const QSizeF size(33, 24);
    // The pixmap is 33×24 logical pixels, scaled to device pixels. For example, a ratio of 2 gives
    // a 66×48 pixmap that still lays out as 33×24.
    QPixmap flag((size * ratio).toSize());
    flag.setDevicePixelRatio(ratio);
    // Filled transparent first, so any area a flag drawing leaves unpainted does not show
    // uninitialised pixels.
    flag.fill(Qt::transparent);
    QPainter painter(&flag);
    drawFlag(painter, size, QFileInfo(url.path()).baseName());
    // Painting must end before the pixmap is handed over. done runs synchronously, before
    // loadImage returns, and the context argument is not used.
    painter.end();
    done(flag);
}

NavigationWindow::NavigationWindow()
    : m_navigation(new VelNavigationController(std::make_unique<VelViewController>(),
                                               [] { return std::make_unique<VelViewController>(); }))
{
    m_window.setFixedSize(size);
    auto *layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the controller to the layout reparents it to m_window, which then owns and deletes
    // it.
    layout->addWidget(m_navigation);
    m_window.show();
}

bool NavigationWindow::exposed()
{
    return QTest::qWaitForWindowExposed(&m_window);
}

void NavigationWindow::push(std::unique_ptr<VelViewController> screen, AnimationClock &clock)
{
    m_navigation->push(std::move(screen));
    // The extra unit makes sure the slide has finished, so the pushed screen is in its final place
    // when push returns.
    clock.advance(VelNavigationController::duration + 1);
}

} // namespace ScreenFixtures
