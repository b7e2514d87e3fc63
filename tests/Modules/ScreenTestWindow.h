#pragma once

#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "WindowController/MainWindowRegistry.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// The main window as the screens see it: 387 x 656, a navigation controller with the screen as its
// root, registered for alerts and the progress overlay. Screenshots go to $ULVEX_SCREENSHOT_DIR.
class ScreenTestWindow final
{
public:
    static constexpr QSize size{387, 656};

    explicit ScreenTestWindow(std::unique_ptr<VelViewController> root,
                              VelNavigationController::ScreenFactory loginFactory)
    {
        window.setFixedSize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigation = new VelNavigationController(std::move(root), std::move(loginFactory));
        layout->addWidget(navigation);
        window.show();
        MainWindowRegistry::setWindow(&window);
    }

    ~ScreenTestWindow() { MainWindowRegistry::setWindow(nullptr); }

    bool exposed() { return QTest::qWaitForWindowExposed(&window); }

    VelViewController *top() const { return navigation->stackViewControllers().back(); }

    // Saves the window as it is on screen, when screenshots were asked for.
    void screenshot(const QString &name)
    {
        const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
        if (directory.isEmpty())
            return;
        QDir().mkpath(directory);
        window.grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QWidget window;
    VelNavigationController *navigation = nullptr;
};
