#pragma once

#include <QWidget>

// The white card at the top of the login and main screens: square top corners, both bottom corners
// rounded by 30, and a soft shadow falling below it. The shadow is painted inside the widget's own
// bounds, below the card, so give the widget shadowMargin more height than the card.
class RoundedCardView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedCardView)

public:
    static constexpr qreal cornerRadius = 30;
    static constexpr int shadowBlurRadius = 20;
    static constexpr int shadowOffset = 5;
    static constexpr int shadowMargin = shadowBlurRadius + shadowOffset;

    explicit RoundedCardView(QWidget *parent = nullptr);

    // The card itself inside the widget.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
