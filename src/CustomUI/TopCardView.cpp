/*
 * Paints a white card with square top corners and rounded bottom ones, in one of two shadow modes
 * fixed at construction. For beyondBounds the constructor attaches a CachedDropShadowEffect in the
 * "Shadow" colour with the class's offset and blur, and the card fills the widget. For
 * withinBounds no effect is set; cardRect leaves the last shadowMargin rows free, and paintEvent
 * draws a stepped shadow into them before the card.
 */
#include "CustomUI/TopCardView.h"

#include "CustomUI/CachedDropShadowEffect.h"
#include "resources/NamedColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Each bottom corner is a quadratic curve that uses the corner point as its control point, which
// approximates a rounded corner of the given radius; the top edge runs straight across.
QPainterPath bottomRoundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
    path.lineTo(rect.left() + radius, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - radius));
    path.closeSubpath();
    return path;
}

} // namespace

TopCardView::TopCardView(Shadow shadow, QWidget *parent)
    : QWidget(parent)
    , m_shadow(shadow)
{
    if (m_shadow == Shadow::withinBounds) {
        // The backdrop lets the pointer reach the widgets lying over it and needs no graphics
        // effect.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    auto *effect = new CachedDropShadowEffect(this);
    effect->setColor(NamedColors::color(u"Shadow"));
    effect->setOffset(0, shadowOffset);
    effect->setBlurRadius(shadowBlurRadius);
    setGraphicsEffect(effect);
}

QRect TopCardView::cardRect() const
{
    // At height 125 the card is the top 100 rows, and rows 100 to 124 hold the shadow.
    return m_shadow == Shadow::withinBounds ? rect().adjusted(0, 0, 0, -shadowMargin) : rect();
}

void TopCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shadow == Shadow::withinBounds)
        paintShadowWithinBounds(painter);
    painter.fillPath(bottomRoundedPath(cardRect(), cornerRadius), Qt::white);
}

// A blurred shadow drawn as stacked translucent outlines: cheap, and smooth enough at this size.
void TopCardView::paintShadowWithinBounds(QPainter &painter) const
{
    const QRectF card = cardRect();
    QColor shadow = NamedColors::color(u"Shadow");
    const qreal baseAlpha = shadow.alphaF();
    painter.setPen(Qt::NoPen);
    // Ten layers, with step 20, 18 and so on down to 2: larger steps are wider, reach lower and
    // are fainter. falloff is 0 at step 20 and 0.9 at step 2, so the innermost layer gets 0.81 *
    // 0.35 of the colour's own alpha. Each layer widens by step/2 on each side, reaches step lower
    // and is shifted down by shadowOffset.
    for (int step = shadowBlurRadius; step > 0; step -= 2) {
        const qreal falloff = 1.0 - qreal(step) / shadowBlurRadius;
        shadow.setAlphaF(baseAlpha * falloff * falloff * 0.35);
        painter.setBrush(shadow);
        const QRectF spread = card.adjusted(-step / 2.0, 0, step / 2.0, step).translated(0, shadowOffset);
        painter.drawPath(bottomRoundedPath(spread, cornerRadius + step / 2.0));
    }
}
