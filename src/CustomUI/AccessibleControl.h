#pragma once

#include <QAccessible>
#include <QString>

// What a custom control tells assistive technologies (screen readers) about itself. A widget that
// implements it gets an accessibility interface with that role, the text as its name (unless the
// widget has an accessible name of its own) and, when it can be pressed, the press action.
class AccessibleControl
{
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // The name read out when the widget has no accessible name set.
    virtual QString accessibleText() const { return {}; }
    virtual QString accessibleDetails() const { return {}; }
    virtual void addAccessibleState(QAccessible::State &state) const { Q_UNUSED(state) }
    virtual bool isAccessiblePressable() const { return false; }
    // The press action of assistive tools: the same as a click.
    virtual void accessiblePress() {}

    // Registers the interface factory with Qt's accessibility; called by every implementing widget.
    static void installAccessibilityFactory();
};
