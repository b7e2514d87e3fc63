#include "Modules/ScreenLabel.h"

#include "resources/NamedColors.h"

#include <QLabel>

QLabel *makeScreenLabel(const QString &text, const QFont &font, QStringView colorName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Never markup: some labels show what the backend sent (city, country, address).
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NamedColors::color(colorName));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}
