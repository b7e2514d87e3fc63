#pragma once

#include "CustomUI/AccessibleControl.h"
#include "ping/SignalLevelType.h"

#include <QWidget>

#include <array>

class FillView;

// The four-bar signal indicator, 18 x 18: bars 3 wide with 2 between them, 6, 10, 14 and 18 high,
// standing on the bottom edge. Bar k (1 to 4) is lit ("SignalLevelGreen") when the level's raw value
// is at least k, otherwise unlit ("SignalLevelLightGreen").
class SignalView final : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignalView)

public:
    static constexpr int barWidth = 3;
    static constexpr int barSpacing = 2;
    static constexpr std::array<int, 4> barHeights{6, 10, 14, 18};

    explicit SignalView(QWidget *parent = nullptr);

    void setSignalLevel(SignalLevelType level);
    SignalLevelType signalLevel() const { return m_signalLevel; }

    // The bars, left to right: weak, fair, good, excellent.
    FillView *weakLevelView() const { return m_bars[0]; }
    FillView *fairLevelView() const { return m_bars[1]; }
    FillView *goodLevelView() const { return m_bars[2]; }
    FillView *excellentLevelView() const { return m_bars[3]; }
    const std::array<FillView *, 4> &bars() const { return m_bars; }

    QSize sizeHint() const override { return {18, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::Indicator; }
    // The level as lit bars of all bars, "3/4": the same in every language.
    QString accessibleText() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void recolour();
    void layOutBars();

    SignalLevelType m_signalLevel = SignalLevelType::none;
    std::array<FillView *, 4> m_bars{};
};
