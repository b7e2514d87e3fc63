/*
 * Builds the round connect button from four images stacked and centred on the widget, plus a
 * ticker whose phase turns the spinner image. setTunnel stores the tunnel state that
 * accessibleText and addAccessibleState read, and tells assistive tools whenever it changes. A
 * release inside the frame sends the button's action. setConnecting and setConnected only store
 * flags for callers to read back. The images are laid out at construction and again on every
 * resize, so they stay centred at any size.
 */
#include "ConnectButton.h"

#include "CustomUI/ImageView.h"
#include "CustomUI/OnScreenTicker.h"
#include "resources/Localization.h"

#include <QAccessible>
#include <QPainter>

ConnectButton::ConnectButton(QWidget *parent)
    : VelControl(parent)
    , m_backgroundImage(new ImageView(QStringLiteral("connect_bg_image"), this))
    , m_ovalImageView(new ImageView(QStringLiteral("oval"), this))
    , m_spinerImageView(new ImageView(QStringLiteral("spiner"), this))
    , m_onImageView(new ImageView(QStringLiteral("on_icon"), this))
    , m_rotation(new OnScreenTicker(this, spinDuration, spinFrame))
{
    // The ticker reports a phase, and a phase of 0.5 becomes 180 degrees.
    connect(m_rotation, &OnScreenTicker::advanced, m_spinerImageView,
            [this](qreal phase) { m_spinerImageView->setRotation(phase * 360.0); });
    // The turn is split into spinSteps, 1000 ms / 50 ms = 20, which is one step for each ticker
    // frame.
    m_spinerImageView->setRotationSteps(spinSteps);
    m_spinerImageView->hide();
    // Takes the 192 x 192 hint before the first layout, so the images are centred in the real
    // size.
    resize(sizeHint());
    layOutImages();
}

void ConnectButton::setConnecting(bool connecting)
{
    m_isConnecting = connecting;
}

void ConnectButton::setConnected(bool connected)
{
    m_isConnected = connected;
}

void ConnectButton::setSpinnerRunning(bool running)
{
    // Stopping puts the angle back at 0, so a hidden spinner is upright when it is next shown.
    if (!running)
        m_spinerImageView->setRotation(0);
    m_spinerImageView->setVisible(running);
    m_rotation->setRunning(running);
}

bool ConnectButton::isSpinnerRunning() const
{
    return m_rotation->isRunning();
}

bool ConnectButton::isSpinnerTurning() const
{
    return m_rotation->isTicking();
}

void ConnectButton::recheckVisibility()
{
    m_rotation->recheck();
}

QRect ConnectButton::buttonFrame() const
{
    // For example, in the default 192 x 192 widget the circle's frame is at (48, 48) and is 96
    // wide.
    return {(width() - buttonDiameter) / 2, (height() - buttonDiameter) / 2, buttonDiameter, buttonDiameter};
}

void ConnectButton::setTunnel(Tunnel tunnel)
{
    // A repeated state returns here, so assistive tools hear nothing for it.
    if (tunnel == m_tunnel)
        return;
    m_tunnel = tunnel;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // The state event names checked and busy as the flags that may have changed; tools then read
    // the new values from addAccessibleState.
    QAccessible::State changed;
    changed.checked = true;
    changed.busy = true;
    QAccessibleStateChangeEvent restated(this, changed);
    QAccessible::updateAccessibility(&restated);
}

// A press while the tunnel comes up stops it; one while it goes down connects again.
QString ConnectButton::accessibleText() const
{
    const bool pressStops = m_tunnel == Tunnel::connected || m_tunnel == Tunnel::connecting;
    return localized(pressStops ? QStringLiteral("turn_off") : QStringLiteral("text_coonnect"));
}

void ConnectButton::addAccessibleState(QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = m_tunnel == Tunnel::connected;
    state.busy = m_tunnel == Tunnel::connecting || m_tunnel == Tunnel::disconnecting;
}

void ConnectButton::released(bool inside)
{
    if (inside)
        sendAction();
}

void ConnectButton::centre(ImageView *view, QSize size)
{
    view->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void ConnectButton::paintEvent(QPaintEvent *)
{
    // Repainted under the turning spinner many times a second: no painter when there is no ring.
    if (!showsFocusRing())
        return;
    QPainter painter(this);
    // The ring lies 5 pixels outside the circle (106 x 106), and a radius of half its width makes
    // it round.
    const QRect ring = buttonFrame().adjusted(-5, -5, 5, 5);
    paintFocusRing(painter, ring, ring.width() / 2.0);
}

void ConnectButton::resizeEvent(QResizeEvent *event)
{
    VelControl::resizeEvent(event);
    layOutImages();
}

void ConnectButton::layOutImages()
{
    // Stacked as drawn: glow, oval, spinner, power symbol; each centred at its own size.
    centre(m_backgroundImage, {backgroundSide, backgroundSide});
    centre(m_ovalImageView, m_ovalImageView->sizeHint());
    centre(m_spinerImageView, m_spinerImageView->sizeHint());
    centre(m_onImageView, m_onImageView->sizeHint());
}
