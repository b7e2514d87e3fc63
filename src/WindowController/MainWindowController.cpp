#include "MainWindowController.h"

#include "WindowController/MainWindowRegistry.h"
#include "resources/Localization.h"

#include <QLabel>

MainWindowController::MainWindowController(QWidget *parent)
    : QMainWindow(parent)
{
    setFixedSize(387, 656);
    setWindowTitle(localized(QStringLiteral("app_name")));
    auto *placeholder = new QLabel(localized(QStringLiteral("app_name")), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    MainWindowRegistry::setWindow(this);
}
