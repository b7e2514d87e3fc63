#pragma once

#include <QWidget>

class OnScreenTicker;

// A spinning activity indicator: twelve spokes whose brightness runs around the circle while it
// spins. It moves only while its window can be seen, and only when the leading spoke changes.
class VelActivityIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelActivityIndicator)

public:
    explicit VelActivityIndicator(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int spokeCount = 12;

    OnScreenTicker *const m_rotation;
    QColor m_color;
    int m_leadingSpoke = 0;
};
