#pragma once

#include "CustomUI/HintPresenter.h"

#include <QObject>
#include <QPointer>

class QAbstractAnimation;
class QGraphicsOpacityEffect;
class QLabel;
class QRect;
class QWidget;
class VelActivityIndicator;
class VelProgressHUDView;

// The application's one heads-up overlay, drawn inside the main window above every screen: either a
// spinner while something loads, or a short text at the pointer, as a message that fades out by
// itself or as a hint that stays until hidden. A text wider than the window wraps, the panel always
// stays inside the window, and screen readers are told each text as an alert. Every caller shares
// the same panel, so each show replaces what was there. It is the controls' hint presenter from its
// first use on. Fades and the message's display time run on Qt's animation clock, so they follow
// whatever drives animations. Main thread only.
class VelProgressHUD final : public QObject, public HintPresenter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelProgressHUD)

public:
    static VelProgressHUD &shared();

    VelProgressHUD() = default;
    ~VelProgressHUD() override = default;

    void showProgress();
    void showMessage(const QString &text);
    void showHint(const QString &text) override;
    void hide(bool animated) override;

    // Milliseconds of every fade in and out.
    static constexpr int animationDuration = 200;
    // Milliseconds a message stays fully visible per character of its text.
    static constexpr int messageTimePerCharacter = 80;
    static constexpr int hintMaximumWidth = 200;

    // What is on screen, for the window's owner and for tests. The views exist once something has been
    // shown in a window; they belong to that window.
    VelProgressHUDView *shareView() const;
    VelActivityIndicator *shareProgressIndicator() const;
    QLabel *messageLabel() const;
    bool isShowing() const;
    bool hasPendingWorker() const;
    qreal opacity() const;

private:
    enum class TextKind { message, hint };

    void showText(const QString &text, TextKind kind);
    // Ends what shows now and puts the panel into the main window, which it returns; nullptr, with
    // nothing shown, while there is no main window.
    QWidget *replaceWhatShows();
    // The panel inside the window, built (or moved there) when needed.
    void attachTo(QWidget *window);
    static int messageMaximumWidth(QWidget *window);
    QSize labelSize(const QString &text, int maximumWidth) const;
    void place(QWidget *window, TextKind kind);
    void announce();
    void fadeIn();
    void startWorker(int characters);
    void removeViews();
    // Stops the pending message time-out and any fade still running, so that nothing started for an
    // earlier show can act on a later one.
    void cancelPendingAnimations();

    static QRect contentRect(QWidget *window);

    QPointer<VelProgressHUDView> m_shareView;
    QPointer<VelActivityIndicator> m_shareProgressIndicator;
    QPointer<QLabel> m_messageLabel;
    QPointer<QGraphicsOpacityEffect> m_opacity;
    QPointer<QAbstractAnimation> m_fade;
    QPointer<QAbstractAnimation> m_worker;
};
