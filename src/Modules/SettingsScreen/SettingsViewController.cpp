/*
 * Builds the settings screen. The constructor fills a one-column item model with one row per entry
 * of m_model and puts a new cell widget into each row. Clicks come back through the table
 * delegate's didClickRow. The toggle row stores the preference and posts a notification. The log
 * row pushes the logs screen, and the table stays disabled until that slide ends. Row heights
 * follow the column width so wrapped titles stay whole.
 */
#include "Modules/SettingsScreen/SettingsViewController.h"

#include "CustomUI/ClickableTableView.h"
#include "CustomUI/IconButton.h"
#include "Modules/Screens.h"
#include "Modules/SettingsScreen/View/Cell/SettingConnectionTypeCell.h"
#include "Modules/SettingsScreen/View/Cell/SettingToggleCell.h"
#include "Modules/SettingsScreen/View/Cell/SettingsTableViewCell.h"
#include "Modules/SettingsScreen/View/SettingsView.h"
#include "NavigationController/VelNavigationController.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/UserPreferences.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

std::unique_ptr<VelViewController> Screens::makeSettingsScreen()
{
    // The caller owns the new screen until it hands it to a navigation controller.
    return std::make_unique<SettingsViewController>();
}

SettingsViewController::SettingsViewController(QWidget *parent)
    : VelViewController(parent)
    , m_mainView(new SettingsView(this))
    , m_tableModel(new QStandardItemModel(0, 1, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);

    connect(m_mainView->backButton(), &IconButton::triggered, this,
            &SettingsViewController::didBackButtonTapped);

    ClickableTableView *table = m_mainView->tableView();
    // The item model holds only the row count (three here) and each row's screen-reader text; what
    // the user sees are the index widgets.
    m_tableModel->setRowCount(numberOfRows());
    // The model is set before setIndexWidget, because the indexes it is given must belong to the
    // table's model.
    table->setModel(m_tableModel);
    table->setDelegate(this);
    table->setAccessibleName(localized(QStringLiteral("text_settings")));
    for (int row = 0; row < numberOfRows(); ++row) {
        m_tableModel->setData(m_tableModel->index(row, 0), accessibleRowText(row), Qt::AccessibleTextRole);
        // The table takes over each new widget, and every row gets its own.
        table->setIndexWidget(m_tableModel->index(row, 0), viewForRow(row));
    }
    // Only the new width is used; the signal fires whenever the single column is resized, which is
    // when wrapping can change.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int, int, int width) { fitRowsToWidth(width); });
}

void SettingsViewController::fitRowsToWidth(int width)
{
    ClickableTableView *table = m_mainView->tableView();
    for (int row = 0; row < numberOfRows(); ++row) {
        const QWidget *cell = table->indexWidget(m_tableModel->index(row, 0));
        // Cells without height-for-width keep their height. A wrapping cell never goes below the
        // common height: with rows of 68 and a two-line title needing 90 at this width, the row
        // becomes 90.
        if (cell != nullptr && cell->hasHeightForWidth())
            table->setRowHeight(row, std::max(SettingsView::rowHeight(), cell->heightForWidth(width)));
    }
}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::didBackButtonTapped()
{
    // Null while the screen is on no stack; pop ignores the request when this is the only screen.
    if (VelNavigationController *navigation = navigationController())
        navigation->pop();
}

QWidget *SettingsViewController::viewForRow(int row) const
{
    switch (m_model.at(row)) {
    case SettingsModel::connectionType: {
        // Each call builds a new, parentless widget.
        auto *cell = new SettingConnectionTypeCell;
        cell->titleLabel()->setText(localized(QStringLiteral("text_connection_type")));
        // The only connection type the client makes; a protocol name, the same in every language.
        cell->connectionTypeLabel()->setText(QStringLiteral("IPsec"));
        return cell;
    }
    case SettingsModel::blockTrafficWhenOff: {
        auto *cell = new SettingToggleCell;
        const QString title = localized(QStringLiteral("text_block_traffic_when_off"));
        cell->titleLabel()->setText(title);
        cell->toggle()->setAccessibleName(title);
        // Set before the signal is connected, so showing the stored value does not write it back.
        cell->toggle()->setChecked(UserPreferences().blockTrafficWhenOff());
        // With the cell as context object, the connection ends when the cell is destroyed.
        connect(cell->toggle(), &QCheckBox::toggled, cell, &SettingsViewController::setBlockTrafficWhenOff);
        return cell;
    }
    case SettingsModel::connectionLog: {
        auto *cell = new SettingsTableViewCell;
        cell->titleLabel()->setText(localized(QStringLiteral("text_coonnection_log")));
        return cell;
    }
    }
    return nullptr;
}

// What a screen reader says for a row: its title, and its value where it shows one.
QString SettingsViewController::accessibleRowText(int row) const
{
    switch (m_model.at(row)) {
    case SettingsModel::connectionType:
        // Must match the texts that viewForRow puts into the cells.
        return localized(QStringLiteral("text_connection_type")) + QStringLiteral(": IPsec");
    case SettingsModel::blockTrafficWhenOff:
        return localized(QStringLiteral("text_block_traffic_when_off"));
    case SettingsModel::connectionLog:
        return localized(QStringLiteral("text_coonnection_log"));
    }
    return {};
}

void SettingsViewController::setBlockTrafficWhenOff(bool block)
{
    // Stored before the post, so observers that read the preference then see the new value.
    UserPreferences().setBlockTrafficWhenOff(block);
    NotificationCenter::instance().post(QString(NotificationName::blockTrafficWhenOff));
}

void SettingsViewController::didClickRow(ClickableTableView *tableView, int row)
{
    // Flipping the box emits toggled, so a row click stores the choice just as a click on the box
    // does. A widget of any other type leaves the click without effect.
    if (m_model.at(row) == SettingsModel::blockTrafficWhenOff) {
        // The whole row is the switch's target, as its title reads.
        if (auto *cell =
                qobject_cast<SettingToggleCell *>(tableView->indexWidget(m_tableModel->index(row, 0))))
            cell->toggle()->toggle();
        return;
    }
    if (m_model.at(row) != SettingsModel::connectionLog)
        return;
    std::unique_ptr<VelViewController> logsScreen = Screens::makeLogsScreen();
    // Disabled first, so clicks during the slide open no second logs screen.
    tableView->setEnabled(false);
    VelNavigationController *navigation = navigationController();
    if (navigation == nullptr)
        return;
    // The guarded pointer reads null if the table is gone by the time the slide ends.
    navigation->push(std::move(logsScreen), [table = QPointer<ClickableTableView>(tableView)] {
        if (table)
            table->setEnabled(true);
    });
}
