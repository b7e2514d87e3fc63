#pragma once

#include "CustomUI/ClickableTableViewDelegate.h"
#include "Modules/SettingsScreen/SettingsModel.h"
#include "NavigationController/VelViewController.h"

#include <QList>

class QStandardItemModel;
class SettingsView;

// The settings screen: the connection type (always "IPsec"), whether traffic is blocked while the
// VPN is off, and the row that opens the connection log. While the logs screen slides in the table
// takes no clicks, so one click opens one screen.
class SettingsViewController final : public VelViewController, public ClickableTableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsViewController)

public:
    explicit SettingsViewController(QWidget *parent = nullptr);
    ~SettingsViewController() override;

    SettingsView *mainView() const { return m_mainView; }
    const QList<SettingsModel> &model() const { return m_model; }

    void didBackButtonTapped();

    int numberOfRows() const { return static_cast<int>(m_model.size()); }
    // A new row view for the row.
    QWidget *viewForRow(int row) const;

    // ClickableTableViewDelegate
    void didClickRow(ClickableTableView *tableView, int row) override;

private:
    QString accessibleRowText(int row) const;
    // A row whose title wraps in the column's width (some languages) grows to show it whole.
    void fitRowsToWidth(int width);
    // Stores the choice and tells the tunnel's owner.
    static void setBlockTrafficWhenOff(bool block);

    SettingsView *const m_mainView;
    const QList<SettingsModel> m_model{SettingsModel::connectionType, SettingsModel::blockTrafficWhenOff,
                                       SettingsModel::connectionLog};
    QStandardItemModel *const m_tableModel;
};
