/*
 * Builds a row of checkable flat push buttons, one per title, and gives each the same share of the
 * width. A white bordered FillView "pill" is raised above them and carries a label with the
 * selected title. A click goes to didSegmentTapped, which updates the index, the checked states
 * and the label, emits triggered() and then animates the pillOffset property; each frame goes
 * through setPillOffset into layOutPill. resizeEvent keeps the offset at the selected index times
 * the segment width. An event filter on every button keeps the pill's inner ring in step with
 * keyboard focus.
 */
#include "SegmentedControl.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/FillView.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// The focus frame uses the accent colour at 55% alpha, written as #AARRGGBB so the alpha survives
// into the style sheet; otherwise the buttons stay borderless and clear, and only paintEvent and
// the pill draw.
QString segmentStyle()
{
    QColor focus = NamedColors::color(NamedColors::accentName);
    focus.setAlphaF(0.55f);
    return QStringLiteral("QPushButton { border: none; background: transparent; padding: 0 4px; }"
                          "QPushButton:focus { border: 2px solid %1; border-radius: 10px; }")
        .arg(focus.name(QColor::HexArgb));
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_stackView(new QHBoxLayout(this))
    , m_selectView(new FillView(Qt::white, this))
    , m_selectedLabel(new QLabel(localized(QStringLiteral("text_free")), m_selectView))
    , m_slide(new QPropertyAnimation(this, "pillOffset", this))
{
    installAccessibilityFactory();
    m_stackView->setContentsMargins(0, 0, 0, 0);
    m_stackView->setSpacing(0);
    const QString style = segmentStyle();
    for (const QString &title : titles) {
        auto *segment = new QPushButton(title, this);
        segment->setFlat(true);
        segment->setCheckable(true);
        segment->setAutoDefault(true);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setStyleSheet(style);
        // The Ignored horizontal policy together with stretch 1 gives every button an equal share
        // whatever its title's length, which segmentWidth relies on when it divides width() by the
        // count.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        connect(segment, &QPushButton::clicked, this, &SegmentedControl::didSegmentTapped);
        // Focus changes on each button reach eventFilter below.
        segment->installEventFilter(this);
        m_stackView->addWidget(segment, 1, Qt::AlignVCenter);
        m_segments.append(segment);
    }
    // An empty title list checks nothing; m_selectedIndex stays 0 and segmentWidth returns 0.
    if (!m_segments.isEmpty())
        m_segments.first()->setChecked(true);

    // The pill lies above the segments but lets presses through to the segment under it.
    m_selectView->setBorder(NamedColors::color(NamedColors::accentName), 2);
    m_selectView->setCornerRadius(cornerRadius);
    // The pill is raised after every button exists, so it stacks over all of them.
    m_selectView->raise();
    m_selectedLabel->setTextFormat(Qt::PlainText);
    m_selectedLabel->setAlignment(Qt::AlignCenter);
    m_selectedLabel->setFont(FontBook::shared().font(QStringLiteral("Lato-Semibold"), 12));
    QPalette labelPalette = m_selectedLabel->palette();
    // An invalid named colour leaves the palette's own text colour.
    if (const QColor blue = NamedColors::color(u"FontBlue"); blue.isValid())
        labelPalette.setColor(QPalette::WindowText, blue);
    m_selectedLabel->setPalette(labelPalette);

    // The animation targets the pillOffset property, so each frame calls setPillOffset.
    m_slide->setDuration(int(slideDuration.count()));
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
}

void SegmentedControl::didSegmentTapped()
{
    // sender() is the clicked button; an index below zero means the call came from something else,
    // and nothing changes.
    const int index = m_segments.indexOf(qobject_cast<QPushButton *>(sender()));
    if (index < 0)
        return;
    m_selectedIndex = index;
    // Each button is set explicitly, so tapping the selected one again, which would toggle a
    // checkable button off, leaves it checked.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == index);
    m_selectedLabel->setText(m_segments.at(index)->text());
    showSelectedFocus();

    // A slot on triggered() may delete this control; the QPointer becomes null then, and the slide
    // below is skipped so no member of a destroyed object is touched.
    const QPointer<SegmentedControl> alive(this);
    Q_EMIT triggered();
    if (!alive)
        return;

    // Stopping first lets a new tap start from wherever the pill is mid-slide. With width 300 and
    // three segments, tapping the third animates from the current offset to 2 * 100 = 200.
    m_slide->stop();
    m_slide->setStartValue(m_pillOffset);
    m_slide->setEndValue(index * segmentWidth());
    m_slide->start();
}

// The selected segment lies under the pill, which hides the segment's own focus frame: the pill shows
// the focus instead, with a ring inside its border.
bool SegmentedControl::eventFilter(QObject *watched, QEvent *event)
{
    // Both gaining and losing focus re-evaluate the ring, so it goes away when focus leaves the
    // selected segment.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        showSelectedFocus();
    return QWidget::eventFilter(watched, event);
}

void SegmentedControl::showSelectedFocus()
{
    // value() gives nullptr for an index out of range, as with no segments, and then no ring is
    // asked for.
    const QPushButton *selected = m_segments.value(m_selectedIndex);
    const bool focused = selected != nullptr && selected->hasFocus();
    m_selectView->setInnerRing(focused ? NamedColors::color(NamedColors::accentName) : QColor());
}

void SegmentedControl::setPillOffset(qreal offset)
{
    m_pillOffset = offset;
    layOutPill();
}

qreal SegmentedControl::segmentWidth() const
{
    // With no segments this returns 0 rather than dividing by zero.
    return m_segments.isEmpty() ? 0 : qreal(width()) / m_segments.size();
}

void SegmentedControl::layOutPill()
{
    // The width is rounded to whole pixels: width 301 with two segments gives 150.5, so the pill
    // is 151 wide.
    const int pillWidth = qRound(segmentWidth());
    // The segments lie as the layout direction has them, the first one at the leading edge.
    setDirectionalGeometry(m_selectView, qRound(m_pillOffset), 0, pillWidth, height());
    // The label's geometry is relative to the pill, its parent, so it always covers the pill from
    // 0,0.
    m_selectedLabel->setGeometry(0, 0, pillWidth, height());
}

QString SegmentedControl::accessibleText() const
{
    return m_segments.isEmpty() ? QString() : m_segments.at(m_selectedIndex)->text();
}

QSize SegmentedControl::sizeHint() const
{
    int widest = 0;
    for (const QPushButton *segment : m_segments)
        widest = std::max(widest, segment->sizeHint().width());
    // Each segment gets the widest title's width plus 24, times the count (at least one), by a
    // fixed height of 30. Three titles at most 60 wide give 3 * 84 = 252 by 30.
    return {std::max(1, int(m_segments.size())) * (widest + 24), 30};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QColor border = NamedColors::color(u"FontLightGray");
    painter.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    // The half-pixel inset centres the 1-pixel pen on whole pixels so the outline is crisp and not
    // clipped; an invalid border colour means no outline.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize keeps the pill under the selected segment, unless it is on its way there.
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->setEndValue(m_selectedIndex * segmentWidth());
    else
        m_pillOffset = m_selectedIndex * segmentWidth();
    // While the slide runs only its end value moves, so it lands at the new spot without a jump;
    // otherwise the offset is set directly and applied here.
    layOutPill();
}
