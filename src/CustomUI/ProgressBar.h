#pragma once

#include "CustomUI/AccessibleControl.h"

#include <QColor>
#include <QWidget>

#include <chrono>

class FillView;
class QPropertyAnimation;

// A thin bar that shows a fraction: the filled part, pinned to the left, is the bar's width times
// currentValue. A new value slides the filled part there in 0.2 s; on every later layout it follows
// the bar's width.
class ProgressBar final : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressBar)
    Q_PROPERTY(qreal fillWidth READ fillWidth WRITE setFillWidth)

public:
    static constexpr std::chrono::milliseconds duration{200};
    static constexpr qreal minValue = 0;
    static constexpr qreal maxValue = 1;

    explicit ProgressBar(QWidget *parent = nullptr);

    // Stores the value (kept within minValue..maxValue) and animates the filled part to it.
    void setCurrentValue(qreal value);
    qreal currentValue() const { return m_currentValue; }

    QColor color() const { return m_color; }
    FillView *progresView() const { return m_progresView; }

    QSize sizeHint() const override { return {100, 6}; }

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    // The value in percent.
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal fillWidth() const;
    void setFillWidth(qreal width);

    const QColor m_color;
    qreal m_currentValue = 0;
    FillView *const m_progresView;
    QPropertyAnimation *const m_animation;
};
