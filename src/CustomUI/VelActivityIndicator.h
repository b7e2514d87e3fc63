#pragma once

#include <QWidget>

class QVariantAnimation;

// A spinning activity indicator: twelve spokes whose brightness runs around the circle while it
// spins.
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

    QVariantAnimation *m_rotation;
    QColor m_color;
    int m_leadingSpoke = 0;
};
