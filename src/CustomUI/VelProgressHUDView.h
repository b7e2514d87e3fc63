#pragma once

#include <QWidget>

// The overlay's panel: a rounded light surface (corner radius 20), barely translucent, with a hairline
// outline that sets it off from white screens.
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
