#include "ClickableTableView.h"

#include "CustomUI/ClickableTableViewDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = std::exchange(m_pressedRow, -1);
    if (row >= 0)
        reportClick(row);
}

void ClickableTableView::keyPressEvent(QKeyEvent *event)
{
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && currentIndex().isValid() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        reportClick(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ClickableTableView::reportClick(int row)
{
    // The delegate may take the table down (a screen that pops itself): nothing after the call.
    if (auto *clickable = dynamic_cast<ClickableTableViewDelegate *>(m_delegate.data()))
        clickable->didClickRow(this, row);
}
