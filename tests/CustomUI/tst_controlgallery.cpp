/*
 * Lays out every custom control in a set of states on one board, drives them with real mouse and
 * key events, waits for their animations to settle, then grabs the board as a picture and checks a
 * few pixel colours. The board is saved to the path in ULVEX_GALLERY when that variable is set.
 * Board::card stacks titled white cards from top to bottom and hands back each card's area, where
 * the test places controls at fixed coordinates. Board::note writes a caption under a rectangle
 * given in that area's coordinates. The order matters: every widget is built and the board is
 * exposed before events are sent, and every state is set before grab().
 */
#include "CustomUI/ClickableTableView.h"
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/EditableTextField.h"
#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/ProgressBar.h"
#include "CustomUI/RemoteImageSource.h"
#include "CustomUI/SegmentedControl.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/SignalView.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelRadioButton.h"
#include "resources/FontBook.h"
#include "resources/NamedColors.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Each card is boardWidth - 2 * margin = 612 wide, which leaves room for the hard-coded control
// positions; the rightmost button ends at 20 + 2 * 200 + 172 = 592.
constexpr int boardWidth = 660;
constexpr int margin = 24;

// The pixel checks at the end use the same lookup as the controls' styling, so expected and drawn
// colours come from one table.
QColor named(const char *name)
{
    return NamedColors::color(QString::fromLatin1(name));
}

// Both roles are set because labels paint with WindowText and line edits with Text, so one helper
// serves the QLabel captions and the EditableTextField.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// A flag drawn here, as the image loader would hand one over.
class PaintedFlags final : public RemoteImageSource
{
public:
    // Ignores the URL and context and calls done before returning, so a caller gets its pixmap
    // synchronously. The pixmap is 22x16 logical pixels, scaled by the device pixel ratio so it
    // stays sharp on high-density screens.
    void loadImage(const QUrl &, QObject *, std::function<void(const QPixmap &)> done) override
    {
        const qreal ratio = qApp->devicePixelRatio();
        QPixmap flag(QSize(22, 16) * ratio);
        flag.setDevicePixelRatio(ratio);
        QPainter painter(&flag);
        const QColor stripes[] = {QColor(0x1A, 0x1A, 0x1A), QColor(0xDD, 0x00, 0x00),
                                  QColor(0xFF, 0xCE, 0x00)};
        // Each stripe is 16/3 ≈ 5.33 px tall. The extra 0.5 px makes each stripe overlap the next,
        // so no antialiased seam shows along the fractional edges.
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRectF(0, i * 16.0 / 3, 22, 16.0 / 3 + 0.5), stripes[i]);
        painter.end();
        done(flag);
    }
};

// A white card on the board with a title, holding the controls of one kind.
class Board final : public QWidget
{
public:
    // The background is painted in paintEvent, so Qt's own fill is turned off.
    Board() { setAutoFillBackground(false); }

    // Places the heading at m_bottom and the area 22 px below it, records the area for painting,
    // moves m_bottom past the area plus a 20 px gap, and grows the board to fit. For example, the
    // first card with height 160 gets its heading at y 24 and its area at y 46..205; m_bottom
    // becomes 226 and the board 660x230. Cards are stacked in the order they are requested.
    QWidget *card(const QString &title, int height)
    {
        auto *heading = new QLabel(title.toUpper(), this);
        heading->setFont(FontBook::shared().font(QStringLiteral("Lato-Bold"), 11));
        setTextColour(heading, named("FontMiddleGary"));
        heading->setGeometry(margin + 4, m_bottom, boardWidth - 2 * margin, 18);
        m_bottom += 22;
        auto *area = new QWidget(this);
        area->setGeometry(margin, m_bottom, boardWidth - 2 * margin, height);
        m_cards.append(area->geometry());
        m_bottom += height + 20;
        resize(boardWidth, m_bottom + 4);
        return area;
    }

    // Centres a 140 px caption under the rectangle, 7 px below its bottom edge. For a button at
    // (20, 16, 172, 44), the centre x is 105 and the bottom is 59, so the caption lands at (35,
    // 66). The rectangle must be in the card's coordinates.
    static QLabel *note(QWidget *card, const QString &text, const QRect &under)
    {
        auto *label = new QLabel(text, card);
        label->setFont(FontBook::shared().font(QStringLiteral("Lato-Regular"), 11));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTextColour(label, named("FontLightGray"));
        label->setGeometry(under.center().x() - 70, under.bottom() + 7, 140, 16);
        return label;
    }

protected:
    // Each card gets a shadow first: a rounded rectangle shifted 2 px down and grown by 1 px. The
    // white card is then drawn over it with a slightly smaller radius, so the shadow shows mostly
    // along the bottom edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), named("BackgroundWhite"));
        for (const QRect &card : m_cards) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(named("Shadow"));
            painter.drawRoundedRect(QRectF(card).translated(0, 2).adjusted(-1, -1, 1, 1), 15, 15);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(card), 14, 14);
        }
    }

private:
    // The y at which the next card's heading is placed. It starts at the top margin.
    int m_bottom = margin;
    // The card areas in board coordinates, read by paintEvent to draw their shadows and white
    // fills.
    QList<QRect> m_cards;
};

} // namespace

class TestControlGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderEveryControlInEveryState();
};

void TestControlGallery::renderEveryControlInEveryState()
{
    // All controls are children of the board's cards and are deleted with it.
    Board board;
    PaintedFlags flags;

    // Buttons: at rest, hovered, pressed, after the pointer left, disabled, and the accent kind.
    QWidget *buttons = board.card(QStringLiteral("VelButton"), 160);
    const QStringList buttonStates = {QStringLiteral("rest"),          QStringLiteral("hovered · 0.93"),
                                      QStringLiteral("pressed · 1.0"), QStringLiteral("left · 0.875"),
                                      QStringLiteral("disabled"),      QStringLiteral("accent")};
    // Kept by index so the event steps below can reach particular buttons: 1 is hovered, 2
    // pressed, 3 left by the pointer, 4 disabled and 5 the accent kind.
    QList<VelButton *> velButtons;
    for (int i = 0; i < buttonStates.size(); ++i) {
        auto *button = new VelButton(buttons);
        const bool accent = i == 5;
        button->setText(accent ? QStringLiteral("Buy VPN") : QStringLiteral("Log in"));
        button->setBackgroundColor(named(accent ? "BackgroundBlue" : "BackgroundLightGreen"));
        button->setTextColor(named("FontWhite"));
        button->setFont(FontBook::shared().font(QStringLiteral("Lato-Bold"), 20));
        button->setCornerRadius(12);
        // Two rows of three: column i % 3 is at x 20 + 200k and row i / 3 at y 16 + 74r. For
        // example, i = 4 lands at (220, 90).
        button->setGeometry(20 + (i % 3) * 200, 16 + (i / 3) * 74, 172, 44);
        Board::note(buttons, buttonStates.at(i), button->geometry());
        velButtons.append(button);
    }
    // Disabled after the loop, so this button is styled exactly like the others first.
    velButtons.at(4)->setEnabled(false);

    // Toggles, with the keyboard focus ring on the last.
    QWidget *toggles = board.card(QStringLiteral("VelRadioButton"), 64);
    QList<VelRadioButton *> radios;
    const QStringList toggleTexts = {QStringLiteral("Remember code"), QStringLiteral("Start at login"),
                                     QStringLiteral("Keyboard focus")};
    for (int i = 0; i < toggleTexts.size(); ++i) {
        auto *radio = new VelRadioButton(toggles);
        radio->setText(toggleTexts.at(i));
        radio->setTextColor(named("FontBlack"));
        radio->setFont(FontBook::shared().robotoFont(RobotoFace::Regular, 14));
        // Only the first toggle is left unselected. The third one also receives the keyboard focus
        // later.
        radio->setSelected(i != 0);
        radio->setGeometry(20 + i * 200, 16, 170, 20);
        Board::note(toggles, i == 0 ? QStringLiteral("not selected") : QStringLiteral("selected"),
                    radio->geometry());
        radios.append(radio);
    }

    // Segments, first and second selected.
    QWidget *segments = board.card(QStringLiteral("SegmentedControl"), 80);
    QList<SegmentedControl *> segmentedControls;
    for (int i = 0; i < 2; ++i) {
        // Two identical controls. Only the second is clicked later, so the first shows index 0 and
        // the second index 1, as their captions say.
        auto *control = new SegmentedControl({QStringLiteral("Free"), QStringLiteral("Favourite")}, segments);
        control->setGeometry(20 + i * 300, 18, 270, 30);
        Board::note(segments, QStringLiteral("index %1").arg(i), control->geometry());
        segmentedControls.append(control);
    }

    // Signal levels and the progress bar.
    QWidget *levels = board.card(QStringLiteral("SignalView · ProgressBar"), 70);
    const QStringList levelNames = {QStringLiteral("none"), QStringLiteral("weak"), QStringLiteral("fair"),
                                    QStringLiteral("good"), QStringLiteral("excellent")};
    for (int level = 0; level < 5; ++level) {
        auto *signal = new SignalView(levels);
        signal->move(30 + level * 56, 18);
        // The loop index doubles as the enum value, so levels 0..4 must follow the order of
        // levelNames.
        signal->setSignalLevel(SignalLevelType(level));
        Board::note(levels, levelNames.at(level), signal->geometry());
    }
    QList<ProgressBar *> bars;
    for (int i = 0; i < 3; ++i) {
        auto *bar = new ProgressBar(levels);
        bar->setGeometry(330 + i * 90, 24, 70, 6);
        // The caption rectangle is extended 6 px down because the bar is only 6 px high. The
        // captions 0 %, 50 % and 100 % match the values set with setCurrentValue(i * 0.5) later.
        Board::note(levels, QStringLiteral("%1 %").arg(i * 50), bar->geometry().adjusted(0, 0, 0, 6));
        bars.append(bar);
    }

    // The code field and the clickable table.
    QWidget *fields = board.card(QStringLiteral("EditableTextField · ClickableTableView"), 130);
    auto *field = new EditableTextField(fields);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(FontBook::shared().font(QStringLiteral("Lato-Bold"), 20));
    setTextColour(field, named("FontBlack"));
    field->setText(QStringLiteral("4821 7730 0195"));
    field->setGeometry(20, 30, 250, 44);
    // A 2 px strip painted with a style sheet background serves as the underline of the frameless
    // field.
    auto *underline = new QWidget(fields);
    underline->setGeometry(20, 76, 250, 2);
    underline->setStyleSheet(QStringLiteral("background: %1;").arg(named("BackgroundBlue").name()));
    QStandardItemModel model(4, 1);
    const QStringList cities = {QStringLiteral("Amsterdam"), QStringLiteral("Berlin"),
                                QStringLiteral("Paris"), QStringLiteral("Zürich")};
    for (int row = 0; row < cities.size(); ++row)
        model.setItem(row, new QStandardItem(cities.at(row)));
    auto *table = new ClickableTableView(fields);
    table->setModel(&model);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(26);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setFont(FontBook::shared().font(QStringLiteral("Lato-Semibold"), 14));
    table->setGeometry(320, 12, 270, 106);
    QPalette tablePalette = table->palette();
    tablePalette.setColor(QPalette::Highlight, named("BackgroundBlue"));
    tablePalette.setColor(QPalette::HighlightedText, named("FontWhite"));
    table->setPalette(tablePalette);
    // Selects the second row, so the row highlight is drawn in the palette's Highlight and
    // HighlightedText colours.
    table->selectRow(1);

    // The status pill in its states.
    QWidget *pills = board.card(QStringLiteral("ConnectionProgressView"), 306);
    QList<ConnectionProgressView *> pillViews;
    // The order fixes which pill the pixel checks read: 0 is secure, 1 connecting and 2 unsecured.
    const QList<std::pair<ConnectionProgressViewState, QString>> pillStates = {
        {ConnectionProgressViewState::secure, QStringLiteral("secure")},
        {ConnectionProgressViewState::connecting, QStringLiteral("connecting")},
        {ConnectionProgressViewState::unsecured, QStringLiteral("unsecured")},
        {ConnectionProgressViewState::reconnecting, QStringLiteral("reconnecting")},
        {ConnectionProgressViewState::disconnecting, QStringLiteral("disconnecting")}};
    for (int i = 0; i < pillStates.size(); ++i) {
        auto *pill = new ConnectionProgressView(pills);
        // Pills are 58 px apart: the fifth starts at 14 + 4 * 58 = 246 and ends at 288, inside the
        // card's height of 306.
        pill->setGeometry(12, 14 + i * 58, 387, 42);
        auto *label = new QLabel(pillStates.at(i).second, pills);
        label->setFont(FontBook::shared().font(QStringLiteral("Lato-Regular"), 12));
        setTextColour(label, named("FontLightGray"));
        label->setGeometry(420, 14 + i * 58, 160, 42);
        pillViews.append(pill);
    }

    // The connect button idle, connecting and connected; the location button with and without a server.
    QWidget *connection = board.card(QStringLiteral("ConnectButton · SelectLocationButton"), 300);
    QList<ConnectButton *> connectButtons;
    const QStringList connectStates = {QStringLiteral("disconnected"), QStringLiteral("connecting"),
                                       QStringLiteral("connected")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new ConnectButton(connection);
        // The buttons are only moved, keeping their own size. Their captions are placed under
        // buttonFrame mapped into card coordinates and extended 30 px down.
        button->move(4 + i * 200, 0);
        Board::note(connection, connectStates.at(i),
                    button->buttonFrame().translated(button->pos()).adjusted(0, 0, 0, 30));
        connectButtons.append(button);
    }
    auto *location = new SelectLocationButton(connection);
    // Any icon the button asks this source for is answered at once by the drawn flag, with no
    // download.
    location->setImageSource(&flags);
    location->setGeometry(20, 240, 283, 40);
    ServerModel berlin;
    berlin.id = 7;
    berlin.city = QStringLiteral("Berlin");
    berlin.icon = QStringLiteral("https://flags.test/de.png");
    location->setServerModel(berlin);
    // With level good, the pixel checks below expect the third bar (x 10..12) lit and the fourth
    // (x 15..17) unlit.
    location->signalLevelView()->setSignalLevel(SignalLevelType::good);
    // Has no server model and no image source, to show the button's empty state.
    auto *emptyLocation = new SelectLocationButton(connection);
    emptyLocation->setGeometry(320, 240, 283, 40);

    board.show();
    // Events only reach the right widgets and grab() only shows real paint once the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    // Drive each control into its state with real events and wait for every animation to end.
    QTest::mouseMove(&board, velButtons.at(3)->geometry().center() + buttons->pos());
    QTRY_COMPARE(velButtons.at(3)->opacity(), VelButton::middleHighlightValue);
    QTest::mouseMove(&board, velButtons.at(1)->geometry().center() + buttons->pos());
    QTRY_COMPARE(velButtons.at(1)->opacity(), VelButton::middleHighlightValue);
    QTRY_COMPARE(velButtons.at(3)->opacity(), VelButton::minHighlightValue);
    // The key is pressed but not released, so button 2 stays pressed through grab(). QCOMPARE has
    // no retry, so the pressed opacity must be applied immediately.
    QTest::keyPress(velButtons.at(2), Qt::Key_Space);
    QCOMPARE(velButtons.at(2)->opacity(), VelButton::maxHighlightValue);

    // This attribute, together with the tab focus reason, makes the focus indication draw as it
    // would after keyboard navigation.
    board.setAttribute(Qt::WA_KeyboardFocusChange);
    radios.at(2)->setFocus(Qt::TabFocusReason);

    QTest::mouseClick(segmentedControls.at(1)->segments().at(1), Qt::LeftButton);
    // The pill slides to half of the control's 270 px width, which is 135. QTRY waits for the
    // slide animation to finish.
    QTRY_COMPARE(segmentedControls.at(1)->pillOffset(), 135.0);

    for (int i = 0; i < 3; ++i)
        bars.at(i)->setCurrentValue(i * 0.5);
    // A 70 px bar at 0.5 fills 35 px and at 1.0 fills 70 px.
    QTRY_COMPARE(bars.at(1)->progresView()->width(), 35);
    QTRY_COMPARE(bars.at(2)->progresView()->width(), 70);

    // Each pill gets its own state, and the test waits until none of them is animating, so the
    // colours sampled later are final.
    for (int i = 0; i < pillViews.size(); ++i)
        pillViews.at(i)->applyState(pillStates.at(i).first);
    for (ConnectionProgressView *pill : pillViews)
        QTRY_VERIFY(!pill->isRunAnimation());

    connectButtons.at(1)->onImageView()->setImageName(QStringLiteral("off_icon"));
    connectButtons.at(1)->setSpinnerRunning(true);
    connectButtons.at(2)->onImageView()->setImageName(QStringLiteral("off_icon"));
    // Waiting until the spinner has turned past 20 degrees shows that the spin animation really
    // runs before it is stopped.
    QTRY_VERIFY(connectButtons.at(1)->spinerImageView()->rotation() > 20);
    connectButtons.at(1)->setSpinnerRunning(false); // freeze a frame of the spin for the picture
    // Shown explicitly and set back to 0 degrees, so the picture does not depend on where the spin
    // happened to stop.
    connectButtons.at(1)->spinerImageView()->show();
    connectButtons.at(1)->spinerImageView()->setRotation(0);

    const QPixmap picture = board.grab();
    // The release comes only after the grab, so the picture holds button 2 in its pressed state.
    QTest::keyRelease(velButtons.at(2), Qt::Key_Space);
    const qreal ratio = picture.devicePixelRatio();
    // The grabbed pixmap is in device pixels, hence the multiplication by the ratio.
    QCOMPARE(picture.size(), board.size() * ratio);

    // What a person sees: the pills' fills in their colours, the lit signal bars.
    const QImage image = picture.toImage();
    // Maps a widget-local point to the board, scales it to device pixels, and returns the colour
    // without its alpha channel.
    auto at = [&](QWidget *widget, QPoint local) {
        return image.pixelColor(widget->mapTo(&board, local) * ratio).rgb();
    };
    // (12, 21) lies near the left end of each 42 px high pill, halfway down, inside its fill.
    QCOMPARE(at(pillViews.at(0), QPoint(12, 21)), named("BackgroundLightGreen").rgb());
    QCOMPARE(at(pillViews.at(1), QPoint(12, 21)), named("BackgroundBlue").rgb());
    QCOMPARE(at(pillViews.at(2), QPoint(12, 21)), named("BackgroundLightRed").rgb());
    QCOMPARE(at(location->signalLevelView(), QPoint(11, 16)), named("SignalLevelGreen").rgb());
    QCOMPARE(at(location->signalLevelView(), QPoint(16, 16)), named("SignalLevelLightGreen").rgb());

    // Saving is optional, but once a path is given, a failed save fails the test.
    const QString output = qEnvironmentVariable("ULVEX_GALLERY");
    if (!output.isEmpty())
        QVERIFY(picture.save(output));
}

QTEST_MAIN(TestControlGallery)
#include "tst_controlgallery.moc"
