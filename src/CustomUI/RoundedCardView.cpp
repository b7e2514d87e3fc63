/*
 * Paints a white card with square top corners and rounded bottom corners, with a soft shadow below
 * it. The card fills the widget except for a strip of shadowMargin at the bottom, and mouse events
 * pass through the widget. The shadow is a stack of translucent copies of the card's outline, each
 * wider and lower than the next. They are painted from the outermost and faintest inward, and the
 * card is painted over them last.
 */
#include "RoundedCardView.h"

#include "resources/NamedColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath bottomRoundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - radius);
    // A quadratic curve with its control point on the corner stands in for the rounded corner.
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
    path.lineTo(rect.left() + radius, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - radius));
    path.closeSubpath();
    return path;
}

} // namespace

RoundedCardView::RoundedCardView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect RoundedCardView::cardRect() const
{
    // The strip left at the bottom holds the shadow.
    return rect().adjusted(0, 0, 0, -shadowMargin);
}

void RoundedCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // A blurred shadow drawn as stacked translucent outlines: cheap, and smooth enough at this size.
    QColor shadow = NamedColors::color(u"Shadow");
    const qreal baseAlpha = shadow.alphaF();
    painter.setPen(Qt::NoPen);
    // Each step's alpha multiplier is falloff squared times 0.35. With a radius of 8, the steps 8,
    // 6, 4 and 2 would give falloffs of 0, 0.25, 0.5 and 0.75 and multipliers of 0, about 0.022,
    // 0.0875 and about 0.197. The outermost copy is invisible.
    for (int step = shadowBlurRadius; step > 0; step -= 2) {
        const qreal falloff = 1.0 - qreal(step) / shadowBlurRadius;
        shadow.setAlphaF(baseAlpha * falloff * falloff * 0.35);
        painter.setBrush(shadow);
        // Each copy is widened by half the step on each side, stretched down by the step, and
        // moved down by shadowOffset.
        const QRectF spread = card.adjusted(-step / 2.0, 0, step / 2.0, step).translated(0, shadowOffset);
        painter.drawPath(bottomRoundedPath(spread, cornerRadius + step / 2.0));
    }
    painter.setBrush(Qt::white);
    painter.drawPath(bottomRoundedPath(card, cornerRadius));
}
