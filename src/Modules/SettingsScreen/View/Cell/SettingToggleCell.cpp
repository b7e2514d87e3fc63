/*
 * Builds the on/off row. A word-wrapping title fills the width beside a check box at the right,
 * inside the shared insets and above the bottom divider.
 */
#include "Modules/SettingsScreen/View/Cell/SettingToggleCell.h"

#include "CustomUI/FillView.h"
#include "Modules/SettingsScreen/View/Cell/SettingsRowStyle.h"
#include "resources/NamedColors.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

SettingToggleCell::SettingToggleCell(QWidget *parent)
    : QWidget(parent)
    , m_dividerLineView(new FillView(NamedColors::color(u"Divider"), this))
    , m_titleLabel(new QLabel(this))
    , m_toggle(new QCheckBox(this))
{
    SettingsRowStyle::styleLabel(m_titleLabel, QStringLiteral("Lato-Semibold"), 20,
                                 NamedColors::color(u"FontBlack"));
    // The longer titles of some languages take two lines rather than push the box out.
    m_titleLabel->setWordWrap(true);
    QBoxLayout *content = SettingsRowStyle::makeRowLayout(this, m_dividerLineView, toggleRightInset);
    content->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    // That leaves 10 px, half of the 20 px left inset, between the title and the box.
    content->addSpacing(SettingsRowStyle::leftInset / 2);
    // The box keeps its own size; only the title stretches.
    content->addWidget(m_toggle, 0, Qt::AlignVCenter);
}
