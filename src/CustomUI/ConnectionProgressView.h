#pragma once

#include "CustomUI/AccessibleControl.h"
#include "CustomUI/ConnectionProgressViewState.h"

#include <QWidget>

#include <chrono>

class FillView;
class ImageView;
class QLabel;
class QPropertyAnimation;

// The status pill of the main screen: a coloured fill that slides in from the left when the
// connection becomes secure (green), slides out to the right while it changes (connecting,
// reconnecting or disconnecting, each with its own text and the open lock), and slides in from the
// right when it becomes unsecured (red). The label and the lock change when a slide starts. The fill
// is as long as the pill plus its height, so its rounded ends stay outside the pill while it covers
// it; the pill clips it. Where the fill has left, the pill shows the accent colour, so the white
// label stays readable.
class ConnectionProgressView final : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionProgressView)
    Q_PROPERTY(qreal fillOffset READ fillOffset WRITE setFillOffset)

public:
    static constexpr std::chrono::milliseconds animationDuration{400};

    explicit ConnectionProgressView(QWidget *parent = nullptr);

    // Stops a running slide, stores the state and plays its slide (again, if it is the current one).
    void applyState(ConnectionProgressViewState state);
    ConnectionProgressViewState state() const { return m_state; }

    bool isRunAnimation() const { return m_isRunAnimation; }

    // The fill's left edge relative to the pill's left edge.
    qreal fillOffset() const { return m_fillOffset; }

    FillView *animateView() const { return m_animateView; }
    QLabel *stateLabel() const { return m_stateLabel; }
    ImageView *lockImageView() const { return m_lockImageView; }

    QSize sizeHint() const override { return {387, 42}; }

    // AccessibleControl
    QAccessible::Role accessibleRole() const override { return QAccessible::StatusBar; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFillOffset(qreal offset);
    // Where the fill rests in a state, for the pill's current size.
    qreal restingOffset(ConnectionProgressViewState state) const;
    void showStatus(const QString &statusKey, const QString &lockImage);
    void showChange(ConnectionProgressViewState state);
    void setStatusText(const QString &text, const QString &lockImage);
    static bool isChanging(ConnectionProgressViewState state);
    void layOutContent();

    ConnectionProgressViewState m_state = ConnectionProgressViewState::unsecured;
    bool m_isRunAnimation = false;
    qreal m_fillOffset = -21;
    FillView *const m_animateView;
    QLabel *const m_stateLabel;
    ImageView *const m_lockImageView;
    QPropertyAnimation *const m_slide;
};
