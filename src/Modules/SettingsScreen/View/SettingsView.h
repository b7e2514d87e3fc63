#pragma once

#include <QWidget>

class ClickableTableView;
class IconButton;
class QLabel;
class TopCardView;

// The settings screen's view: the top card with the back button and title, and the table of
// settings rows below it.
class SettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    static constexpr int tableTop = 15;

    explicit SettingsView(QWidget *parent = nullptr);

    // The rows' height: their title with its insets above and below.
    static int rowHeight();

    TopCardView *roundetTopView() const { return m_roundetTopView; }
    QLabel *settingsTitleLabel() const { return m_settingsTitleLabel; }
    IconButton *backButton() const { return m_backButton; }
    // The table scrolls itself: it is the scroll view and its document at once.
    ClickableTableView *tableView() const { return m_tableView; }

private:
    TopCardView *const m_roundetTopView;
    QLabel *const m_settingsTitleLabel;
    IconButton *const m_backButton;
    ClickableTableView *const m_tableView;
};
