/*
 * Assembles the servers screen from top to bottom: the header card with back button and title, a
 * gap, the two-segment control inset by sideInset on each side, another gap, then the table. The
 * controller reaches each part through the accessors.
 */
#include "Modules/ServerListScreen/View/ServersView.h"

#include "CustomUI/ClickableTableView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ScreenTable.h"
#include "CustomUI/SegmentedControl.h"
#include "CustomUI/TopCardView.h"
#include "Modules/ScreenHeader.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QLabel>
#include <QVBoxLayout>

ServersView::ServersView(QWidget *parent)
    : QWidget(parent)
    , m_roundetTopView(new TopCardView(TopCardView::Shadow::beyondBounds, this))
    , m_titleLabel(new QLabel(localized(QStringLiteral("text_select_server")), m_roundetTopView))
    , m_backButton(IconButton::withTouchArea(QStringLiteral("BackArrow"), m_roundetTopView))
    , m_segmentedControl(new SegmentedControl(
          {localized(QStringLiteral("text_free")), localized(QStringLiteral("text_favorite"))}, this))
    , m_tableView(new ClickableTableView(this))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, NamedColors::color(u"BackgroundWhite"));
    setPalette(background);

    layOutScreenHeader(m_roundetTopView, m_backButton, m_titleLabel);
    m_segmentedControl->setFixedHeight(segmentedControlHeight);
    // Rows take the fixed rowHeight, which the controller also uses to estimate how many rows fit
    // the viewport.
    configureScreenTable(m_tableView, rowHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_roundetTopView);
    layout->addSpacing(segmentedControlTop);
    auto *segmentedRow = new QHBoxLayout;
    segmentedRow->setContentsMargins(sideInset, 0, sideInset, 0);
    segmentedRow->addWidget(m_segmentedControl);
    layout->addLayout(segmentedRow);
    layout->addSpacing(tableTop);
    // Stretch 1 gives the table all the height that the header, the control and the gaps leave.
    layout->addWidget(m_tableView, 1);
    // The card's shadow falls over what is below it.
    m_roundetTopView->raise();
}
