#include "QRCodeViewController.h"

#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "Modules/MainScreen/MainView/MakeQRImage.h"
#include "Modules/QRCodeScreen/View/QRCodeView.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

QRCodeViewController::QRCodeViewController(const QString &code, QWidget *window)
    : QDialog(window, Qt::Sheet)
    , m_mainView(new QRCodeView(this))
    , m_code(code)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);
    viewDidLoad();
}

void QRCodeViewController::viewDidLoad()
{
    connect(m_mainView->closeButton(), &IconButton::triggered, this,
            &QRCodeViewController::didCloseButtonTapped);
    if (parentWidget() != nullptr) {
        const int side = parentWidget()->window()->width() - sheetInset;
        setFixedSize(side, side);
    }
}

void QRCodeViewController::present()
{
    show();
    // Once the sheet is laid out, the image view has the size the image is drawn for.
    QTimer::singleShot(0, this, &QRCodeViewController::showQRImage);
}

void QRCodeViewController::showQRImage()
{
    ImageView *imageView = m_mainView->QRImageView();
    const QImage image = makeQRImage(m_code, imageView->size(), imageView->devicePixelRatioF());
    imageView->setPixmap(QPixmap::fromImage(image));
    // A blank sheet would look like a fault: a code too long for any symbol is said to be so.
    m_mainView->messageLabel()->setVisible(image.isNull() && !m_code.isEmpty());
}

void QRCodeViewController::didCloseButtonTapped()
{
    close();
}
