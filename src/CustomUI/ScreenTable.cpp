/*
 * Gives a ClickableTableView one fixed look for the screens' lists. Headers, grid, frame,
 * selection and editing are switched off, and every row has the same height. The view and its
 * viewport are clear, so the row views and whatever lies behind the table do all the drawing. A
 * restyled vertical scroller uses the theme's light grey for its handle.
 */
#include "CustomUI/ScreenTable.h"

#include "CustomUI/ClickableTableView.h"
#include "resources/NamedColors.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// Thin rounded scroller in the theme's greys instead of the platform's wide trough.
QString scrollerStyle()
{
    // The %1 receives the handle colour's name; the zero-height add-line and sub-line rules leave
    // no arrow buttons, only the handle on a clear track.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(NamedColors::color(u"FontLightGray").name());
}

} // namespace

void configureScreenTable(ClickableTableView *table, int rowHeight)
{
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // Fixed mode keeps every row at rowHeight, whatever the row views would ask for.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the controls in its rows and beyond; the arrows move within it.
    table->setTabKeyNavigation(false);
    // Scrolling is by pixel, so the single step set below is measured in pixels.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->verticalScrollBar()->setStyleSheet(scrollerStyle());
    // Half a row per arrow or wheel step, by integer division: rowHeight 45 gives 22 pixels.
    table->verticalScrollBar()->setSingleStep(rowHeight / 2);
    table->setAutoFillBackground(false);
    // The view, its viewport and the style sheet all stop painting a background, so nothing hides
    // what lies behind the rows.
    table->viewport()->setAutoFillBackground(false);
    table->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));
}
