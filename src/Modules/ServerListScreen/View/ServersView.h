#pragma once

#include <QWidget>

class ClickableTableView;
class IconButton;
class QLabel;
class SegmentedControl;
class TopCardView;

// The servers screen's view: the top card with the back button and title, the all/favourites
// tabs, and the table of servers below them.
class ServersView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersView)

public:
    static constexpr int rowHeight = 50;
    static constexpr int sideInset = 20;
    static constexpr int segmentedControlTop = 25;
    static constexpr int segmentedControlHeight = 30;
    static constexpr int tableTop = 15;

    explicit ServersView(QWidget *parent = nullptr);

    TopCardView *roundetTopView() const { return m_roundetTopView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    IconButton *backButton() const { return m_backButton; }
    SegmentedControl *segmentedControl() const { return m_segmentedControl; }
    // The table scrolls itself: it is the scroll view and its document at once.
    ClickableTableView *tableView() const { return m_tableView; }

private:
    TopCardView *const m_roundetTopView;
    QLabel *const m_titleLabel;
    IconButton *const m_backButton;
    SegmentedControl *const m_segmentedControl;
    ClickableTableView *const m_tableView;
};
