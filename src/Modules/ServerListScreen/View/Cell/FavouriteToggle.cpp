/*
 * A check box that holds only a checked flag and a title for keyboard and assistive access. A
 * release inside it while enabled sends its action, and setChecked announces each real change.
 */
#include "Modules/ServerListScreen/View/Cell/FavouriteToggle.h"

#include <QAccessible>
#include <QPainter>

FavouriteToggle::FavouriteToggle(QWidget *parent)
    : VelControl(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
}

void FavouriteToggle::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    QAccessible::State changed;
    // Only the checked flag is marked as changed; assistive tools read its new value through
    // addAccessibleState.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void FavouriteToggle::addAccessibleState(QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = m_checked;
}

void FavouriteToggle::released(bool inside)
{
    if (inside && isEnabled())
        sendAction();
}

void FavouriteToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFocusRing(painter, rect(), height() / 2.0);
}
