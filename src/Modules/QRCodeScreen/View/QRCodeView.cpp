#include "QRCodeView.h"

#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "resources/Localization.h"

#include <QPainter>

QRCodeView::QRCodeView(QWidget *parent)
    : QWidget(parent)
    , m_QRImageView(new ImageView(this))
    , m_closeButton(new IconButton(QStringLiteral("close_icon"), this))
{
    m_closeButton->setAccessibleTitle(localized(QStringLiteral("hide")));
    m_closeButton->raise();
}

void QRCodeView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void QRCodeView::resizeEvent(QResizeEvent *)
{
    m_QRImageView->setGeometry(rect().adjusted(imageInset, imageInset, -imageInset, -imageInset));
    const QSize closeSize = m_closeButton->sizeHint();
    m_closeButton->setGeometry(width() - closeButtonInset - closeSize.width(), closeButtonInset,
                               closeSize.width(), closeSize.height());
}
