/*
 * Keeps one window in a guarded pointer and returns it only while it is shown and not minimised.
 */
#include "MainWindowRegistry.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &registeredWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

namespace MainWindowRegistry {

void setWindow(QWidget *window)
{
    registeredWindow() = window;
}

QWidget *mainWindow()
{
    QWidget *window = registeredWindow();
    // A destroyed window reads as null through the guard, so callers get null rather than a
    // dangling pointer.
    if (!window || !window->isVisible() || window->isMinimized())
        return nullptr;
    return window;
}

} // namespace MainWindowRegistry
