#pragma once

#include <QWidget>

class IconButton;
class ImageView;
class QLabel;

// The QR sheet's content: the code's QR image filling the sheet with an inset of 20, and a close
// button in the top trailing corner. Where the code cannot be drawn, a message says so in its place.
class QRCodeView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QRCodeView)

public:
    static constexpr int imageInset = 20;
    static constexpr int closeButtonInset = 10;

    explicit QRCodeView(QWidget *parent = nullptr);

    IconButton *closeButton() const { return m_closeButton; }
    ImageView *QRImageView() const { return m_QRImageView; }
    QLabel *messageLabel() const { return m_messageLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *const m_QRImageView;
    QLabel *const m_messageLabel;
    IconButton *const m_closeButton;
};
