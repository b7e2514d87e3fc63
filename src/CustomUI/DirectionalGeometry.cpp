/*
 * Places child widgets in right-to-left-aware coordinates by mirroring the rectangle inside the
 * parent.
 */
#include "CustomUI/DirectionalGeometry.h"

#include <QStyle>
#include <QWidget>

void setDirectionalGeometry(QWidget *widget, const QRect &leftToRight)
{
    const QWidget *parent = widget->parentWidget();
    // In right-to-left, a parent 400 wide turns x 10, width 50 into x 340. A widget without a
    // parent is placed as given.
    widget->setGeometry(parent != nullptr
                            ? QStyle::visualRect(parent->layoutDirection(), parent->rect(), leftToRight)
                            : leftToRight);
}

void setDirectionalGeometry(QWidget *widget, int x, int y, int width, int height)
{
    setDirectionalGeometry(widget, QRect(x, y, width, height));
}
