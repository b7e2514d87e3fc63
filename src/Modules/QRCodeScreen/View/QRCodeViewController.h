#pragma once

#include <QDialog>
#include <QString>

class QRCodeView;

// The access code as a QR image on a sheet over the main window, so that another device can scan
// it. The sheet is a square 40 narrower than the window it opens on; the image is drawn once the
// sheet has its size. It deletes itself when closed.
class QRCodeViewController final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QRCodeViewController)

public:
    static constexpr int sheetInset = 40;

    // The sheet belongs to the window; without one it opens as a window of its own.
    QRCodeViewController(const QString &code, QWidget *window);

    QRCodeView *mainView() const { return m_mainView; }
    QString code() const { return m_code; }

    // Opens the sheet, modal to its window only.
    void present();

    void didCloseButtonTapped();

private:
    void viewDidLoad();
    void showQRImage();

    QRCodeView *const m_mainView;
    const QString m_code;
};
