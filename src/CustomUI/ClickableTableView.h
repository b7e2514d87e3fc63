#pragma once

#include <QPointer>
#include <QTableView>

// A table that tells its delegate which row was clicked. The row is the one under the press; it is
// reported once the press has been handled in full, when the button is released (even elsewhere).
// A press below the last row reports nothing. Enter or Space reports the current row, so the table
// works from the keyboard too; while the table has the keyboard focus, the current row is outlined,
// as the rows' own views cover whatever the table draws for it. The delegate is used for clicks only
// when it implements
// ClickableTableViewDelegate; any other delegate leaves a plain table.
class ClickableTableView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickableTableView)

public:
    explicit ClickableTableView(QWidget *parent = nullptr);

    // Not owned; forgotten when destroyed.
    void setDelegate(QObject *delegate);
    QObject *delegate() const { return m_delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reportClick(int row);

    QPointer<QObject> m_delegate;
    int m_pressedRow = -1;
};
