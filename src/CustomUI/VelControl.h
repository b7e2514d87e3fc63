#pragma once

#include "CustomUI/AccessibleControl.h"

#include <QWidget>

class QColor;
class QLabel;

// Base of the clickable custom controls: a focusable widget that sends one action, the signal
// triggered(), when it is clicked. A click is a left press inside the control's frame followed by a
// release, or Space/Enter while it has keyboard focus, or the press action of an assistive tool.
// Subclasses decide what a press and a release do through pressed() and released().
class VelControl : public QWidget, public AccessibleControl
{
    Q_OBJECT

public:
    explicit VelControl(QWidget *parent = nullptr);

    // A whole click, as from the keyboard: pressed(), then released() inside the frame.
    void click();

    bool isDown() const { return m_down; }

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool isAccessiblePressable() const override { return true; }
    void accessiblePress() override { click(); }

Q_SIGNALS:
    // The control's action.
    void triggered();

protected:
    // The part of the control that takes clicks, in its own coordinates; the whole widget by default.
    virtual QRectF frame() const { return rect(); }

    virtual void pressed() {}
    // The release that ends a press; inside tells whether it happened within frame().
    virtual void released(bool inside) = 0;

    void sendAction() { Q_EMIT triggered(); }

    // Colours the control's title; an invalid colour keeps the platform's default text colour.
    static void setLabelTextColor(QLabel *label, const QColor &color);

    // Whether to draw the keyboard focus ring (focus came by keyboard, as desktop toolkits show it).
    bool showsFocusRing() const;
    void paintFocusRing(QPainter &painter, const QRectF &area, qreal radius) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static bool isClickKey(int key);

    bool m_down = false;
};
