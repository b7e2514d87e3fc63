#pragma once

#include <QStringView>

class QFont;
class QLabel;
class QString;
class QWidget;

// A label of the login and main screens: the text in the font and named colour given, centred,
// neither editable nor selectable.
QLabel *makeScreenLabel(const QString &text, const QFont &font, QStringView colorName, QWidget *parent);
