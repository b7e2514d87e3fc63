#include "CustomUI/TopCardView.h"

#include "resources/NamedColors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

TopCardView::TopCardView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(cardHeight);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(NamedColors::color(u"Shadow"));
    shadow->setOffset(0, shadowOffset);
    shadow->setBlurRadius(shadowBlurRadius);
    setGraphicsEffect(shadow);
}

void TopCardView::paintEvent(QPaintEvent *)
{
    // Only the lower corners are rounded: the card hangs from the window's top edge.
    const QRectF bounds = rect();
    QPainterPath card;
    card.moveTo(bounds.topLeft());
    card.lineTo(bounds.topRight());
    card.lineTo(bounds.right(), bounds.bottom() - cornerRadius);
    card.quadTo(bounds.bottomRight(), QPointF(bounds.right() - cornerRadius, bounds.bottom()));
    card.lineTo(bounds.left() + cornerRadius, bounds.bottom());
    card.quadTo(bounds.bottomLeft(), QPointF(bounds.left(), bounds.bottom() - cornerRadius));
    card.closeSubpath();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(card, Qt::white);
}
