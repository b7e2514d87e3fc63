#pragma once

class ClickableTableView;

// Implemented by the owner of a ClickableTableView that wants to hear which row was clicked.
class NSTableViewClickableDelegate
{
public:
    virtual ~NSTableViewClickableDelegate() = default;

    virtual void didClickRow(ClickableTableView *tableView, int row) = 0;
};
