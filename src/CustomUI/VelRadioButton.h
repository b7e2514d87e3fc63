#pragma once

#include "CustomUI/VelControl.h"

#include <QColor>
#include <QTimer>

#include <chrono>
#include <optional>

class ImageView;
class QLabel;

// A check-style toggle: an image ("radio_button_active" / "radio_button_unactive") with a title on its
// right. A click sends triggered(); the handler decides the new isSelected, the button never flips
// itself. With a hint, resting the pointer on the button for a second shows the hint through the
// shared HintPresenter; leaving cancels a pending hint and hides the presenter.
class VelRadioButton final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelRadioButton)

public:
    static constexpr std::chrono::milliseconds hintDelay{1000};
    static constexpr int labelSpacing = 6;

    explicit VelRadioButton(QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_isSelected; }

    void setText(const QString &text);
    QString text() const;

    // An invalid colour keeps the platform's default text colour.
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }

    void setHint(const std::optional<QString> &hint);
    std::optional<QString> hint() const { return m_hint; }

    // Whether a hint is waiting for its delay.
    bool isHintPending() const { return m_hintWorker.isActive(); }

    QLabel *label() const { return m_label; }
    ImageView *imageView() const { return m_imageView; }

    QSize sizeHint() const override;

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return text(); }
    QString accessibleDetails() const override { return m_hint.value_or(QString()); }
    void addAccessibleState(QAccessible::State &state) const override;

protected:
    void released(bool inside) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showHint();

    std::optional<QString> m_hint;
    QTimer m_hintWorker;
    bool m_isSelected = false;
    QColor m_textColor;
    QLabel *const m_label;
    ImageView *const m_imageView;
};
