#pragma once

class ClickableTableView;

// Sets a table up as the screens show their lists: one full-width column without headers or grid,
// rows of a fixed height drawn by the rows' own views on a clear background, no selection
// highlight, and a slim vertical scroller that shows when the rows do not fit.
void configureScreenTable(ClickableTableView *table, int rowHeight);
