#pragma once

#include "CustomUI/AccessibleControl.h"

#include <QWidget>

// The overlay's panel: a rounded light surface (corner radius 20), barely translucent, with a hairline
// outline that sets it off from white screens. Assistive tools see it as an alert named by its text.
class VelProgressHUDView final : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelProgressHUDView)

public:
    explicit VelProgressHUDView(QWidget *parent = nullptr);

    static constexpr qreal cornerRadius = 20;

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    // The text of the label it shows, if any.
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
