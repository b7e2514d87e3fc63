#pragma once

#include "CustomUI/VelControl.h"

#include <QPixmap>
#include <QString>

// A borderless button that is only a picture: one of the program's named images at its own size,
// centred, or a bitmap scaled into the button (a generated QR image). It sends triggered() on a
// release inside while it is enabled and dims while pressed.
//
// Placed by hand it takes the size it is given. For layouts, withTouchArea() makes one of a fixed
// size at least minimumTouchSide square around its picture.
class IconButton final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconButton)

public:
    static constexpr int minimumTouchSide = 32;

    explicit IconButton(const QString &imageName, QWidget *parent = nullptr);

    // A button with a touch area wider than a small picture, reached by Tab only: a click on it
    // leaves the keyboard focus where it was.
    static IconButton *withTouchArea(const QString &imageName, QWidget *parent);

    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }

    // Replaces the named image; a null pixmap brings the named image back.
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }

    // What assistive tools read for the button.
    void setAccessibleTitle(const QString &title) { m_accessibleTitle = title; }

    QSize sizeHint() const override;

    // AccessibleControl
    QString accessibleText() const override { return m_accessibleTitle; }

protected:
    void pressed() override;
    void released(bool inside) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    QPixmap m_pixmap;
    QString m_accessibleTitle;
    int m_minimumSide = 0;
};
