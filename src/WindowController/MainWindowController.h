#pragma once

#include <QMainWindow>

// The application's one window, fixed at the size its screens are laid out for.
class MainWindowController final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowController)

public:
    explicit MainWindowController(QWidget *parent = nullptr);
};
