/*
 * Builds the connection-type row. A semibold title takes the free width, and a grey value label
 * sits at its natural width on the right. Both lie above the one-pixel divider from the shared row
 * style.
 */
#include "Modules/SettingsScreen/View/Cell/SettingConnectionTypeCell.h"

#include "CustomUI/FillView.h"
#include "Modules/SettingsScreen/View/Cell/SettingsRowStyle.h"
#include "resources/NamedColors.h"

#include <QBoxLayout>
#include <QLabel>

SettingConnectionTypeCell::SettingConnectionTypeCell(QWidget *parent)
    : QWidget(parent)
    , m_dividerLineView(new FillView(NamedColors::color(u"Divider"), this))
    , m_titleLabel(new QLabel(this))
    , m_connectionTypeLabel(new QLabel(this))
{
    SettingsRowStyle::styleLabel(m_titleLabel, QStringLiteral("Lato-Semibold"), 20,
                                 NamedColors::color(u"FontBlack"));
    SettingsRowStyle::styleLabel(m_connectionTypeLabel, QStringLiteral("Lato-Regular"), 18,
                                 NamedColors::color(u"FontMiddleGary"));
    QBoxLayout *content = SettingsRowStyle::makeRowLayout(this, m_dividerLineView, connectionTypeRightInset);
    // Stretch 1 pushes the value against the 28 px right inset.
    content->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    content->addWidget(m_connectionTypeLabel, 0, Qt::AlignVCenter);
}
