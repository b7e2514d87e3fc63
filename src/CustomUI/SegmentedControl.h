#pragma once

#include "CustomUI/AccessibleControl.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <chrono>

class FillView;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;

// A row of equal segments with a white pill under the selected one. A tap on a segment makes it the
// selected one, shows its title on the pill, sends triggered() (the owner reads selectedIndex(), and
// is told again when the selected segment is tapped once more) and slides the pill to it in 0.3 s.
// Each segment is a push button, reachable with Tab and pressed with Space or Enter.
class SegmentedControl final : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)
    Q_PROPERTY(qreal pillOffset READ pillOffset WRITE setPillOffset)

public:
    static constexpr std::chrono::milliseconds slideDuration{300};
    static constexpr qreal cornerRadius = 10;

    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    const QList<QPushButton *> &segments() const { return m_segments; }

    // The leading edge of the pill, relative to the control's leading edge (the left one, left to right).
    qreal pillOffset() const { return m_pillOffset; }

    FillView *selectView() const { return m_selectView; }
    QLabel *selectedLabel() const { return m_selectedLabel; }

    QSize sizeHint() const override;

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    // The title of the selected segment.
    QString accessibleText() const override;

Q_SIGNALS:
    // The control's action: a segment was tapped.
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void didSegmentTapped();
    void showSelectedFocus();
    void setPillOffset(qreal offset);
    qreal segmentWidth() const;
    void layOutPill();

    QList<QPushButton *> m_segments;
    int m_selectedIndex = 0;
    qreal m_pillOffset = 0;
    QHBoxLayout *const m_stackView;
    FillView *const m_selectView;
    QLabel *const m_selectedLabel;
    QPropertyAnimation *const m_slide;
};
