/*
 * Checks the connection screen's custom widgets through QtTest: the connect button and its
 * spinner, the image view, the sliding status pill, the progress bar and the location button. Each
 * slot builds its own widget on the stack, so the slots share no state. The helpers support the
 * checks. HeldImageSource records flag requests and answers them only when a test asks, in
 * whatever order it picks. EventCounter counts paint events, and largestDifference compares a
 * grabbed widget with the same SVG rendered straight by QSvgRenderer. Data-driven slots pair a
 * _data method, which fills rows, with a body that QFETCHes one row per run.
 */
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/ProgressBar.h"
#include "CustomUI/RemoteImageSource.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/SignalView.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"
#include "resources/NamedImages.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QtTest>

#include <algorithm>

// Registers the pill's state enum with the meta-type system, so pillStates_data can use it as a
// column type and pillStates can QFETCH it.
Q_DECLARE_METATYPE(ConnectionProgressViewState)

namespace {

// Serves solid-colour pictures by address, answering when the test says so, in any order: the
// stand-in for the image loader's network.
class HeldImageSource final : public RemoteImageSource
{
public:
    // One recorded call to loadImage, kept until the test answers it; answered requests are never
    // removed.
    struct Request
    {
        QUrl url;
        // A QPointer becomes null once the context object is destroyed, so answer skips callbacks
        // whose owner is gone.
        QPointer<QObject> context;
        std::function<void(const QPixmap &)> done;
    };

    // Stores the request and returns without calling done, so the widget sees no picture until
    // answer is called.
    void loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done) override
    {
        requests.append({url, context, std::move(done)});
    }

    // Calls every stored request for this url whose context is still alive, so answering the same
    // url twice delivers twice. An invalid QColor (a default-constructed one) yields a null
    // QPixmap, which models a download that failed.
    void answer(const QUrl &url, const QColor &colour)
    {
        for (Request &request : requests)
            if (request.url == url && request.context) {
                // 22 by 16 is also the flag geometry checked in locationButtonLayout, so the
                // picture fills the flag view exactly.
                QPixmap picture(22, 16);
                picture.fill(colour);
                request.done(colour.isValid() ? picture : QPixmap());
            }
    }

    QList<Request> requests;
};

// Builds a ServerModel with only id, city and icon set; the other fields keep their defaults.
ServerModel server(qint64 id, const QString &city, const QString &icon)
{
    ServerModel model;
    model.id = id;
    model.city = city;
    model.icon = icon;
    return model;
}

// Samples one pixel inside the 22 by 16 flag, so it reads the solid colour that answer filled in.
QColor flagColour(const SelectLocationButton &button)
{
    return button.countryImageView()->pixmap().toImage().pixelColor(5, 5);
}

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QString statusText(const char *statusKey)
{
    // The label text is the localized "Connect-Connection" word, one space, then the localized
    // status, e.g. the connection word followed by the unsecured text.
    return localized(QStringLiteral("Connect-Connection")) + QLatin1Char(' ') +
           localized(QString::fromLatin1(statusKey));
}

} // namespace

// Counts the events of one type a watched object receives.
class EventCounter final : public QObject
{
public:
    // Holds the counter by reference, so the int must outlive the filter; the tests keep both on
    // the same stack frame.
    EventCounter(QEvent::Type type, int &count)
        : m_type(type)
        , m_count(count)
    {}

protected:
    // Returns false so the counted event still reaches the watched widget and painting happens
    // normally.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    const QEvent::Type m_type;
    int &m_count;
};

// The slots run in declaration order, and each _data slot feeds the slot of the same name without
// the suffix.
class TestConnectionControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spinnerOnTwiceIsOneRotation();
    void imageViewDrawsItsPicture_data();
    void imageViewDrawsItsPicture();
    void turnWithinOneStepIsNotRepainted();
    void connectButtonClicksOnlyOnItsCircle();
    void connectButtonKeyboardAndAccessibility();

    void pillAtCreation();
    void pillStates_data();
    void pillStates();
    void pillSecureTwiceReplaysFromLeft();
    void pillNewStateStopsRunningSlide();

    void barFillFollowsValue();

    void locationButtonShowsFlagAndCity();
    void locationButtonKeepsFlagForInvalidIcon_data();
    void locationButtonKeepsFlagForInvalidIcon();
    void locationButtonLateFlagOfEarlierServerIsIgnored();
    void locationButtonReleaseRules();
    void locationButtonLayout();
};

void TestConnectionControls::spinnerOnTwiceIsOneRotation()
{
    ConnectButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(!button.spinerImageView()->isVisible());
    QVERIFY(!button.isSpinnerRunning());
    // Counts only running QTimer children, so a second start that made a second timer, or a stop
    // that left one running, shows up as a count other than 0 or 1.
    const auto activeTimers = [&button] {
        const QList<QTimer *> timers = button.findChildren<QTimer *>();
        return std::count_if(timers.cbegin(), timers.cend(),
                             [](const QTimer *timer) { return timer->isActive(); });
    };
    QCOMPARE(activeTimers(), 0);

    // The second call must not start another timer or restart the turn; activeTimers then still
    // reports exactly one.
    button.setSpinnerRunning(true);
    button.setSpinnerRunning(true);

    QVERIFY(button.spinerImageView()->isVisible());
    QVERIFY(button.isSpinnerRunning());
    QVERIFY(button.isSpinnerTurning());
    QCOMPARE(activeTimers(), 1);
    // Clockwise: the angle grows.
    QTRY_VERIFY(button.spinerImageView()->rotation() > 10);

    // Stopping hides the spinner, resets its angle to 0 and leaves no timer running, so a restart
    // begins from rest.
    button.setSpinnerRunning(false);
    QVERIFY(!button.isSpinnerRunning());
    QVERIFY(!button.isSpinnerTurning());
    QVERIFY(!button.spinerImageView()->isVisible());
    QCOMPARE(button.spinerImageView()->rotation(), 0.0);
    QCOMPARE(activeTimers(), 0);

    // Starting again after a stop must run exactly one timer again.
    button.setSpinnerRunning(true);
    QCOMPARE(activeTimers(), 1);
}

// Whatever way the view takes to draw it (a kept bitmap, in bands, turned), the picture comes out as
// the vector drawn straight onto the screen would: the glow whole, the spinner at any angle.
void TestConnectionControls::imageViewDrawsItsPicture_data()
{
    // The picture name is passed both to ImageView and to NamedImages::path, so both sides draw
    // the same vector.
    QTest::addColumn<QString>("imageName");
    QTest::addColumn<qreal>("rotation");
    // Kept as a bitmap, the picture is blended twice and may differ by a rounding; a turned bitmap
    // is smoothed a little differently than the turned vector at the strokes' edges. A picture out
    // of place, cut short or turned wrong differs by far more.
    QTest::addColumn<int>("tolerance");
    // Turned by whole steps only (0: by any angle), and the angle it then shows.
    QTest::addColumn<int>("steps");
    QTest::addColumn<qreal>("shownRotation");
    // Shown, hidden (which lets go of what was drawn) and shown again before the picture is taken.
    QTest::addColumn<bool>("hiddenOnce");
    QTest::newRow("glow, taller than a band")
        << QStringLiteral("connect_bg_image") << 0.0 << 2 << 0 << 0.0 << false;
    QTest::newRow("spinner at rest") << QStringLiteral("spiner") << 0.0 << 2 << 0 << 0.0 << false;
    QTest::newRow("spinner turned a little") << QStringLiteral("spiner") << 37.0 << 64 << 0 << 37.0 << false;
    QTest::newRow("spinner turned past half")
        << QStringLiteral("spiner") << 211.5 << 64 << 0 << 211.5 << false;
    QTest::newRow("spinner in steps, rounded down")
        << QStringLiteral("spiner") << 37.0 << 2 << 20 << 36.0 << false;
    QTest::newRow("spinner in steps, rounded up")
        << QStringLiteral("spiner") << 211.5 << 2 << 20 << 216.0 << false;
    QTest::newRow("spinner in steps, a whole turn on")
        << QStringLiteral("spiner") << 397.0 << 2 << 20 << 36.0 << false;
    QTest::newRow("spinner in steps, turned back")
        << QStringLiteral("spiner") << -25.0 << 2 << 20 << 342.0 << false;
    QTest::newRow("glow, shown again after hiding")
        << QStringLiteral("connect_bg_image") << 0.0 << 2 << 0 << 0.0 << true;
    QTest::newRow("spinner in steps, shown again after hiding")
        << QStringLiteral("spiner") << 211.5 << 2 << 20 << 216.0 << true;
    QTest::newRow("spinner turned, shown again after hiding")
        << QStringLiteral("spiner") << 37.0 << 64 << 0 << 37.0 << true;
}

void TestConnectionControls::imageViewDrawsItsPicture()
{
    QFETCH(QString, imageName);
    QFETCH(qreal, rotation);
    QFETCH(int, tolerance);
    QFETCH(int, steps);
    QFETCH(qreal, shownRotation);
    QFETCH(bool, hiddenOnce);
    // The stage fills its background with this colour, and expected is filled with it too, so only
    // the picture itself can differ.
    const QColor background = NamedColors::color(u"BackgroundWhite");
    QWidget stage;
    QPalette palette = stage.palette();
    palette.setColor(QPalette::Window, background);
    stage.setPalette(palette);
    stage.setAutoFillBackground(true);
    // The stage owns the view, so it is deleted together with the stage at the end of the slot.
    auto *view = new ImageView(imageName, &stage);
    view->resize(view->sizeHint());
    stage.resize(view->size());
    // The steps are set before the rotation so the angle is rounded with the row's step count;
    // with 0 steps the angle is used as given.
    view->setRotationSteps(steps);
    view->setRotation(rotation);
    if (hiddenOnce) {
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // The first grab makes the view draw once while shown, so whatever it keeps from that draw
        // exists before hide releases it and the second show has to draw again.
        stage.grab();
        stage.hide();
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
    }

    // Converted to premultiplied ARGB so that expected, created in the same format, is blended the
    // same way and pixels compare one to one.
    const QImage drawn = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected(drawn.size(), drawn.format());
    // Copying the device pixel ratio lets the painter below work in the view's logical
    // coordinates, so view->rect() covers the whole image at any screen scale.
    expected.setDevicePixelRatio(drawn.devicePixelRatio());
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(view->rect()).center();
        // Translate, rotate, translate back turns the drawing about the view's centre by the angle
        // the row says should be shown, not by the raw rotation.
        painter.translate(centre);
        painter.rotate(shownRotation);
        painter.translate(-centre);
        // The temporary renderer draws the SVG directly into the view's rectangle, with no cached
        // bitmap in between; this is the reference image.
        QSvgRenderer(NamedImages::path(imageName)).render(&painter, QRectF(view->rect()));
    }
    QVERIFY2(largestDifference(drawn, expected) <= tolerance,
             qPrintable(QStringLiteral("differs by %1").arg(largestDifference(drawn, expected))));
}

// A spinner in steps repaints only when a frame reaches the next step: the timer's jitter, or a
// clock faster than the steps, costs no repaint.
void TestConnectionControls::turnWithinOneStepIsNotRepainted()
{
    ImageView view(QStringLiteral("spiner"));
    view.resize(view.sizeHint());
    view.setRotationSteps(20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Paint events are counted with a filter on the view, so the count comes from what the view
    // really receives.
    int paints = 0;
    EventCounter counter(QEvent::Paint, paints);
    view.installEventFilter(&counter);
    const auto paintsAfter = [&](qreal rotation) {
        paints = 0;
        view.setRotation(rotation);
        // Delivers the queued update requests at once, so each call counts the paints caused by
        // exactly that one setRotation.
        QCoreApplication::sendPostedEvents();
        return paints;
    };

    // With 18-degree steps, 36.4, 38.9 and 44.9 all round to step 2 (36 degrees), so only the
    // first, which leaves the starting angle, repaints.
    QCOMPARE(paintsAfter(36.4), 1);
    QCOMPARE(paintsAfter(38.9), 0);
    QCOMPARE(paintsAfter(44.9), 0);
    // 45.1 / 18 is about 2.51, which rounds to step 3 (54 degrees): a new step, so one repaint.
    QCOMPARE(paintsAfter(45.1), 1);
    QCOMPARE(paintsAfter(0), 1);
    QCOMPARE(paintsAfter(1), 1);
}

void TestConnectionControls::connectButtonClicksOnlyOnItsCircle()
{
    ConnectButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Of the 192-pixel widget only the central 96-pixel square at 48 is the button; the rest is
    // the glow image.
    QCOMPARE(button.size(), QSize(192, 192));
    QCOMPARE(button.buttonFrame(), QRect(48, 48, 96, 96));
    QCOMPARE(button.backgroundImage()->geometry(), QRect(0, 0, 192, 192));
    QCOMPARE(button.ovalImageView()->geometry().center(), button.buttonFrame().center());
    QSignalSpy triggered(&button, &ConnectButton::triggered);

    // (96, 96) is the centre of the button frame, so the click lands on the circle.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(96, 96));
    QCOMPARE(triggered.count(), 1);

    // The glow around the button is not the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(triggered.count(), 1);

    // Press on the circle, release at (20, 96), 76 pixels left of the centre and outside the
    // 48-pixel radius: a release away from the circle must not trigger.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(96, 96));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 96));
    QCOMPARE(triggered.count(), 1);
}

void TestConnectionControls::connectButtonKeyboardAndAccessibility()
{
    ConnectButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy triggered(&button, &ConnectButton::triggered);
    // Keyboard clicks go to the focused widget, so focus is given first; Space and Enter each
    // trigger once.
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Enter);
    QCOMPARE(triggered.count(), 2);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(iface->role(), QAccessible::Button);
    // The expected name is looked up under the same key the widget uses, spelling included, so the
    // check follows any translation.
    QCOMPARE(iface->text(QAccessible::Name), localized(QStringLiteral("text_coonnect")));
    QVERIFY(!iface->state().checked);
    // The state follows the tunnel: checked while it is up, busy only while it changes.
    button.setTunnel(ConnectButton::Tunnel::connected);
    QVERIFY(iface->state().checked);
    QVERIFY(!iface->state().busy);
    QCOMPARE(iface->text(QAccessible::Name), localized(QStringLiteral("turn_off")));
    button.setTunnel(ConnectButton::Tunnel::disconnecting);
    QVERIFY(!iface->state().checked);
    QVERIFY(iface->state().busy);
    QCOMPARE(iface->text(QAccessible::Name), localized(QStringLiteral("text_coonnect")));
}

void TestConnectionControls::pillAtCreation()
{
    ConnectionProgressView pill;
    // With width 387 and height 42 the numbers below fit the arithmetic -21 = -42 / 2 and 429 =
    // 387 + 42: the fill is wider than the pill by its height and starts half a height to the
    // left.
    pill.resize(387, 42);
    pill.show();
    QCOMPARE(pill.state(), ConnectionProgressViewState::unsecured);
    QCOMPARE(pill.fillOffset(), -21.0);
    QCOMPARE(pill.animateView()->geometry(), QRect(-21, 0, 429, 42));
    QCOMPARE(pill.animateView()->color(), NamedColors::color(u"BackgroundLightRed"));
    QCOMPARE(pill.stateLabel()->text(), statusText("text_unsecured"));
    QCOMPARE(pill.lockImageView()->imageName(), QStringLiteral("lock_open_icon"));
    // The label starts right where the lock ends, since QRect::right() is one less than x + width.
    QCOMPARE(pill.lockImageView()->geometry().right() + 1, pill.stateLabel()->geometry().left());
    QCOMPARE(pill.stateLabel()->font().pixelSize(), 20);
    QCOMPARE(QAccessible::queryAccessibleInterface(&pill)->text(QAccessible::Name),
             statusText("text_unsecured"));
}

void TestConnectionControls::pillStates_data()
{
    QTest::addColumn<ConnectionProgressViewState>("state");
    QTest::addColumn<qreal>("start");
    QTest::addColumn<qreal>("end");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lock");
    // w = 387, h = 42.
    QTest::newRow("secure enters from the left")
        << ConnectionProgressViewState::secure << -408.0 << -21.0 << "BackgroundLightGreen"
        << statusText("text_secured") << "lock_close_icon";
    QTest::newRow("connecting leaves to the right")
        << ConnectionProgressViewState::connecting << -21.0 << 408.0 << "BackgroundLightRed"
        << localized(QStringLiteral("status_connecting")) << "lock_open_icon";
    QTest::newRow("reconnecting leaves to the right")
        << ConnectionProgressViewState::reconnecting << -21.0 << 408.0 << "BackgroundLightRed"
        << localized(QStringLiteral("status_reconnecting")) << "lock_open_icon";
    QTest::newRow("disconnecting leaves to the right")
        << ConnectionProgressViewState::disconnecting << -21.0 << 408.0 << "BackgroundLightRed"
        << localized(QStringLiteral("status_disconnecting")) << "lock_open_icon";
    QTest::newRow("unsecured enters from the right")
        << ConnectionProgressViewState::unsecured << 366.0 << -21.0 << "BackgroundLightRed"
        << statusText("text_unsecured") << "lock_open_icon";
}

void TestConnectionControls::pillStates()
{
    QFETCH(ConnectionProgressViewState, state);
    QFETCH(qreal, start);
    QFETCH(qreal, end);
    QFETCH(QString, colour);
    QFETCH(QString, text);
    QFETCH(QString, lock);
    ConnectionProgressView pill;
    pill.resize(387, 42);
    pill.show();

    // applyState updates the texts, icon and colour at once and starts the slide, so the checks
    // below see the starting offset before any frame runs.
    pill.applyState(state);

    // Label, lock and colour change at the start; the fill starts where the state says.
    QCOMPARE(pill.state(), state);
    QVERIFY(pill.isRunAnimation());
    QCOMPARE(pill.fillOffset(), start);
    QCOMPARE(pill.animateView()->color(), NamedColors::color(colour));
    QCOMPARE(pill.stateLabel()->text(), text);
    QCOMPARE(pill.lockImageView()->imageName(), lock);

    // Waits for the slide to finish. The fill then rests at the end offset and its geometry is
    // that offset rounded, at the full 429 by 42.
    QTRY_VERIFY(!pill.isRunAnimation());
    QCOMPARE(pill.fillOffset(), end);
    QCOMPARE(pill.animateView()->geometry(), QRect(qRound(end), 0, 429, 42));
}

void TestConnectionControls::pillSecureTwiceReplaysFromLeft()
{
    ConnectionProgressView pill;
    pill.resize(387, 42);
    pill.show();
    pill.applyState(ConnectionProgressViewState::secure);
    QTRY_VERIFY(!pill.isRunAnimation());

    // Applying secure again is not ignored: the fill jumps back to the left start and slides in
    // again.
    pill.applyState(ConnectionProgressViewState::secure);
    QCOMPARE(pill.fillOffset(), -408.0);
    QVERIFY(pill.isRunAnimation());
    QTRY_VERIFY(!pill.isRunAnimation());
    QCOMPARE(pill.fillOffset(), -21.0);
}

void TestConnectionControls::pillNewStateStopsRunningSlide()
{
    ConnectionProgressView pill;
    pill.resize(387, 42);
    pill.show();
    pill.applyState(ConnectionProgressViewState::secure);
    // The second state arrives before the first slide ends. The fill then starts at the connecting
    // start offset (-21), not where the secure slide had reached, and ends at 408.
    pill.applyState(ConnectionProgressViewState::connecting);

    QCOMPARE(pill.fillOffset(), -21.0);
    QTRY_VERIFY(!pill.isRunAnimation());
    QCOMPARE(pill.fillOffset(), 408.0);
    // A tunnel that is changing is not secured, whatever the pill showed before.
    QCOMPARE(pill.stateLabel()->text(), localized(QStringLiteral("status_connecting")));
    QCOMPARE(pill.lockImageView()->imageName(), QStringLiteral("lock_open_icon"));
}

void TestConnectionControls::barFillFollowsValue()
{
    ProgressBar bar;
    bar.resize(100, 6);
    bar.show();
    // A fresh bar has an empty fill and the default blue colour.
    QCOMPARE(bar.progresView()->width(), 0);
    QCOMPARE(bar.color(), NamedColors::color(u"BackgroundBlue"));

    bar.setCurrentValue(0.5);
    QCOMPARE(bar.currentValue(), 0.5);
    // The value is stored at once but the fill width grows over time, so right after the call it
    // is still below the target 50 (0.5 of 100).
    QVERIFY(bar.progresView()->width() < 50); // animated, not set
    QTRY_COMPARE(bar.progresView()->width(), 50);
    QCOMPARE(bar.progresView()->geometry(), QRect(0, 0, 50, 6));

    // Every later layout keeps the fraction.
    bar.resize(200, 6);
    QCOMPARE(bar.progresView()->width(), 100);

    // Values above 1 are clamped, so currentValue reads 1.0, the fill reaches the full 200, and
    // the accessible name reads 100%.
    bar.setCurrentValue(1.5);
    QCOMPARE(bar.currentValue(), 1.0);
    QTRY_COMPARE(bar.progresView()->width(), 200);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&bar);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("100%"));
}

void TestConnectionControls::locationButtonShowsFlagAndCity()
{
    HeldImageSource source;
    SelectLocationButton button;
    button.setImageSource(&source);
    // A new button has no server, so serverModel() is an empty optional.
    QVERIFY(!button.serverModel());

    // The city shows at once; the flag waits for the single request that answer fulfils below.
    button.setServerModel(server(1, QStringLiteral("Berlin"), QStringLiteral("https://flags.test/de.png")));
    QCOMPARE(button.countryNameLabel()->text(), QStringLiteral("Berlin"));
    QCOMPARE(source.requests.size(), 1);
    source.answer(QUrl(QStringLiteral("https://flags.test/de.png")), Qt::red);
    QCOMPARE(flagColour(button), QColor(Qt::red));

    // An absent server changes nothing visible.
    button.setServerModel(std::nullopt);
    QCOMPARE(button.countryNameLabel()->text(), QStringLiteral("Berlin"));
    QCOMPARE(flagColour(button), QColor(Qt::red));

    // A picture that cannot be had keeps the flag.
    button.setServerModel(server(2, QStringLiteral("Paris"), QStringLiteral("https://flags.test/fr.png")));
    // Answering with an invalid colour delivers a null pixmap; the new city shows but the red flag
    // stays.
    source.answer(QUrl(QStringLiteral("https://flags.test/fr.png")), QColor());
    QCOMPARE(button.countryNameLabel()->text(), QStringLiteral("Paris"));
    QCOMPARE(flagColour(button), QColor(Qt::red));
}

void TestConnectionControls::locationButtonKeepsFlagForInvalidIcon_data()
{
    QTest::addColumn<QString>("icon");
    QTest::newRow("empty") << QString();
    QTest::newRow("words") << QStringLiteral("not a url");
    QTest::newRow("relative path") << QStringLiteral("flags/fr.png");
    // 99999 is above the largest port 65535, so the URL is invalid.
    QTest::newRow("bad port") << QStringLiteral("https://flags.test:99999/fr.png");
}

void TestConnectionControls::locationButtonKeepsFlagForInvalidIcon()
{
    QFETCH(QString, icon);
    HeldImageSource source;
    SelectLocationButton button;
    button.setImageSource(&source);
    button.setServerModel(server(1, QStringLiteral("Berlin"), QStringLiteral("https://flags.test/de.png")));
    source.answer(QUrl(QStringLiteral("https://flags.test/de.png")), Qt::red);

    button.setServerModel(server(2, QStringLiteral("Paris"), icon));

    // Only Berlin's request exists: an unusable icon starts no load, yet the city and id still
    // switch to the new server.
    QCOMPARE(source.requests.size(), 1);
    QCOMPARE(button.countryNameLabel()->text(), QStringLiteral("Paris"));
    QCOMPARE(flagColour(button), QColor(Qt::red));
    QCOMPARE(button.serverModel()->id, 2);
}

void TestConnectionControls::locationButtonLateFlagOfEarlierServerIsIgnored()
{
    HeldImageSource source;
    SelectLocationButton button;
    button.setImageSource(&source);
    button.setServerModel(server(1, QStringLiteral("Berlin"), QStringLiteral("https://flags.test/de.png")));
    button.setServerModel(server(2, QStringLiteral("Paris"), QStringLiteral("https://flags.test/fr.png")));

    // Answered in reverse order: Paris first, then Berlin's late reply, which must not replace
    // Paris's blue flag because it belongs to a server no longer shown.
    source.answer(QUrl(QStringLiteral("https://flags.test/fr.png")), Qt::blue);
    source.answer(QUrl(QStringLiteral("https://flags.test/de.png")), Qt::red);

    QCOMPARE(flagColour(button), QColor(Qt::blue));
}

void TestConnectionControls::locationButtonReleaseRules()
{
    QWidget window;
    window.resize(400, 200);
    // The button is placed inside a larger window so that (140, 120) is a real point outside the
    // 40-pixel-high button.
    auto *button = new SelectLocationButton(&window);
    button->setGeometry(52, 50, 283, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy triggered(button, &SelectLocationButton::triggered);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(140, 20));
    QCOMPARE(triggered.count(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(140, 20));
    // A release outside the button, after a press inside it, does not count as a click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(140, 120));
    QCOMPARE(triggered.count(), 1);

    // The main screen disables it while the servers screen is being pushed.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(140, 20));
    // Disabling between press and release drops the pending click, and while disabled a full click
    // does nothing.
    button->setEnabled(false);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(140, 20));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(140, 20));
    QCOMPARE(triggered.count(), 1);

    button->setEnabled(true);
    button->setFocus(Qt::TabFocusReason);
    // Return triggers it once focused, like Space and Enter on the connect button.
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(triggered.count(), 2);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), localized(QStringLiteral("text_select_location")));
}

void TestConnectionControls::locationButtonLayout()
{
    SelectLocationButton button;
    button.resize(283, 40);
    button.show();
    // The flag view is 22 by 16 at (17, 12); with height 40 it is centred vertically.
    QCOMPARE(button.countryImageView()->geometry(), QRect(17, 12, 22, 16));
    // Worked out: 283 - 58 - 18 = 207, so the 18-pixel signal icon ends 58 pixels from the right
    // edge.
    QCOMPARE(button.signalLevelView()->geometry(), QRect(283 - 58 - 18, 11, 18, 18));
    QCOMPARE(button.signalLevelView()->signalLevel(), SignalLevelType::none);
    QCOMPARE(button.arrowImageView()->imageName(), QStringLiteral("arrow_left_icon"));
    // right() + 1 is the arrow's right edge, 21 pixels in from the button's right side at 262.
    QCOMPARE(button.arrowImageView()->geometry().right() + 1, 283 - 21);
    button.setServerModel(server(1, QStringLiteral("Berlin"), QString()));
    // The label starts after the flag's x and width plus a 10-pixel gap: 17 + 22 + 10 = 49.
    QCOMPARE(button.countryNameLabel()->x(), 17 + 22 + 10);
    QCOMPARE(button.countryNameLabel()->font().pixelSize(), 15);
}

QTEST_MAIN(TestConnectionControls)
#include "tst_connectioncontrols.moc"
