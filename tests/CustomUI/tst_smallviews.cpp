/*
 * Checks the small custom views both by their stored state and by what they draw. SignalView
 * colours its bars by level, keeps a fixed layout and reports an accessible name.
 * EditableTextField handles its editing shortcuts ahead of window actions and ignores other
 * modifier mixes. ClickableTableView reports a row to its delegate on release or from the
 * keyboard. TopCardView paints its card and shadow in two modes. CachedDropShadowEffect redraws
 * its blur only when the picture changes, yet matches Qt's own shadow. Helper stages build fixed
 * windows, tables and panels for these checks.
 */
#include "CustomUI/CachedDropShadowEffect.h"
#include "CustomUI/ClickableTableView.h"
#include "CustomUI/ClickableTableViewDelegate.h"
#include "CustomUI/EditableTextField.h"
#include "CustomUI/FillView.h"
#include "CustomUI/SignalView.h"
#include "CustomUI/TopCardView.h"
#include "resources/NamedColors.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

// Registering the enums as metatypes lets them serve as QTest data columns.
Q_DECLARE_METATYPE(SignalLevelType)
Q_DECLARE_METATYPE(TopCardView::Shadow)

namespace {

// Also derives from QObject because setDelegate takes a QObject, as the plain QObject used in
// tableWithoutClickableDelegateIsPlain shows.
class RecordingDelegate final : public QObject, public ClickableTableViewDelegate
{
public:
    // Logs each reported click in call order, with the table that sent it.
    void didClickRow(ClickableTableView *tableView, int row) override { clicks.append({tableView, row}); }

    QList<std::pair<ClickableTableView *, int>> clicks;
};

// A panel that counts how often it is drawn: a shadow effect draws its widget once for the screen
// and once more for every blur.
class CountingPanel final : public QWidget
{
public:
    using QWidget::QWidget;

    // Tests change this colour to change the panel's picture between repaints.
    QColor fill = Qt::darkCyan;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        // The fill is inset 12 px on every side, leaving a transparent border inside the panel.
        QPainter(this).fillRect(rect().adjusted(12, 12, -12, -12), fill);
    }
};

// A panel with a drop shadow in a window of its own, the shadow's look as the screens have it.
struct ShadowStage
{
    // setGraphicsEffect gives the panel ownership of the effect, so the stage never deletes it.
    explicit ShadowStage(QGraphicsDropShadowEffect *effect)
    {
        window.resize(200, 160);
        panel = new CountingPanel(&window);
        // The panel sits with 30..40 px of window around it, enough for a 16 px blur offset by 4
        // px.
        panel->setGeometry(40, 30, 100, 80);
        effect->setColor(QColor(0, 0, 0, 90));
        effect->setOffset(0, 4);
        effect->setBlurRadius(16);
        panel->setGraphicsEffect(effect);
    }

    QWidget window;
    CountingPanel *panel = nullptr;
};

// A table of five rows, 30 high each, in a window taller than the rows.
struct TableStage
{
    QWidget window;
    QStandardItemModel model{5, 1};
    ClickableTableView *table = new ClickableTableView(&window);

    TableStage()
    {
        for (int row = 0; row < model.rowCount(); ++row)
            model.setItem(row, new QStandardItem(QStringLiteral("Server %1").arg(row)));
        table->setModel(&model);
        table->verticalHeader()->hide();
        table->horizontalHeader()->hide();
        // Five 30 px rows end at y 150 in a 400 px viewport, leaving empty space below the last
        // row for the click-below test.
        table->verticalHeader()->setDefaultSectionSize(30);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setGeometry(0, 0, 300, 400);
        window.resize(300, 400);
        window.show();
    }

    // Returns a point in viewport coordinates, as visualRect gives them, which is where the mouse
    // events are sent.
    QPoint rowCentre(int row) const { return table->visualRect(model.index(row, 0)).center(); }
};

} // namespace

class TestSmallViews final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalBarsLitByLevel_data();
    void signalBarsLitByLevel();
    void signalBarsLayout();
    void signalGoodThenNone();

    void editingShortcuts();
    void nonMatchingModifiersAreNotShortcuts_data();
    void nonMatchingModifiersAreNotShortcuts();
    void shortcutsWinOverWindowShortcuts();

    void tableReportsPressedRowOnRelease();
    void tableReportsPressedRowWhenReleasedElsewhere();
    void tableClickBelowLastRowReportsNothing();
    void tableWithoutClickableDelegateIsPlain();
    void tableByKeyboard();

    void topCardWithItsShadowBelow_data();
    void topCardWithItsShadowBelow();
    void shadowBlurredOncePerPicture_data();
    void shadowBlurredOncePerPicture();
};

void TestSmallViews::signalBarsLitByLevel_data()
{
    QTest::addColumn<SignalLevelType>("level");
    QTest::addColumn<int>("lit");
    // lit is how many of the four bars should be green: 0 for none up to 4 for excellent.
    QTest::newRow("none") << SignalLevelType::none << 0;
    QTest::newRow("weak") << SignalLevelType::weak << 1;
    QTest::newRow("fair") << SignalLevelType::fair << 2;
    QTest::newRow("good") << SignalLevelType::good << 3;
    QTest::newRow("excellent") << SignalLevelType::excellent << 4;
}

void TestSmallViews::signalBarsLitByLevel()
{
    QFETCH(SignalLevelType, level);
    QFETCH(int, lit);
    SignalView view;
    view.show();
    view.setSignalLevel(level);
    const QColor green = NamedColors::color(u"SignalLevelGreen");
    const QColor light = NamedColors::color(u"SignalLevelLightGreen");
    // If the two colours were equal, the per-bar checks would pass whatever the level.
    QVERIFY(green != light);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(view.bars().at(k)->color(), k < lit ? green : light);

    // What is drawn, not only what is stored: sample the middle of each bar.
    view.resize(18, 18);
    const QImage picture = view.grab().toImage();
    for (int k = 0; k < 4; ++k) {
        const QColor drawn = picture.pixelColor(QPoint(k * 5 + 1, 15) * picture.devicePixelRatio());
        QCOMPARE(drawn.rgb(), (k < lit ? green : light).rgb());
    }
}

void TestSmallViews::signalBarsLayout()
{
    SignalView view;
    view.show();
    QCOMPARE(view.size(), QSize(18, 18));
    QCOMPARE(view.weakLevelView()->geometry(), QRect(0, 12, 3, 6));
    QCOMPARE(view.fairLevelView()->geometry(), QRect(5, 8, 3, 10));
    QCOMPARE(view.goodLevelView()->geometry(), QRect(10, 4, 3, 14));
    QCOMPARE(view.excellentLevelView()->geometry(), QRect(15, 0, 3, 18));
    // 1.5 is half of each bar's 3 px width.
    QCOMPARE(view.weakLevelView()->cornerRadius(), 1.5);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QCOMPARE(iface->role(), QAccessible::Indicator);
    view.setSignalLevel(SignalLevelType::fair);
    // The accessible name counts lit bars out of four: fair lights 2.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("2/4"));
}

void TestSmallViews::signalGoodThenNone()
{
    SignalView view;
    view.setSignalLevel(SignalLevelType::good);
    // Good lights the first three bars only. The drop to none must then clear every bar, not only
    // the ones above the new level.
    QCOMPARE(view.excellentLevelView()->color(), NamedColors::color(u"SignalLevelLightGreen"));
    QCOMPARE(view.goodLevelView()->color(), NamedColors::color(u"SignalLevelGreen"));
    view.setSignalLevel(SignalLevelType::none);
    for (FillView *bar : view.bars())
        QCOMPARE(bar->color(), NamedColors::color(u"SignalLevelLightGreen"));
}

void TestSmallViews::editingShortcuts()
{
    QWidget window;
    auto *field = new EditableTextField(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is preset to a different text, so the copy below is proven to change it.
    clipboard->setText(QStringLiteral("before"));

    QTest::keyClicks(field, QStringLiteral("ABC123"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(field->selectedText(), QStringLiteral("ABC123"));

    // Copy must leave the field's text unchanged.
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("ABC123"));
    QCOMPARE(field->text(), QStringLiteral("ABC123"));

    // Cut empties the field and keeps the clipboard text that copy put there.
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field->text(), QString());
    QCOMPARE(clipboard->text(), QStringLiteral("ABC123"));

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("ABC123"));
    // Ctrl+Shift+Z redoes the cut that Ctrl+Z undid.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field->text(), QString());

    clipboard->setText(QStringLiteral("XYZ"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("XYZ"));
}

void TestSmallViews::nonMatchingModifiersAreNotShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Alt+C") << int(Qt::Key_C)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Meta+C") << int(Qt::Key_C)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::MetaModifier);
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestSmallViews::nonMatchingModifiersAreNotShortcuts()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // No edit action must be derived from these combinations.
    QVERIFY(!EditableTextField::editActionFor(event));

    QWidget window;
    auto *field = new EditableTextField(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    field->setText(QStringLiteral("secret-code"));
    // "secret" stays selected, so any copy, cut or typed replacement would show up in the checks
    // below.
    field->setSelection(0, 6);
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

    // With Ctrl held, a keyboard sends the letter's control character as text.
    const QString text(QChar(key - Qt::Key_A + 1));
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key(key), text, modifiers);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QCOMPARE(field->text(), QStringLiteral("secret-code"));
    QCOMPARE(field->selectedText(), QStringLiteral("secret"));
}

void TestSmallViews::shortcutsWinOverWindowShortcuts()
{
    QWidget window;
    // A window-level Ctrl+A action competes with the field; the spy counts how often it fires.
    QAction selectEverything(QStringLiteral("Select everything"));
    selectEverything.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    window.addAction(&selectEverything);
    QSignalSpy stolen(&selectEverything, &QAction::triggered);
    auto *field = new EditableTextField(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    field->setText(QStringLiteral("12345"));
    // Deselecting first makes the Ctrl+A result observable.
    field->deselect();

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);

    QCOMPARE(stolen.count(), 0);
    QCOMPARE(field->selectedText(), QStringLiteral("12345"));
}

void TestSmallViews::tableReportsPressedRowOnRelease()
{
    TableStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    RecordingDelegate delegate;
    stage.table->setDelegate(&delegate);

    // The press alone must not be reported; the report comes on release.
    QTest::mousePress(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(2));
    QVERIFY(delegate.clicks.isEmpty());
    QTest::mouseRelease(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(2));

    QCOMPARE(delegate.clicks.size(), 1);
    QCOMPARE(delegate.clicks.first().first, stage.table);
    QCOMPARE(delegate.clicks.first().second, 2);
    // The table handled the press as a plain table would.
    QCOMPARE(stage.table->currentIndex().row(), 2);
}

void TestSmallViews::tableReportsPressedRowWhenReleasedElsewhere()
{
    TableStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    RecordingDelegate delegate;
    stage.table->setDelegate(&delegate);

    QTest::mousePress(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(2));
    // The release over row 0 still reports row 2, the row where the press happened.
    QTest::mouseRelease(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(0));

    QCOMPARE(delegate.clicks.size(), 1);
    QCOMPARE(delegate.clicks.first().second, 2);

    // Other buttons are not clicks.
    QTest::mouseClick(stage.table->viewport(), Qt::RightButton, {}, stage.rowCentre(1));
    QCOMPARE(delegate.clicks.size(), 1);
}

void TestSmallViews::tableClickBelowLastRowReportsNothing()
{
    TableStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    RecordingDelegate delegate;
    stage.table->setDelegate(&delegate);
    // Row 4's centre is near y 134, so this point is near y 194, below the last row's bottom at
    // 150, where indexAt finds nothing.
    const QPoint below(50, stage.rowCentre(4).y() + 60);
    QVERIFY(!stage.table->indexAt(below).isValid());

    QTest::mouseClick(stage.table->viewport(), Qt::LeftButton, {}, below);

    QVERIFY(delegate.clicks.isEmpty());
}

void TestSmallViews::tableWithoutClickableDelegateIsPlain()
{
    TableStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    // A QObject without ClickableTableViewDelegate: clicks must still select and set the current
    // row as in a plain table.
    QObject plainDelegate;
    stage.table->setDelegate(&plainDelegate);

    QTest::mouseClick(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(3));
    QCOMPARE(stage.table->currentIndex().row(), 3);
    QVERIFY(stage.table->selectionModel()->isRowSelected(3, {}));

    // A delegate that is gone is forgotten, not called.
    {
        RecordingDelegate shortLived;
        stage.table->setDelegate(&shortLived);
    }
    QTest::mouseClick(stage.table->viewport(), Qt::LeftButton, {}, stage.rowCentre(1));
    QCOMPARE(stage.table->currentIndex().row(), 1);
}

void TestSmallViews::tableByKeyboard()
{
    TableStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    RecordingDelegate delegate;
    stage.table->setDelegate(&delegate);
    stage.table->setFocus();
    stage.table->setCurrentIndex(stage.model.index(0, 0));

    // Down moves the current row to 1; Return and Space then each report row 1, giving two clicks.
    QTest::keyClick(stage.table, Qt::Key_Down);
    QTest::keyClick(stage.table, Qt::Key_Return);
    QTest::keyClick(stage.table, Qt::Key_Space);

    QCOMPARE(delegate.clicks.size(), 2);
    QCOMPARE(delegate.clicks.at(0).second, 1);
    QCOMPARE(delegate.clicks.at(1).second, 1);
}

void TestSmallViews::topCardWithItsShadowBelow_data()
{
    QTest::addColumn<TopCardView::Shadow>("shadow");
    QTest::addColumn<int>("extraHeight");
    QTest::addColumn<bool>("passesClicks");
    // beyondBounds: the widget is as tall as the card and takes clicks. withinBounds: the widget
    // is shadowMargin taller and lets clicks through.
    QTest::newRow("beyond its bounds, holding a header") << TopCardView::Shadow::beyondBounds << 0 << false;
    QTest::newRow("within its bounds, a backdrop")
        << TopCardView::Shadow::withinBounds << TopCardView::shadowMargin << true;
}

void TestSmallViews::topCardWithItsShadowBelow()
{
    QFETCH(TopCardView::Shadow, shadow);
    QFETCH(int, extraHeight);
    QFETCH(bool, passesClicks);
    constexpr int cardHeight = 80;
    const QColor background(0xF2, 0xF4, 0xF8);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.resize(300, 200);
    auto *card = new TopCardView(shadow, &window);
    card->setGeometry(0, 0, 300, cardHeight + extraHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The card is the top 80 px in both modes, whatever the widget's height.
    QCOMPARE(card->cardRect(), QRect(0, 0, 300, cardHeight));
    QCOMPARE(card->testAttribute(Qt::WA_TransparentForMouseEvents), passesClicks);

    const QImage picture = window.grab().toImage();
    const auto at = [&](int x, int y) {
        return picture.pixelColor(QPoint(x, y) * picture.devicePixelRatio());
    };
    QCOMPARE(at(150, 10).rgb(), QColor(Qt::white).rgb());
    QCOMPARE(at(150, cardHeight - 1).rgb(), QColor(Qt::white).rgb());
    // The lower corners are rounded, the upper ones square.
    QCOMPARE(at(0, 0).rgb(), QColor(Qt::white).rgb());
    QVERIFY(at(1, cardHeight - 2) != QColor(Qt::white));
    // A soft shadow falls just below the card and fades out before the shadow's margin.
    QVERIFY2(at(150, cardHeight + 2).lightness() < background.lightness(),
             qPrintable(at(150, cardHeight + 2).name()));
    QCOMPARE(at(150, cardHeight + TopCardView::shadowMargin + 5).rgb(), background.rgb());
}

void TestSmallViews::shadowBlurredOncePerPicture_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<int>("paintsPerRepaint");
    // paintsPerRepaint is the panel's paint count in one repaint after the change. Unchanged or
    // moved gives 1, the screen paint alone. A new fill gives 2: the screen paint plus one paint
    // for the new blur.
    QTest::newRow("painted again as it was") << QPoint() << QColor(Qt::darkCyan) << 1;
    QTest::newRow("moved, as a screen sliding in") << QPoint(7, 3) << QColor(Qt::darkCyan) << 1;
    QTest::newRow("its picture changed") << QPoint() << QColor(Qt::darkRed) << 2;
}

void TestSmallViews::shadowBlurredOncePerPicture()
{
    QFETCH(QPoint, move);
    QFETCH(QColor, fill);
    QFETCH(int, paintsPerRepaint);
    ShadowStage cached(new CachedDropShadowEffect);
    ShadowStage plain(new QGraphicsDropShadowEffect);
    // Both stages get identical changes. The first repaint draws the first picture before the move
    // and the fill change.
    for (ShadowStage *stage : {&cached, &plain}) {
        stage->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage->window));
        stage->window.repaint();
        stage->panel->move(stage->panel->pos() + move);
        stage->panel->fill = fill;
    }

    // The counter is reset before each counted repaint. The second repaint must be 1 in every row,
    // because the picture is now kept.
    cached.panel->paints = 0;
    cached.window.repaint();
    QCOMPARE(cached.panel->paints, paintsPerRepaint);
    cached.panel->paints = 0;
    cached.window.repaint();
    QCOMPARE(cached.panel->paints, 1);
    // Whatever was kept, the window shows what Qt's own shadow shows.
    QCOMPARE(cached.window.grab().toImage(), plain.window.grab().toImage());
}

QTEST_MAIN(TestSmallViews)
#include "tst_smallviews.moc"
