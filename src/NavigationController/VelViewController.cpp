#include "VelViewController.h"

#include "NavigationController/VelNavigationController.h"

VelViewController::VelViewController(QWidget *parent)
    : QWidget(parent)
{}

VelViewController::~VelViewController() = default;

// Out of line: reading the guarded pointer needs the navigation controller's full type.
VelNavigationController *VelViewController::navigationController() const
{
    return m_navigationController;
}
