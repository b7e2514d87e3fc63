#pragma once

#include "CustomUI/VelControl.h"

#include <chrono>

class ImageView;
class OnScreenTicker;

// The large round button that connects and disconnects. The button itself is the 96 x 96 circle in
// the middle of the widget; around it the widget leaves room for its 192 x 192 background glow, so
// place the widget by buttonFrame(). Only presses on the circle's frame count as clicks. While a
// tunnel is up or changing, the main screen turns the spinner on: it turns clockwise once a second,
// while the window can be seen.
class ConnectButton final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectButton)

public:
    static constexpr int buttonDiameter = 96;
    static constexpr int backgroundSide = 192;
    static constexpr std::chrono::milliseconds spinDuration{1000};
    // 20 frames a second, each a step of the turn drawn once and then copied: a one-second turn of a
    // soft ring still reads as smooth, and a connected window left open all day costs next to
    // nothing. Most of a frame's cost is the toolkit's repaint and the display server's round trip,
    // whatever is drawn.
    static constexpr std::chrono::milliseconds spinFrame{50};
    static constexpr int spinSteps = static_cast<int>(spinDuration / spinFrame);

    // The tunnel as assistive tools are told of it: the button is checked while it is up, busy while it
    // changes, and named after what a press does.
    enum class Tunnel { disconnected, connecting, connected, disconnecting };

    explicit ConnectButton(QWidget *parent = nullptr);

    void setTunnel(Tunnel tunnel);
    Tunnel tunnel() const { return m_tunnel; }

    void setConnecting(bool connecting);
    bool isConnecting() const { return m_isConnecting; }
    void setConnected(bool connected);
    bool isConnected() const { return m_isConnected; }

    // Shows the spinner turning, or stops and hides it. Turning it on again keeps the one rotation.
    // While the window cannot be seen the turn pauses, and goes on from there when it is seen again.
    void setSpinnerRunning(bool running);
    bool isSpinnerRunning() const;
    // On and seen: the spinner's clock ticks.
    bool isSpinnerTurning() const;
    // Looks again at whether the button can be seen (for coverings the toolkit does not report).
    void recheckVisibility();

    // The button's circle, in the widget's coordinates.
    QRect buttonFrame() const;

    ImageView *backgroundImage() const { return m_backgroundImage; }
    ImageView *ovalImageView() const { return m_ovalImageView; }
    ImageView *onImageView() const { return m_onImageView; }
    ImageView *spinerImageView() const { return m_spinerImageView; }

    QSize sizeHint() const override { return {backgroundSide, backgroundSide}; }

    // AccessibleControl
    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State &state) const override;

protected:
    QRectF frame() const override { return buttonFrame(); }
    void released(bool inside) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centre(ImageView *view, QSize size);
    void layOutImages();

    bool m_isConnecting = false;
    bool m_isConnected = false;
    Tunnel m_tunnel = Tunnel::disconnected;
    ImageView *const m_backgroundImage;
    ImageView *const m_ovalImageView;
    ImageView *const m_spinerImageView;
    ImageView *const m_onImageView;
    OnScreenTicker *const m_rotation;
};
