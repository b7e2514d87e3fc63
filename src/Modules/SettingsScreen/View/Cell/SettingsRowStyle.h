#pragma once

#include <QColor>
#include <QString>

class FillView;
class QBoxLayout;
class QLabel;
class QWidget;

// What the settings rows share: their insets, the title and value styles and the divider.
namespace SettingsRowStyle {

inline constexpr int leftInset = 20;
inline constexpr int verticalInset = 22;
inline constexpr int dividerInset = 20;

// A label that only shows text, in the named font and colour.
void styleLabel(QLabel *label, const QString &fontName, int size, const QColor &color);
// The row's outer layout (insets around a horizontal row of content) and its bottom divider.
QBoxLayout *makeRowLayout(QWidget *row, FillView *divider, int rightInset);

} // namespace SettingsRowStyle
