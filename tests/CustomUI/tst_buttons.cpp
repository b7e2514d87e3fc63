/*
 * Drives VelButton, IconButton, VelRadioButton and SegmentedControl with synthetic mouse, keyboard
 * and accessibility input inside a real, shown window. The tests check triggered signals,
 * highlight opacities, focus, the calls made to the hint overlay and the sliding of the segmented
 * control's pill. init() gives each test function and data row a fresh Stage and installs a
 * RecordingPresenter as the shared HintPresenter. cleanup() removes the presenter before the
 * window goes. Every control is created as a child of the stage window and dies with it.
 */
#include "CustomUI/FillView.h"
#include "CustomUI/HintPresenter.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/SegmentedControl.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelRadioButton.h"
#include "resources/Localization.h"
#include "resources/NamedImages.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records what the controls ask of the overlay, in order.
class RecordingPresenter final : public HintPresenter
{
public:
    // The show: prefix lets shows() count these calls apart from hides, whatever the hint text.
    void showHint(const QString &text) override { calls.append(QStringLiteral("show:") + text); }
    void hide(bool animated) override
    {
        calls.append(animated ? QStringLiteral("hide:animated") : QStringLiteral("hide"));
    }
    int shows() const { return int(calls.filter(QStringLiteral("show:")).size()); }

    // The log of overlay calls, cleared by init() before each test.
    QStringList calls;
};

// A window with room around the control, so the pointer can be released or moved outside it.
struct Stage
{
    QWidget window;
    // A point in window coordinates that lies outside the control under test.
    QPoint outside{5, 5};

    // Must be called after the control is placed, because the mouse positions and size checks
    // depend on its final geometry.
    void show()
    {
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Every test starts with the pointer over the window but outside its control.
        QTest::mouseMove(&window, outside);
    }
};

QAccessibleInterface *accessible(QWidget *widget)
{
    // Null when Qt has no accessible interface for the widget.
    return QAccessible::queryAccessibleInterface(widget);
}

// The title of a control with a label: white at first, then as set; a colour missing from the
// palette leaves the platform's default.
template <typename Control>
void verifyLabelColours()
{
    // Control must offer label(), setTextColor() and textColor().
    Control control;
    // A plain label supplies the platform's default text colour to compare against.
    QLabel plain;
    QCOMPARE(control.label()->palette().color(QPalette::WindowText), QColor(Qt::white));
    control.setTextColor(QColor(10, 20, 30));
    QCOMPARE(control.label()->palette().color(QPalette::WindowText), QColor(10, 20, 30));
    QCOMPARE(control.textColor(), QColor(10, 20, 30));
    // An invalid colour clears the one that was set.
    control.setTextColor(QColor());
    QCOMPARE(control.label()->palette().color(QPalette::WindowText),
             plain.palette().color(QPalette::WindowText));
}

} // namespace

class TestButtons final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void velButtonClick_data();
    void velButtonClick();
    void velButtonDisabledShowsPressButSendsNothing();
    void velButtonHoverOpacities();
    void velButtonKeyboardAndAccessibility();
    void labelColourAndFont();

    void iconButtonTouchArea_data();
    void iconButtonTouchArea();
    void iconButtonClick_data();
    void iconButtonClick();

    void radioButtonNeverFlipsItself();
    void radioButtonHintAfterResting();
    void radioButtonLeavingEarlyCancelsHint();
    void radioButtonWithoutHintStillHidesOverlay();
    void radioButtonAccessibility();

    void segmentTapSlidesPill();
    void tappingSelectedSegmentResendsAndStays();
    void segmentsByKeyboard();
    void segmentResizeKeepsPillUnderSelection();
    void segmentsMirrorRightToLeft();

private:
    // Recreated per test function and per data row, so controls parented to the old window are
    // destroyed with it.
    std::unique_ptr<Stage> m_stage;
    // Lives as long as the test object; only its log is reset per test.
    RecordingPresenter m_presenter;
};

void TestButtons::init()
{
    m_stage = std::make_unique<Stage>();
    m_presenter.calls.clear();
    // Installed before any control exists, so every control in the test reports to this recorder.
    HintPresenter::setShared(&m_presenter);
}

void TestButtons::cleanup()
{
    // Unset while the presenter is still alive and before the controls are destroyed.
    HintPresenter::setShared(nullptr);
    m_stage.reset();
}

void TestButtons::velButtonClick_data()
{
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<int>("actions");
    // A release off the control after a press on it cancels the click.
    QTest::newRow("release inside") << true << 1;
    QTest::newRow("release outside after press inside") << false << 0;
}

void TestButtons::velButtonClick()
{
    QFETCH(bool, releaseInside);
    QFETCH(int, actions);
    auto *button = new VelButton(&m_stage->window);
    button->setGeometry(100, 80, 160, 44);
    m_stage->show();
    QSignalSpy triggered(button, &VelButton::triggered);

    // (80, 22) is the middle of a 160 by 44 button.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(80, 22));
    // The press shows the strongest highlight and takes focus whether or not the release lands
    // inside.
    QCOMPARE(button->opacity(), VelButton::maxHighlightValue);
    QVERIFY(button->hasFocus());
    const QPoint release =
        releaseInside ? QPoint(80, 22) : button->mapFrom(&m_stage->window, m_stage->outside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, release);

    QCOMPARE(triggered.count(), actions);
    // Inside or outside, the release leaves the middle level.
    QCOMPARE(button->opacity(), VelButton::middleHighlightValue);
}

void TestButtons::velButtonDisabledShowsPressButSendsNothing()
{
    auto *button = new VelButton(&m_stage->window);
    button->setGeometry(100, 80, 160, 44);
    m_stage->show();
    // Disabled after showing, so the layout and exposure are those of an enabled button.
    button->setEnabled(false);
    QSignalSpy triggered(button, &VelButton::triggered);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(80, 22));
    QCOMPARE(button->opacity(), VelButton::maxHighlightValue);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(80, 22));

    QCOMPARE(triggered.count(), 0);
    // With no click sent, the press highlight stays at maximum even after the release.
    QCOMPARE(button->opacity(), VelButton::maxHighlightValue);
}

void TestButtons::velButtonHoverOpacities()
{
    auto *button = new VelButton(&m_stage->window);
    button->setGeometry(100, 80, 160, 44);
    m_stage->show();
    // Never entered: drawn at full opacity.
    QCOMPARE(button->opacity(), 1.0);

    // (180, 100) lies inside the button, which spans 100 to 260 across and 80 to 124 down; QTRY
    // waits for the hover events to arrive.
    QTest::mouseMove(&m_stage->window, QPoint(180, 100));
    QTRY_COMPARE(button->opacity(), VelButton::middleHighlightValue);
    QTest::mouseMove(&m_stage->window, m_stage->outside);
    // Leaving drops to the minimum level, not back to the untouched 1.0.
    QTRY_COMPARE(button->opacity(), VelButton::minHighlightValue);
}

void TestButtons::velButtonKeyboardAndAccessibility()
{
    // A focusable widget ahead in tab order, so that a single Tab must land on the VelButton.
    auto *before = new QPushButton(QStringLiteral("before"), &m_stage->window);
    before->setGeometry(0, 0, 60, 30);
    auto *button = new VelButton(&m_stage->window);
    button->setText(QStringLiteral("Log in"));
    button->setGeometry(100, 80, 160, 44);
    m_stage->show();
    QSignalSpy triggered(button, &VelButton::triggered);

    before->setFocus();
    QTest::keyClick(&m_stage->window, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    // Space and Return each trigger once.
    QCOMPARE(triggered.count(), 2);

    QAccessibleInterface *iface = accessible(button);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Log in"));
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The accessible press action triggers like a click, but not while disabled, so the count
    // stays at 3.
    QCOMPARE(triggered.count(), 3);

    button->setEnabled(false);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(triggered.count(), 3);
}

void TestButtons::labelColourAndFont()
{
    verifyLabelColours<VelButton>();
    // A failed QCOMPARE only returns from the helper, so the failure is checked here to stop the
    // test.
    if (QTest::currentTestFailed())
        return;
    verifyLabelColours<VelRadioButton>();
    if (QTest::currentTestFailed())
        return;

    VelButton button;

    // The control's font is the title's font.
    QFont bold = button.font();
    bold.setPixelSize(20);
    bold.setBold(true);
    button.setFont(bold);
    // Setting the control's font also sets its title's font.
    QCOMPARE(button.label()->font(), bold);
    VelRadioButton radio;
    radio.setFont(bold);
    QCOMPARE(radio.label()->font(), bold);
}

void TestButtons::iconButtonTouchArea_data()
{
    QTest::addColumn<QString>("imageName");
    QTest::addColumn<QSize>("size");
    // Pictures smaller than the minimum area get 32 by 32; a larger one keeps its own size.
    QTest::newRow("square picture in the minimum area") << QStringLiteral("BackArrow") << QSize(32, 32);
    QTest::newRow("wide picture in the minimum area") << QStringLiteral("lock_close_icon") << QSize(32, 32);
    QTest::newRow("narrow picture in the minimum area") << QStringLiteral("arrow_left_icon") << QSize(32, 32);
    QTest::newRow("larger picture at its own size") << QStringLiteral("on_icon") << QSize(36, 36);
}

void TestButtons::iconButtonTouchArea()
{
    QFETCH(QString, imageName);
    QFETCH(QSize, size);
    IconButton *button = IconButton::withTouchArea(imageName, &m_stage->window);
    QCOMPARE(button->size(), size);
    // Layouts keep the area: it does not grow with the row it stands in.
    auto *row = new QHBoxLayout(&m_stage->window);
    row->addWidget(button);
    m_stage->show();
    QCOMPARE(button->size(), size);

    // The picture at its own size in the middle of the area, as the screens' headers measure it.
    const QImage drawn = button->grab().toImage();
    QImage expected(drawn.size(), drawn.format());
    expected.setDevicePixelRatio(drawn.devicePixelRatio());
    // The background is taken from the top-left corner, which the centred picture leaves
    // uncovered.
    expected.fill(drawn.pixel(0, 0));
    const QSize natural = NamedImages::size(imageName);
    {
        QPainter painter(&expected);
        // Centred at its natural size: a 24 by 24 picture in a 32 by 32 area would sit at (4, 4).
        painter.drawPixmap(
            QPoint((size.width() - natural.width()) / 2, (size.height() - natural.height()) / 2),
            NamedImages::pixmap(imageName, natural, drawn.devicePixelRatio()));
    }
    // The painter goes out of scope first, so the painting has finished before the comparison.
    QCOMPARE(drawn, expected);
}

void TestButtons::iconButtonClick_data()
{
    QTest::addColumn<bool>("touchArea");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("takesFocus");
    // takesFocus: a button placed by hand takes focus on press while enabled; a touch-area button
    // never does.
    QTest::newRow("placed by hand") << false << true << true << 1 << true;
    QTest::newRow("placed by hand, release outside") << false << true << false << 0 << true;
    QTest::newRow("placed by hand, disabled") << false << false << true << 0 << false;
    // A click leaves the focus where it was, in the text the screen shows beside the button.
    QTest::newRow("touch area") << true << true << true << 1 << false;
    QTest::newRow("touch area, release outside") << true << true << false << 0 << false;
    QTest::newRow("touch area, disabled") << true << false << true << 0 << false;
}

void TestButtons::iconButtonClick()
{
    QFETCH(bool, touchArea);
    QFETCH(bool, enabled);
    QFETCH(bool, releaseInside);
    QFETCH(int, actions);
    QFETCH(bool, takesFocus);
    auto *text = new QPushButton(QStringLiteral("text"), &m_stage->window);
    text->setGeometry(0, 150, 60, 30);
    IconButton *button = touchArea ? IconButton::withTouchArea(QStringLiteral("copy_icon"), &m_stage->window)
                                   : new IconButton(QStringLiteral("copy_icon"), &m_stage->window);
    // Sized to its own hint, so each kind keeps its natural area.
    button->setGeometry(QRect(QPoint(100, 80), button->sizeHint()));
    button->setEnabled(enabled);
    m_stage->show();
    // The focus starts on the text button, so the press shows whether the icon button takes it.
    text->setFocus();
    QSignalSpy triggered(button, &IconButton::triggered);

    const QPoint middle = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, middle);
    QCOMPARE(button->hasFocus(), takesFocus);
    const QPoint release = releaseInside ? middle : button->mapFrom(&m_stage->window, m_stage->outside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, release);
    QCOMPARE(triggered.count(), actions);

    // Either kind is reached with the keyboard and clicked with it while enabled.
    text->setFocus();
    // Tab reaches the icon button only when it is enabled; a Space sent to a disabled button adds
    // nothing.
    QTest::keyClick(&m_stage->window, Qt::Key_Tab);
    QCOMPARE(button->hasFocus(), enabled);
    QTest::keyClick(button, Qt::Key_Space);
    // For example, the row "placed by hand" ends at 2, and a disabled row ends at 0.
    QCOMPARE(triggered.count(), actions + (enabled ? 1 : 0));
}

void TestButtons::radioButtonNeverFlipsItself()
{
    auto *radio = new VelRadioButton(&m_stage->window);
    radio->setText(QStringLiteral("Remember"));
    radio->setGeometry(100, 80, 180, 20);
    m_stage->show();
    QSignalSpy triggered(radio, &VelRadioButton::triggered);
    QCOMPARE(radio->imageView()->imageName(), QStringLiteral("radio_button_unactive"));

    // A click only reports the tap; the selection changes only through setSelected().
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!radio->isSelected());
    QCOMPARE(radio->imageView()->imageName(), QStringLiteral("radio_button_unactive"));

    radio->setSelected(true);
    QCOMPARE(radio->imageView()->imageName(), QStringLiteral("radio_button_active"));

    QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(10, 10));
    // A press inside and a release at the window's outside point send no second trigger.
    QTest::mouseRelease(radio, Qt::LeftButton, {}, radio->mapFrom(&m_stage->window, m_stage->outside));
    QCOMPARE(triggered.count(), 1);
}

void TestButtons::radioButtonHintAfterResting()
{
    auto *radio = new VelRadioButton(&m_stage->window);
    radio->setHint(QStringLiteral("Keeps the code"));
    radio->setGeometry(100, 80, 180, 20);
    m_stage->show();

    QElapsedTimer resting;
    // Started before the move, so the elapsed time includes the whole resting delay.
    resting.start();
    QTest::mouseMove(&m_stage->window, QPoint(150, 90));
    // The hint first waits, pending, for the pointer to rest.
    QTRY_VERIFY(radio->isHintPending());
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.shows(), 1, 5000);
    // At least 950 ms shows that the hint came after the resting delay, not at once.
    QVERIFY2(resting.elapsed() >= 950, qPrintable(QString::number(resting.elapsed())));
    QCOMPARE(m_presenter.calls.last(), QStringLiteral("show:Keeps the code"));

    // Leaving after it appeared fades it out.
    QTest::mouseMove(&m_stage->window, m_stage->outside);
    QTRY_COMPARE(m_presenter.calls.last(), QStringLiteral("hide:animated"));
}

void TestButtons::radioButtonLeavingEarlyCancelsHint()
{
    auto *radio = new VelRadioButton(&m_stage->window);
    radio->setHint(QStringLiteral("Keeps the code"));
    radio->setGeometry(100, 80, 180, 20);
    m_stage->show();

    QTest::mouseMove(&m_stage->window, QPoint(150, 90));
    QTRY_VERIFY(radio->isHintPending());
    QTest::mouseMove(&m_stage->window, m_stage->outside);
    // Leaving before the delay ends cancels the pending hint, so nothing is shown.
    QTRY_VERIFY(!radio->isHintPending());
    QCOMPARE(m_presenter.shows(), 0);

    // Rest again: only this second stay shows a hint. A first task still pending would have shown
    // one before it.
    QTest::mouseMove(&m_stage->window, QPoint(150, 90));
    QTRY_VERIFY(radio->isHintPending());
    QTRY_VERIFY_WITH_TIMEOUT(!radio->isHintPending(), 5000);
    QCOMPARE(m_presenter.shows(), 1);
}

void TestButtons::radioButtonWithoutHintStillHidesOverlay()
{
    auto *radio = new VelRadioButton(&m_stage->window);
    radio->setGeometry(100, 80, 180, 20);
    m_stage->show();

    QTest::mouseMove(&m_stage->window, QPoint(150, 90));
    // QTRY waits until the move has reached the control.
    QTRY_VERIFY(radio->underMouse());
    // No hint is set, so resting starts nothing.
    QVERIFY(!radio->isHintPending());
    QTest::mouseMove(&m_stage->window, m_stage->outside);
    // Leaving still asks the overlay to hide, with animation, and that is the only call in the
    // log.
    QTRY_COMPARE(m_presenter.calls, QStringList{QStringLiteral("hide:animated")});
}

void TestButtons::radioButtonAccessibility()
{
    auto *radio = new VelRadioButton(&m_stage->window);
    radio->setText(QStringLiteral("Remember"));
    radio->setHint(QStringLiteral("Keeps the code"));
    radio->setGeometry(100, 80, 180, 20);
    m_stage->show();
    QSignalSpy triggered(radio, &VelRadioButton::triggered);

    QAccessibleInterface *iface = accessible(radio);
    // The radio button is exposed as a checkable check box, with its hint as the description.
    QCOMPARE(iface->role(), QAccessible::CheckBox);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Remember"));
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Keeps the code"));
    QVERIFY(iface->state().checkable);
    QVERIFY(!iface->state().checked);
    radio->setSelected(true);
    QVERIFY(iface->state().checked);

    radio->setFocus(Qt::TabFocusReason);
    // Space on the focused radio button triggers once.
    QTest::keyClick(radio, Qt::Key_Space);
    QCOMPARE(triggered.count(), 1);
}

void TestButtons::segmentTapSlidesPill()
{
    auto *control =
        new SegmentedControl({QStringLiteral("Free"), QStringLiteral("Favourite")}, &m_stage->window);
    control->setGeometry(50, 80, 300, 30);
    m_stage->show();
    QSignalSpy triggered(control, &SegmentedControl::triggered);
    QCOMPARE(control->selectedLabel()->text(), localized(QStringLiteral("text_free")));
    QCOMPARE(control->pillOffset(), 0.0);
    // The pill starts over segment 0: half of the 300-pixel width, 150 by 30.
    QCOMPARE(control->selectView()->geometry(), QRect(0, 0, 150, 30));

    QPushButton *second = control->segments().at(1);
    QTest::mouseClick(second, Qt::LeftButton);

    QCOMPARE(triggered.count(), 1);
    QCOMPARE(control->selectedIndex(), 1);
    QCOMPARE(control->selectedLabel()->text(), QStringLiteral("Favourite"));
    // Read right after the click, while the pill is still moving.
    QVERIFY(control->pillOffset() < 150.0); // it slides, it does not jump
    QElapsedTimer sliding;
    sliding.start();
    QTRY_COMPARE(control->pillOffset(), 150.0);
    // The slide takes at least 250 ms.
    QVERIFY2(sliding.elapsed() >= 250, qPrintable(QString::number(sliding.elapsed())));
    // At rest, the pill lies over segment 1, from x 150.
    QCOMPARE(control->selectView()->geometry(), QRect(150, 0, 150, 30));
}

void TestButtons::tappingSelectedSegmentResendsAndStays()
{
    auto *control =
        new SegmentedControl({QStringLiteral("Free"), QStringLiteral("Favourite")}, &m_stage->window);
    control->setGeometry(50, 80, 300, 30);
    m_stage->show();
    QSignalSpy triggered(control, &SegmentedControl::triggered);
    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    QTRY_COMPARE(control->pillOffset(), 150.0);

    // The pill lies over the selected segment; the press still reaches the segment.
    QTest::mouseClick(m_stage->window.windowHandle(), Qt::LeftButton, {},
                      control->mapTo(&m_stage->window, QPoint(225, 15)));

    QCOMPARE(triggered.count(), 2);
    QCOMPARE(control->selectedIndex(), 1);
    // Tapping the selected segment emits again but leaves the pill where it is.
    QCOMPARE(control->pillOffset(), 150.0);
    QVERIFY(control->segments().at(1)->isChecked());
}

void TestButtons::segmentsByKeyboard()
{
    auto *control =
        new SegmentedControl({QStringLiteral("Free"), QStringLiteral("Favourite")}, &m_stage->window);
    control->setGeometry(50, 80, 300, 30);
    m_stage->show();
    QSignalSpy triggered(control, &SegmentedControl::triggered);

    // The selected segment lies under the pill: the pill shows its focus.
    control->segments().at(0)->setFocus(Qt::TabFocusReason);
    // A valid inner ring means the pill draws the focus ring for the selected segment beneath it.
    QVERIFY(control->selectView()->innerRing().isValid());
    QTest::keyClick(&m_stage->window, Qt::Key_Tab);
    QVERIFY(control->segments().at(1)->hasFocus());
    // The focus is now on unselected segment 1, so the pill shows no ring.
    QVERIFY(!control->selectView()->innerRing().isValid());
    QTest::keyClick(control->segments().at(1), Qt::Key_Return);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(control->selectedIndex(), 1);
    // Return selects segment 1, so the pill lies under the focused segment again and shows the
    // ring.
    QVERIFY(control->selectView()->innerRing().isValid());
    QTest::keyClick(control->segments().at(1), Qt::Key_Space);
    QCOMPARE(triggered.count(), 2);

    QAccessibleInterface *iface = accessible(control);
    QCOMPARE(iface->role(), QAccessible::PageTabList);
    // The list's accessible name is the selected segment's label.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Favourite"));
    QAccessibleInterface *segment = accessible(control->segments().at(1));
    QCOMPARE(segment->text(QAccessible::Name), QStringLiteral("Favourite"));
    QVERIFY(segment->state().checked);
    QVERIFY(!accessible(control->segments().at(0))->state().checked);
}

// Right to left, the first segment is the rightmost one, and the pill lies under the selected one.
void TestButtons::segmentsMirrorRightToLeft()
{
    // Set before the control is created, so the control inherits right-to-left.
    m_stage->window.setLayoutDirection(Qt::RightToLeft);
    auto *control =
        new SegmentedControl({QStringLiteral("Free"), QStringLiteral("Favourite")}, &m_stage->window);
    control->setGeometry(50, 80, 300, 30);
    m_stage->show();
    // Segment 0 is the right half, from x 150.
    QCOMPARE(control->segments().at(0)->geometry().left(), 150);
    QCOMPARE(control->selectView()->geometry(), QRect(150, 0, 150, 30));

    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    QTRY_COMPARE(control->pillOffset(), 150.0);
    // pillOffset counts from the leading edge, so an offset of 150 puts the pill at x 0 when
    // mirrored.
    QCOMPARE(control->selectView()->geometry(), QRect(0, 0, 150, 30));
}

void TestButtons::segmentResizeKeepsPillUnderSelection()
{
    auto *control = new SegmentedControl({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                         &m_stage->window);
    control->setGeometry(0, 80, 300, 30);
    m_stage->show();
    QTest::mouseClick(control->segments().at(2), Qt::LeftButton);
    // Three segments, 100 pixels each, so segment 2 starts at 200.
    QTRY_COMPARE(control->pillOffset(), 200.0);

    control->resize(360, 30);
    // Widening to 360 makes each segment 120 wide; the pill moves at once to 2 × 120 = 240, with
    // no slide.
    QCOMPARE(control->pillOffset(), 240.0);
    QCOMPARE(control->selectView()->geometry(), QRect(240, 0, 120, 30));
}

// Creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
