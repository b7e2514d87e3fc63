#pragma once

#include <QWidget>

// The overlay's panel: a rounded, translucent light surface (corner radius 20) that lets the screen
// below show through faintly, like a frosted sheet.
class VelProgressHUDView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelProgressHUDView)

public:
    explicit VelProgressHUDView(QWidget *parent = nullptr);

    static constexpr qreal cornerRadius = 20;

protected:
    void paintEvent(QPaintEvent *event) override;
};
