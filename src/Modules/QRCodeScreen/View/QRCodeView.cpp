/*
 * Builds the QR sheet's content widget on a white background. The image view and a message label
 * share one inset rectangle, with the label hidden until the code cannot be drawn. A close button
 * sits near the top trailing corner. Each resize recomputes all three placements through
 * setDirectionalGeometry.
 */
#include "QRCodeView.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "Modules/ScreenLabel.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"

#include <QLabel>
#include <QPainter>

QRCodeView::QRCodeView(QWidget *parent)
    : QWidget(parent)
    , m_QRImageView(new ImageView(this))
    , m_messageLabel(makeScreenLabel(localized(QStringLiteral("text_qr_code_too_long")),
                                     FontBook::shared().font(QStringLiteral("Lato-Medium"), 14), u"FontBlack",
                                     this))
    , m_closeButton(new IconButton(QStringLiteral("close_icon"), this))
{
    m_closeButton->setAccessibleTitle(localized(QStringLiteral("action_close")));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->hide();
    // Keeps the button stacked above the image and label, whose rectangle it can overlap.
    m_closeButton->raise();
}

void QRCodeView::paintEvent(QPaintEvent *)
{
    // The white fill shows through the QR image's transparent light modules.
    QPainter(this).fillRect(rect(), Qt::white);
}

void QRCodeView::resizeEvent(QResizeEvent *)
{
    // For example, a 400 x 400 sheet gives a 360 x 360 rectangle at (20, 20).
    const QRect content = rect().adjusted(imageInset, imageInset, -imageInset, -imageInset);
    setDirectionalGeometry(m_QRImageView, content);
    setDirectionalGeometry(m_messageLabel, content);
    const QSize closeSize = m_closeButton->sizeHint();
    // For example, a width of 400 and a 44-wide button put it at x = 346, y = 10.
    setDirectionalGeometry(m_closeButton, width() - closeButtonInset - closeSize.width(), closeButtonInset,
                           closeSize.width(), closeSize.height());
}
