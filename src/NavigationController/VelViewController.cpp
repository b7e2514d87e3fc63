#include "VelViewController.h"

#include "NavigationController/VelNavigationController.h"

VelViewController::VelViewController(QWidget *parent)
    : QWidget(parent)
{}

VelViewController::~VelViewController() = default;
