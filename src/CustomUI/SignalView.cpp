/*
 * Creates four FillView bars in the unlit colour and stands them on the bottom edge from the left.
 * setSignalLevel stores the level, recolours each bar against its raw value and announces the name
 * change to assistive tools. The widget ignores the mouse, so presses go to what holds it.
 */
#include "SignalView.h"

#include "CustomUI/FillView.h"
#include "resources/NamedColors.h"

#include <QAccessible>

SignalView::SignalView(QWidget *parent)
    : QWidget(parent)
{
    installAccessibilityFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bars start unlit; they change colour only through setSignalLevel.
    for (FillView *&bar : m_bars) {
        bar = new FillView(NamedColors::color(u"SignalLevelLightGreen"), this);
        bar->setCornerRadius(1.5);
    }
    resize(sizeHint());
    layOutBars();
}

void SignalView::setSignalLevel(SignalLevelType level)
{
    m_signalLevel = level;
    recolour();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString SignalView::accessibleText() const
{
    // The raw level over the bar count: level 2 gives "2/4".
    return QStringLiteral("%1/%2").arg(int(m_signalLevel)).arg(m_bars.size());
}

void SignalView::recolour()
{
    const QColor lit = NamedColors::color(u"SignalLevelGreen");
    const QColor unlit = NamedColors::color(u"SignalLevelLightGreen");
    for (std::size_t k = 0; k < m_bars.size(); ++k)
        m_bars[k]->setColor(int(m_signalLevel) >= int(k) + 1 ? lit : unlit);
}

void SignalView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutBars();
}

void SignalView::layOutBars()
{
    // The weak bar starts at the left edge and the bars stand on the bottom edge.
    for (std::size_t k = 0; k < m_bars.size(); ++k) {
        // x = k * 5, giving 0, 5, 10 and 15, so the last bar ends at 18.
        const int x = int(k) * (barWidth + barSpacing);
        m_bars[k]->setGeometry(x, height() - barHeights[k], barWidth, barHeights[k]);
    }
}
