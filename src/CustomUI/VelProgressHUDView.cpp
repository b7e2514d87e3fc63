#include "VelProgressHUDView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The medium-light material: a pale grey, only just translucent, so the text on it stays readable
// over any screen without a blur of what lies below.
constexpr QColor surfaceColor(240, 241, 244, 250);
constexpr QColor outlineColor(0, 0, 0, 28);

} // namespace

VelProgressHUDView::VelProgressHUDView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installAccessibilityFactory();
}

QString VelProgressHUDView::accessibleText() const
{
    const auto *label = findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return label != nullptr && label->isVisibleTo(this) ? label->text() : QString();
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
