/*
 * Draws a translucent rounded track in the accent colour and lays a FillView of the same colour
 * over it. The fill's width is the animated fillWidth property. setCurrentValue clamps the value,
 * animates the fill from its shown width to width times the value, and tells assistive tools that
 * the name changed, because accessibleText carries the percent. resizeEvent keeps the fill matched
 * to the new width.
 */
#include "ProgressBar.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/FillView.h"
#include "resources/NamedColors.h"

#include <QPainter>
#include <QPropertyAnimation>

ProgressBar::ProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_color(NamedColors::color(NamedColors::accentName))
    , m_progresView(new FillView(m_color, this))
    , m_animation(new QPropertyAnimation(this, "fillWidth", this))
{
    installAccessibilityFactory();
    m_progresView->setCornerRadius(-1);
    m_animation->setDuration(int(duration.count()));
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    resize(sizeHint());
    // The bar starts empty.
    setFillWidth(0);
}

void ProgressBar::setCurrentValue(qreal value)
{
    m_currentValue = std::clamp(value, minValue, maxValue);
    m_animation->stop();
    // The slide starts from the width actually shown, so a new value during a slide carries on
    // from there.
    m_animation->setStartValue(fillWidth());
    m_animation->setEndValue(width() * m_currentValue);
    m_animation->start();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString ProgressBar::accessibleText() const
{
    // For example, 0.456 reads as "46%".
    return QStringLiteral("%1%").arg(qRound(m_currentValue * 100));
}

qreal ProgressBar::fillWidth() const
{
    return m_progresView->width();
}

void ProgressBar::setFillWidth(qreal fill)
{
    // The width is rounded to whole pixels, and the fill always takes the bar's full height.
    setDirectionalGeometry(m_progresView, 0, 0, qRound(fill), height());
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = m_color;
    track.setAlphaF(0.3f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    // A radius of half the height gives the track fully round ends.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
}

void ProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running slide is retargeted to the new width rather than cut short.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->setEndValue(width() * m_currentValue);
    else
        setFillWidth(width() * m_currentValue);
}
