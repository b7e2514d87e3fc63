#pragma once

#include <QColor>
#include <QWidget>

// A plain coloured shape: a rounded rectangle filled with one colour, optionally with a border. The
// fills, bars and pills of the controls. A negative corner radius means half the height (a capsule).
class FillView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FillView)

public:
    explicit FillView(const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    void setCornerRadius(qreal radius);
    qreal cornerRadius() const;

    void setBorder(const QColor &color, qreal width);
    // A second, thinner ring just inside the border (an invalid colour takes it away): how a shape
    // that is a control's selection shows that the control has the keyboard focus.
    void setInnerRing(const QColor &color);
    QColor innerRing() const { return m_innerRingColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QColor m_borderColor;
    qreal m_borderWidth = 0;
    QColor m_innerRingColor;
    qreal m_cornerRadius = 0;
};
