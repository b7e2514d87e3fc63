/*
 * Turns mouse releases and activation keys into row reports to a delegate, and outlines the
 * current row while focused. A press records the row under the pointer, and the matching left
 * release reports it. Every press clears the record first, so a right press cannot leave a stale
 * row behind.
 */
#include "ClickableTableView.h"

#include "CustomUI/ClickableTableViewDelegate.h"
#include "resources/NamedColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ClickableTableView::ClickableTableView(QWidget *parent)
    : QTableView(parent)
{}

void ClickableTableView::setDelegate(QObject *delegate)
{
    m_delegate = delegate;
}

void ClickableTableView::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton)
        m_pressedRow = indexAt(event->position().toPoint()).row();
    QTableView::mousePressEvent(event);
}

void ClickableTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt handles the release first, so the selection is up to date before the delegate hears of
    // the click.
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing the record means one press reports at most once.
    const int row = std::exchange(m_pressedRow, -1);
    if (row >= 0)
        reportClick(row);
}

void ClickableTableView::keyPressEvent(QKeyEvent *event)
{
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Only the bare key counts, or the key with the keypad flag; with any other modifier the key
    // goes to the table.
    if (activates && currentIndex().isValid() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        reportClick(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ClickableTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!hasFocus() || !currentIndex().isValid())
        return;
    // The rows are clear, so a ring drawn under them shows through; it spans the whole row.
    const QRect row = visualRect(currentIndex()).adjusted(8, 2, -8, -2);
    QColor ring = NamedColors::color(NamedColors::accentName);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    ring.setAlphaF(0.08f);
    painter.setBrush(ring);
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 2));
    // Inset by one pixel so the 2-pixel pen stays inside the row's rectangle.
    painter.drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 8, 8);
}

void ClickableTableView::reportClick(int row)
{
    // The delegate may take the table down (a screen that pops itself): nothing after the call.
    if (auto *clickable = dynamic_cast<ClickableTableViewDelegate *>(m_delegate.data()))
        clickable->didClickRow(this, row);
}
