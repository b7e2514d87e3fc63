#pragma once

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPropertyAnimation;
class VelViewController;

// The window's content: a stack of screens of which the top one is shown. Pushing slides the new
// screen in from the trailing edge over the current one, popping slides the top one out again (both
// mirrored in right-to-left layouts), and replacing the root clears the stack before the new first
// screen slides in. The stack changes only when a slide has finished. When the backend rejects the
// stored session ("Unauthorized") the session is cleared and a new login screen becomes the only
// screen. Main thread only, apart from that notification.
class VelNavigationController final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VelNavigationController)

public:
    using ScreenFactory = std::function<std::unique_ptr<VelViewController>()>;

    // Shows the root screen at once; loginScreenFactory builds the screen shown after the session
    // ended.
    VelNavigationController(std::unique_ptr<VelViewController> root, ScreenFactory loginScreenFactory,
                            QWidget *parent = nullptr);
    ~VelNavigationController() override;

    // Milliseconds of every push and pop slide.
    static constexpr int duration = 350;

    // The completion runs when the slide has finished, before the screen joins the stack.
    void push(std::unique_ptr<VelViewController> screen, std::function<void()> completion = {});
    // Does nothing while fewer than two screens stay on the stack.
    void pop();
    void setRoot(std::unique_ptr<VelViewController> screen);

    // Handler of "Unauthorized": clears the session on the posting thread, then makes a new login
    // screen the root on the main thread, unless the one an earlier "Unauthorized" put up is still on
    // top. The tunnel is left alone and "didLogout" is not posted.
    void didUserUnauthorized();

    // The screen shown on top once the slides under way have ended: the last one pushed, or the top of
    // the stack; nullptr while there is none.
    VelViewController *topScreen() const;

    // Bottom (root) first, top last. The controller owns them.
    const std::vector<VelViewController *> &stackViewControllers() const { return m_stackViewControllers; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Starts a slide of the screen to x; the view carries the edge shadow while it moves.
    QPropertyAnimation *slide(VelViewController *screen, int fromX, int toX);
    int trailingEdgeX() const;
    bool isShownHere(const VelViewController *screen) const;
    void takeOff(VelViewController *screen);
    void showLoginAfterSessionEnded();

    std::vector<VelViewController *> m_stackViewControllers;
    // Screens of the stack that are sliding out; they leave it when their slide ends.
    QSet<VelViewController *> m_leaving;
    // Screens sliding in, in the order they were pushed; they join the stack when their slide ends.
    std::vector<VelViewController *> m_arriving;
    // The login screen that the last "Unauthorized" put up.
    QPointer<VelViewController> m_sessionEndedLogin;
    const ScreenFactory m_loginScreenFactory;
};
