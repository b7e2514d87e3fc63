#pragma once

#include <QRect>

class QWidget;

// Places a child widget by hand as a left-to-right layout has it; in a right-to-left interface the
// rectangle is mirrored in the parent, as Qt's layouts do by themselves. The views laid out in code
// place every element through this.
void setDirectionalGeometry(QWidget *widget, const QRect &leftToRight);
void setDirectionalGeometry(QWidget *widget, int x, int y, int width, int height);
