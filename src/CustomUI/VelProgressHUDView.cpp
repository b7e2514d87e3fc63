#include "VelProgressHUDView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The medium-light material: a pale grey that stays readable over white and over coloured screens.
constexpr QColor surfaceColor(236, 238, 242, 235);
constexpr QColor outlineColor(0, 0, 0, 22);

} // namespace

VelProgressHUDView::VelProgressHUDView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VelProgressHUDView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(panel, surfaceColor);
    painter.setPen(QPen(outlineColor, 1));
    painter.drawPath(panel);
}
