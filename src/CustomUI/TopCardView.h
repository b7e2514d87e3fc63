#pragma once

#include <QWidget>

// The white card across the top of a screen: square upper corners, the lower ones rounded by 30 (it
// hangs from the window's top edge), and a soft shadow in the colour "Shadow" falling below it.
class TopCardView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopCardView)

public:
    // Where the shadow falls.
    enum class Shadow {
        // A blurred drop shadow beyond the widget's bounds, onto the screen below: the card fills the
        // widget and can hold the screen's header.
        beyondBounds,
        // Painted inside the widget's bounds, in its last shadowMargin rows: the card is a backdrop
        // behind sibling widgets, transparent to the pointer. Give the widget shadowMargin more
        // height than the card.
        withinBounds,
    };

    static constexpr qreal cornerRadius = 30;
    static constexpr int shadowBlurRadius = 20;
    static constexpr int shadowOffset = 5;
    static constexpr int shadowMargin = shadowBlurRadius + shadowOffset;

    explicit TopCardView(Shadow shadow, QWidget *parent = nullptr);

    // The card itself inside the widget.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintShadowWithinBounds(QPainter &painter) const;

    const Shadow m_shadow;
};
