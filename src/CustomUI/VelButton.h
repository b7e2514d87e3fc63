#pragma once

#include "CustomUI/VelControl.h"

#include <QColor>

class QGraphicsOpacityEffect;
class QLabel;

// A push button that draws its title in a label and shows hover and press by its opacity: 0.93 while
// hovered and after a release, 1.0 while pressed, 0.875 once the pointer has left. It sends
// triggered() on a release inside the button while it is enabled. Background and corner radius are
// chosen by the screen that uses it.
class VelButton final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelButton)

public:
    static constexpr qreal minHighlightValue = 0.875;
    static constexpr qreal middleHighlightValue = 0.93;
    static constexpr qreal maxHighlightValue = 1.0;

    explicit VelButton(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    // An invalid colour keeps the platform's default text colour.
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }

    void setBackgroundColor(const QColor &color);
    void setCornerRadius(qreal radius);

    // The opacity the button is drawn with; 1.0 until the pointer first enters or presses.
    qreal opacity() const;

    QLabel *label() const { return m_label; }

    QSize sizeHint() const override;

    // AccessibleControl
    QString accessibleText() const override { return text(); }

protected:
    bool event(QEvent *event) override;
    void pressed() override;
    void released(bool inside) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOpacity(qreal opacity);

    QLabel *const m_label;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    QColor m_textColor;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
};
