/*
 * Builds the toggle from a child label and a child image view on top of VelControl's press
 * handling; the button itself paints only its focus ring. released sends triggered only for a
 * release inside the frame, and setSelected is the only place where the image and the checked
 * state change. A single-shot timer, started on enter and stopped on leave, lets showHint reach
 * the shared presenter only after the pointer has rested for hintDelay.
 */
#include "VelRadioButton.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/HintPresenter.h"
#include "CustomUI/ImageView.h"

#include <QLabel>
#include <QPainter>

namespace {

QString imageFor(bool selected)
{
    return selected ? QStringLiteral("radio_button_active") : QStringLiteral("radio_button_unactive");
}

} // namespace

VelRadioButton::VelRadioButton(QWidget *parent)
    : VelControl(parent)
    , m_label(new QLabel(this))
    , m_imageView(new ImageView(imageFor(false), this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The title ignores the mouse, so presses on it reach the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(Qt::white);
    m_hintWorker.setSingleShot(true);
    m_hintWorker.setInterval(hintDelay);
    connect(&m_hintWorker, &QTimer::timeout, this, &VelRadioButton::showHint);
}

void VelRadioButton::setSelected(bool selected)
{
    m_isSelected = selected;
    m_imageView->setImageName(imageFor(selected));
    // The event only marks the checked bit as changed; tools read the new value through
    // addAccessibleState. It is skipped while no assistive tool is active.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void VelRadioButton::setText(const QString &text)
{
    m_label->setText(text);
    updateGeometry();
}

QString VelRadioButton::text() const
{
    return m_label->text();
}

void VelRadioButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    setLabelTextColor(m_label, color);
}

void VelRadioButton::setHint(const std::optional<QString> &hint)
{
    m_hint = hint;
}

void VelRadioButton::addAccessibleState(QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = m_isSelected;
}

void VelRadioButton::released(bool inside)
{
    if (inside)
        sendAction();
}

void VelRadioButton::enterEvent(QEnterEvent *event)
{
    VelControl::enterEvent(event);
    // Without a hint no timer starts, so leaving only hides the presenter.
    if (m_hint)
        m_hintWorker.start();
}

void VelRadioButton::leaveEvent(QEvent *event)
{
    VelControl::leaveEvent(event);
    m_hintWorker.stop();
    // This hides whatever the shared presenter shows, even if another control showed it.
    if (HintPresenter *presenter = HintPresenter::shared())
        presenter->hide(true);
}

void VelRadioButton::showHint()
{
    HintPresenter *presenter = HintPresenter::shared();
    // The hint may have been cleared during the delay, or no presenter may be set yet; in either
    // case nothing shows.
    if (m_hint && presenter)
        presenter->showHint(*m_hint);
}

QSize VelRadioButton::sizeHint() const
{
    const QSize labelSize = m_label->sizeHint();
    // At least 20 pixels high even with an empty title: a 50 × 17 label gives 20 + 6 + 50 = 76 by
    // 20.
    const int side = std::max(labelSize.height(), 20);
    return {side + labelSpacing + labelSize.width(), side};
}

void VelRadioButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFocusRing(painter, rect(), 4);
}

void VelRadioButton::resizeEvent(QResizeEvent *event)
{
    VelControl::resizeEvent(event);
    // The image is square, as high as the button, at its left edge; the title follows it.
    const int side = height();
    setDirectionalGeometry(m_imageView, 0, 0, side, side);
    // On a 100 × 24 button the image takes 24 × 24 and the title gets 100 − 24 − 6 = 70 in width.
    setDirectionalGeometry(m_label, side + labelSpacing, 0, std::max(0, width() - side - labelSpacing),
                           height());
}
