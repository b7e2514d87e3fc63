#pragma once

class QWidget;

// The application's main window as the alerts and the progress overlay find it. The main window
// controller registers its window when it is built (a test registers its own). A window that is
// closed, hidden or minimised is not the main window, so nothing is put on it.
namespace MainWindowRegistry {

void setWindow(QWidget *window);

// The registered window while it is shown and not minimised; null otherwise.
QWidget *mainWindow();

} // namespace MainWindowRegistry
