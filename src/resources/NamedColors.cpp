#include "NamedColors.h"

#include <QStringList>

namespace {

// Calm blue accent, green for a secured connection, red for an unsecured one, on cool neutral greys.
// Every text colour reads at 4.5:1 at least on the white and the light grey it stands on, and so does
// the white text on the two connection colours; each is the lightest shade of its hue that does.
QHash<QString, QColor> applicationPalette()
{
    return {
        {QStringLiteral("BackgroundBlue"), QColor(0x2F, 0x6B, 0xE8)},
        {QStringLiteral("BackgroundLightGreen"), QColor(0x1B, 0x87, 0x55)},
        {QStringLiteral("BackgroundLightRed"), QColor(0xDC, 0x36, 0x48)},
        {QStringLiteral("BackgroundWhite"), QColor(0xF4, 0xF6, 0xFA)},
        {QStringLiteral("Divider"), QColor(0xE3, 0xE7, 0xEE)},
        {QStringLiteral("FontBlack"), QColor(0x1A, 0x20, 0x33)},
        {QStringLiteral("FontBlue"), QColor(0x2D, 0x69, 0xE8)},
        {QStringLiteral("FontGray"), QColor(0x5E, 0x67, 0x7A)},
        {QStringLiteral("FontLightGray"), QColor(0x6B, 0x77, 0x8E)},
        {QStringLiteral("FontMiddleGary"), QColor(0x69, 0x71, 0x82)},
        {QStringLiteral("FontWhite"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("Shadow"), QColor(0x1A, 0x2B, 0x55, 0x24)},
        {QStringLiteral("SignalLevelGreen"), QColor(0x22, 0xB5, 0x6C)},
        {QStringLiteral("SignalLevelLightGreen"), QColor(0xC9, 0xEC, 0xD8)},
    };
}

} // namespace

const NamedColors &NamedColors::shared()
{
    static const NamedColors palette(applicationPalette());
    return palette;
}

QColor NamedColors::color(QStringView name)
{
    return shared().value(name);
}

NamedColors::NamedColors(QHash<QString, QColor> table)
    : m_table(std::move(table))
{}

QColor NamedColors::value(QStringView name) const
{
    const auto found = m_table.constFind(name.toString());
    if (found != m_table.constEnd())
        return found.value();
    if (name == accentName)
        qFatal("Colour '%s' does not exist.", qPrintable(accentName));
    return {};
}

QStringList NamedColors::names() const
{
    return m_table.keys();
}
