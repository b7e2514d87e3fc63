// The picture loader against the sandbox backend's HTTPS flags: a flag arrives and is then served
// from memory, concurrent requests share one download, and anything that is no https address, no
// picture or larger than the cap gives a null pixmap (a picture of exactly the cap still comes).

#include "CustomUI/ImageLoader.h"
#include "SandboxBackend.h"

#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The upper bound for each wait on a network answer from the sandbox backend.
constexpr int boundMs = 20000;
// The one path that every test here loads; faults are attached to it and requests to it are
// counted.
const QString flagPath = QStringLiteral("/static/flags/de.svg");

// The loader's answer for the address, once it has come.
std::optional<QPixmap> load(ImageLoader &loader, const QUrl &url, QObject *context)
{
    // result is captured by reference. qWaitFor runs the event loop until the callback has filled
    // it. A timeout returns nullopt, so callers can tell "never answered" apart from "answered
    // with a null pixmap".
    std::optional<QPixmap> result;
    loader.loadImage(url, context, [&result](const QPixmap &pixmap) { result = pixmap; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, boundMs))
        return std::nullopt;
    return result;
}

// Pads an SVG comment with 'x' so the whole document is exactly bytes long. For example,
// maximumBytes + 1024 gives a file 1024 bytes over the cap. bytes must be at least the combined
// length of head and tail.
QByteArray svgOfSize(qsizetype bytes)
{
    const QByteArray head = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                                              "height=\"8\"><!--");
    const QByteArray tail = QByteArrayLiteral("--><rect width=\"8\" height=\"8\" fill=\"red\"/></svg>");
    return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
}

} // namespace

class TestImageLoader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void flagIsDownloadedOnceThenFromMemory();
    void concurrentRequestsShareOneDownload();
    void answer_data();
    void answer();

private:
    QUrl flagUrl() const { return QUrl(m_backend.baseUrl() + flagPath); }

    SandboxBackend m_backend;
    QTemporaryDir m_cache;
    // Held by pointer so init() can put a new loader in place for each test.
    std::unique_ptr<ImageLoader> m_loader;
    // The context passed to every load. It lives as long as the test object.
    QObject m_context;
};

void TestImageLoader::initTestCase()
{
    QVERIFY(m_cache.isValid());
    QVERIFY(m_backend.start());
    m_backend.exportClientEnvironment();
}

void TestImageLoader::init()
{
    QVERIFY(m_backend.reset());
    // A fresh loader without a disk cache: every case starts with nothing cached.
    m_loader = std::make_unique<ImageLoader>(QString());
}

void TestImageLoader::cleanupTestCase()
{
    // The loader goes before the backend stops, so nothing is left waiting on a stopped server.
    m_loader.reset();
    m_backend.stop();
}

void TestImageLoader::flagIsDownloadedOnceThenFromMemory()
{
    const std::optional<QPixmap> first = load(*m_loader, flagUrl(), &m_context);
    QVERIFY(first);
    QVERIFY(!first->isNull());
    QCOMPARE(m_loader->downloadCount(), 1);

    bool answered = false;
    // No wait follows this call, so the check only passes if a cached picture is handed back
    // before loadImage returns.
    m_loader->loadImage(flagUrl(), &m_context,
                        [&answered](const QPixmap &pixmap) { answered = !pixmap.isNull(); });
    QVERIFY(answered);
    QCOMPARE(m_loader->downloadCount(), 1);
}

void TestImageLoader::concurrentRequestsShareOneDownload()
{
    int answers = 0;
    // All three requests are issued before the event loop runs, so each one starts while the first
    // download is still pending.
    for (int i = 0; i < 3; ++i) {
        m_loader->loadImage(flagUrl(), &m_context, [&answers](const QPixmap &pixmap) {
            if (!pixmap.isNull())
                ++answers;
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers, 3, boundMs);
    QCOMPARE(m_loader->downloadCount(), 1);
    // The backend's own log confirms that only one HTTP request reached it.
    QCOMPARE(m_backend.requests(flagPath).size(), 1);
}

void TestImageLoader::answer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QJsonObject>("fault");

    // Port 1 is never contacted by the test; an http address fails without any request, so no
    // fault is installed for this row.
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:1/flag.svg") << QJsonObject();
    QTest::newRow("not found") << QString() << QJsonObject{{QStringLiteral("status"), 404}};
    QTest::newRow("no picture") << QString()
                                << QJsonObject{
                                       {QStringLiteral("status"), 200},
                                       {QStringLiteral("body"), QStringLiteral("not a picture")},
                                       {QStringLiteral("content_type"), QStringLiteral("image/svg+xml")}};
    QTest::newRow("over the cap") << QString()
                                  << QJsonObject{
                                         {QStringLiteral("status"), 200},
                                         {QStringLiteral("body"),
                                          QString::fromLatin1(svgOfSize(ImageLoader::maximumBytes + 1024))},
                                         {QStringLiteral("content_type"), QStringLiteral("image/svg+xml")}};
    // expect_picture only travels in the fault object as the row's expectation; answer() takes it
    // out before the rest goes to the backend.
    QTest::newRow("at the cap")
        << QString()
        << QJsonObject{{QStringLiteral("status"), 200},
                       {QStringLiteral("body"), QString::fromLatin1(svgOfSize(ImageLoader::maximumBytes))},
                       {QStringLiteral("content_type"), QStringLiteral("image/svg+xml")},
                       {QStringLiteral("expect_picture"), true}};
}

void TestImageLoader::answer()
{
    QFETCH(QString, address);
    QFETCH(QJsonObject, fault);
    // take() removes the flag, so it is never sent to the backend, and the empty fault of the
    // plain-http row skips addFault.
    const bool expectPicture = fault.take(QStringLiteral("expect_picture")).toBool();
    if (!fault.isEmpty()) {
        fault.insert(QStringLiteral("path"), flagPath);
        QVERIFY(m_backend.addFault(fault));
    }
    // An empty address means the flag's URL, which is where the fault was installed.
    const QUrl url = address.isEmpty() ? flagUrl() : QUrl(address);
    const std::optional<QPixmap> pixmap = load(*m_loader, url, &m_context);
    QVERIFY(pixmap);
    // Every row must get an answer; only the row exactly at the cap expects a real picture.
    QCOMPARE(!pixmap->isNull(), expectPicture);
}

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
