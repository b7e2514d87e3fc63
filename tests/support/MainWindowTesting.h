#pragma once

#include "WindowController/MainWindowRegistry.h"

#include <QList>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// Main window helpers of the interface's tests (header only: the support library itself has no
// widgets, the tests that include this link ulvex_ui).
namespace MainWindowTesting {

// The ways the main window can be gone, as the rows of a "loss" column.
inline void addMainWindowLossRows()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("none registered") << QStringLiteral("unregistered");
    QTest::newRow("window closed") << QStringLiteral("closed");
    QTest::newRow("window minimised") << QStringLiteral("minimised");
}

// Takes the registered window away in the way the current row's "loss" names, until the registry
// has no main window.
inline void loseMainWindow(QWidget *window)
{
    QFETCH(QString, loss);
    if (loss == QLatin1StringView("unregistered"))
        MainWindowRegistry::setWindow(nullptr);
    else if (loss == QLatin1StringView("closed"))
        window->close();
    else
        window->showMinimized();
    QTRY_VERIFY(!MainWindowRegistry::mainWindow());
}

// The alerts showing over the window.
inline QList<QMessageBox *> visibleAlerts(const QWidget *window)
{
    QList<QMessageBox *> alerts;
    for (QMessageBox *alert : window->findChildren<QMessageBox *>()) {
        if (alert->isVisible())
            alerts.append(alert);
    }
    return alerts;
}

} // namespace MainWindowTesting
