/*
 * Holds the helpers that the settings cells call from their constructors. One styles a read-only
 * label. The other gives a row its margins and bottom divider, and returns the inner horizontal
 * layout for the caller to fill.
 */
#include "Modules/SettingsScreen/View/Cell/SettingsRowStyle.h"

#include "CustomUI/FillView.h"
#include "resources/FontBook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace SettingsRowStyle {

void styleLabel(QLabel *label, const QString &fontName, int size, const QColor &color)
{
    // Plain text, so no character in a translation is read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(FontBook::shared().font(fontName, size));
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, color);
    label->setPalette(labelPalette);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

QBoxLayout *makeRowLayout(QWidget *row, FillView *divider, int rightInset)
{
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *content = new QHBoxLayout;
    // The bottom margin is one pixel less because the divider adds that pixel. The total, 22 +
    // content + 21 + 1, equals the 2 × 22 + title height from SettingsView::rowHeight.
    content->setContentsMargins(leftInset, verticalInset, rightInset, verticalInset - 1);
    content->setSpacing(0);
    // Stretch 1 gives any extra row height to the content, so the divider stays at the bottom.
    outer->addLayout(content, 1);
    divider->setFixedHeight(1);
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(dividerInset, 0, dividerInset, 0);
    dividerRow->addWidget(divider);
    outer->addLayout(dividerRow);
    return content;
}

} // namespace SettingsRowStyle
