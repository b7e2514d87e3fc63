#pragma once

#include <QAbstractButton>
#include <QString>

// A borderless button that is only a picture (one of the program's named images), drawn at the
// picture's own size in the middle of a touch area at least minimumSide square. It dims while
// pressed and shows a focus ring when reached with the keyboard.
class ImageButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageButton)

public:
    static constexpr int minimumSide = 32;

    explicit ImageButton(const QString &imageName, QWidget *parent = nullptr);

    QString imageName() const { return m_imageName; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const QString m_imageName;
    bool m_keyboardFocus = false;
};
