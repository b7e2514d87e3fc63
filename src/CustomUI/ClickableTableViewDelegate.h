#pragma once

class ClickableTableView;

// Implemented by the owner of a ClickableTableView that wants to hear which row was clicked.
class ClickableTableViewDelegate
{
public:
    virtual ~ClickableTableViewDelegate() = default;

    virtual void didClickRow(ClickableTableView *tableView, int row) = 0;
};
