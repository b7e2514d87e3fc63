/*
 * Connects AccessibleControl to Qt's accessibility. A factory, installed once, wraps any widget
 * that implements the interface in a QAccessibleWidget whose role, name, description, state and
 * press action come from the control. A name or description set on the widget itself takes
 * precedence over the control's.
 */
#include "AccessibleControl.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

class ControlAccessibility final : public QAccessibleWidget
{
public:
    ControlAccessibility(QWidget *widget, AccessibleControl *control)
        : QAccessibleWidget(widget, control->accessibleRole())
        , m_control(control)
    {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return m_control->accessibleText();
        if (type == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return m_control->accessibleDetails();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State current = QAccessibleWidget::state();
        // The control adds to Qt's state instead of replacing it.
        m_control->addAccessibleState(current);
        return current;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is listed first, and only while the widget is enabled; doAction checks the same
        // conditions, so a disabled widget ignores a press request.
        if (m_control->isAccessiblePressable() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && m_control->isAccessiblePressable() && widget()->isEnabled())
            m_control->accessiblePress();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    AccessibleControl *const m_control;
};

QAccessibleInterface *controlAccessibility(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // A widget that does not implement the interface gets nullptr, leaving Qt to try its other
    // factories.
    auto *control = dynamic_cast<AccessibleControl *>(widget);
    // Qt's accessibility cache owns the interfaces that factories return.
    return control ? new ControlAccessibility(widget, control) : nullptr;
}

} // namespace

void AccessibleControl::installAccessibilityFactory()
{
    // The static initializer runs once, so the calls from every widget register the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(&controlAccessibility);
        return true;
    }();
    Q_UNUSED(installed)
}
