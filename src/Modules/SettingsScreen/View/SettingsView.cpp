/*
 * Lays out the settings screen on a white background. The header card holds the back button and
 * the localized title. Below it, after a 15 px gap, the table takes the remaining height.
 * rowHeight gives the table its uniform row height, and the controller also uses it as the floor
 * when wrapped titles make rows taller.
 */
#include "Modules/SettingsScreen/View/SettingsView.h"

#include "CustomUI/ClickableTableView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ScreenTable.h"
#include "CustomUI/TopCardView.h"
#include "Modules/ScreenHeader.h"
#include "Modules/SettingsScreen/View/Cell/SettingsRowStyle.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

SettingsView::SettingsView(QWidget *parent)
    : QWidget(parent)
    , m_roundetTopView(new TopCardView(TopCardView::Shadow::beyondBounds, this))
    , m_settingsTitleLabel(new QLabel(localized(QStringLiteral("text_settings")), m_roundetTopView))
    , m_backButton(IconButton::withTouchArea(QStringLiteral("BackArrow"), m_roundetTopView))
    , m_tableView(new ClickableTableView(this))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, NamedColors::color(u"BackgroundWhite"));
    setPalette(background);

    layOutScreenHeader(m_roundetTopView, m_backButton, m_settingsTitleLabel);
    configureScreenTable(m_tableView, rowHeight());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_roundetTopView);
    layout->addSpacing(tableTop);
    layout->addWidget(m_tableView, 1);
    // The table was created after the card and would otherwise stack over it.
    m_roundetTopView->raise();
}

int SettingsView::rowHeight()
{
    // Uses the same font as the cells' titles: a 24 px line gives 2 × 22 + 24 = 68 px.
    const QFontMetrics title(FontBook::shared().font(QStringLiteral("Lato-Semibold"), 20));
    return 2 * SettingsRowStyle::verticalInset + title.height();
}
