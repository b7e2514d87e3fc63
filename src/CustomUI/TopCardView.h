#pragma once

#include <QWidget>

// The white card across the top of a secondary screen: square upper corners, rounded lower ones and
// a soft shadow falling onto the screen below it. It holds the screen's back button and title.
class TopCardView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopCardView)

public:
    static constexpr int cardHeight = 86;
    static constexpr qreal cornerRadius = 30;
    static constexpr qreal shadowBlurRadius = 20;
    static constexpr int shadowOffset = 5;

    explicit TopCardView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
