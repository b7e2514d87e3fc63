#include "QRCodeView.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "resources/Localization.h"

#include <QPainter>

QRCodeView::QRCodeView(QWidget *parent)
    : QWidget(parent)
    , m_QRImageView(new ImageView(this))
    , m_closeButton(new IconButton(QStringLiteral("close_icon"), this))
{
    m_closeButton->setAccessibleTitle(localized(QStringLiteral("action_close")));
    m_closeButton->raise();
}

void QRCodeView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void QRCodeView::resizeEvent(QResizeEvent *)
{
    setDirectionalGeometry(m_QRImageView, rect().adjusted(imageInset, imageInset, -imageInset, -imageInset));
    const QSize closeSize = m_closeButton->sizeHint();
    setDirectionalGeometry(m_closeButton, width() - closeButtonInset - closeSize.width(), closeButtonInset,
                           closeSize.width(), closeSize.height());
}
