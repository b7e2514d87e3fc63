#pragma once

#include "CustomUI/VelControl.h"

// The keyboard's and screen reader's way to the star of a server row: a check box over the star, in
// the tab order, that Space flips. The row keeps drawing the star and taking its clicks, so the
// toggle lets the pointer through and only draws its focus ring.
class FavouriteToggle final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavouriteToggle)

public:
    explicit FavouriteToggle(QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

    // What assistive tools read for it.
    void setAccessibleTitle(const QString &title) { m_accessibleTitle = title; }

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return m_accessibleTitle; }
    void addAccessibleState(QAccessible::State &state) const override;

protected:
    void released(bool inside) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checked = false;
    QString m_accessibleTitle;
};
