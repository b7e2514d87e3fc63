#pragma once

#include <QPointer>
#include <QWidget>

class VelNavigationController;

// Base of every screen: the screen is its own view and knows the navigation controller that shows
// it, through which it pushes further screens and pops itself.
class VelViewController : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelViewController)

public:
    explicit VelViewController(QWidget *parent = nullptr);
    ~VelViewController() override;

    // Null until the screen is pushed or made root, and again once it has been taken off.
    VelNavigationController *navigationController() const;

private:
    friend class VelNavigationController;

    QPointer<VelNavigationController> m_navigationController;
};
