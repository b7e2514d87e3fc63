/*
 * Runs the one shared overlay panel over a single set of views that lives inside the main window.
 * Every show first goes through replaceWhatShows, which stops any fade or message time-out still
 * running, hides what was shown, and builds the panel in the current main window or moves it
 * there. The show then sizes the content, places the panel and starts a fade-in held in m_fade. A
 * message chains a hold and a fade-out, m_worker, onto the end of that fade-in; a hint or the
 * spinner stays until hide or the next show. The QPointer members become null when the window that
 * owns the views deletes them.
 */
#include "VelProgressHUD.h"

#include "CustomUI/VelActivityIndicator.h"
#include "CustomUI/VelProgressHUDView.h"
#include "WindowController/MainWindowRegistry.h"
#include "resources/FontBook.h"
#include "resources/NamedColors.h"

#include <QAccessible>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr int panelSide = 100;
constexpr int indicatorSide = 30;
constexpr int labelSideMargin = 10;
// The label sits this far from the panel's top and bottom edges, and labelSideMargin from its
// sides, so a panel is its label plus 20 in width and 40 in height.
constexpr int labelTopBottomMargin = 20;
// A hint's panel starts this many pixels below the pointer; a message's panel starts at the
// pointer.
constexpr int hintDistance = 10;
// The least room a message leaves between itself and the window's sides.
constexpr int windowMargin = 16;

struct LabelStyle
{
    QColor color;
    QFont font;
};

// Text colour and face of the overlay's label.
LabelStyle messageLabelStyle()
{
    return {NamedColors::color(u"FontBlack"), FontBook::shared().font(QStringLiteral("Lato-Regular"), 14)};
}

// The message time counts what a reader sees as characters, not UTF-16 units.
int characterCount(const QString &text)
{
    // Grapheme boundaries count a letter with its combining marks, or a surrogate pair, as one:
    // "é" typed as e plus an accent is 2 UTF-16 units but counts 1. An empty text gives -1 at once
    // and counts 0, so its message gets no hold, only the fades.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

VelProgressHUD &VelProgressHUD::shared()
{
    // The controls' hints go through the overlay from its first use on.
    static VelProgressHUD &hud = []() -> VelProgressHUD & {
        static VelProgressHUD instance;
        HintPresenter::setShared(&instance);
        return instance;
    }();
    return hud;
}

VelProgressHUDView *VelProgressHUD::shareView() const
{
    return m_shareView;
}

VelActivityIndicator *VelProgressHUD::shareProgressIndicator() const
{
    return m_shareProgressIndicator;
}

QLabel *VelProgressHUD::messageLabel() const
{
    return m_messageLabel;
}

bool VelProgressHUD::hasPendingWorker() const
{
    return !m_worker.isNull();
}

bool VelProgressHUD::isShowing() const
{
    // False before the first show, and after the owning window has deleted the panel.
    return m_shareView && m_shareView->isVisible();
}

qreal VelProgressHUD::opacity() const
{
    // 0 while no panel exists; during a fade it is the animated value between 0 and 1.
    return m_opacity ? m_opacity->opacity() : 0.0;
}

void VelProgressHUD::showProgress()
{
    QWidget *window = replaceWhatShows();
    if (!window)
        return;

    // The panel is centred on the content area, so a main window's bars are left out of the
    // centring.
    QRect panel(0, 0, panelSide, panelSide);
    panel.moveCenter(contentRect(window).center());
    m_shareView->setGeometry(panel);

    // (100 − 30) / 2 = 35 on both axes puts the 30-pixel spinner in the middle of the 100-pixel
    // panel.
    m_shareProgressIndicator->setGeometry((panelSide - indicatorSide) / 2, (panelSide - indicatorSide) / 2,
                                          indicatorSide, indicatorSide);
    m_shareProgressIndicator->show();
    m_shareProgressIndicator->startAnimation();
    fadeIn();
}

void VelProgressHUD::showMessage(const QString &text)
{
    showText(text, TextKind::message);
}

void VelProgressHUD::showHint(const QString &text)
{
    showText(text, TextKind::hint);
}

void VelProgressHUD::hide(bool animated)
{
    cancelPendingAnimations();
    // Without animation, or with nothing on screen, the views are hidden at once.
    if (!animated || !isShowing()) {
        removeViews();
        return;
    }
    auto *fadeOut = new QPropertyAnimation(m_opacity, "opacity", m_shareView);
    fadeOut->setDuration(animationDuration);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    // Only a fade that reaches its end hides the views. A fade stopped by a later show does not
    // emit finished, so it cannot hide that show.
    connect(fadeOut, &QAbstractAnimation::finished, this, [this] {
        m_fade = nullptr;
        removeViews();
    });
    m_fade = fadeOut;
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

void VelProgressHUD::showText(const QString &text, TextKind kind)
{
    QWidget *window = replaceWhatShows();
    if (!window)
        return;

    const LabelStyle style = messageLabelStyle();
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, style.color);
    m_messageLabel->setPalette(palette);
    m_messageLabel->setFont(style.font);
    m_messageLabel->setText(text);

    // A hint wraps beyond 200 pixels; a message wraps only beyond the content width less the
    // margins.
    const QSize label =
        labelSize(text, kind == TextKind::hint ? hintMaximumWidth : messageMaximumWidth(window));
    m_messageLabel->setGeometry(labelSideMargin, labelTopBottomMargin, label.width(), label.height());
    m_messageLabel->show();
    // A 120 × 17 label, for example, gives a 140 × 57 panel.
    m_shareView->resize(label.width() + 2 * labelSideMargin, label.height() + 2 * labelTopBottomMargin);

    // Placement needs the final panel size, so it follows the resize.
    place(window, kind);
    fadeIn();
    announce();
    // The connect must follow fadeIn, because m_fade is the fade-in that fadeIn has just started.
    // The character count is taken now, while the text is at hand: 25 characters hold for 2000 ms,
    // then fade over 200 ms.
    if (kind == TextKind::message)
        connect(m_fade, &QAbstractAnimation::finished, this, [this, characters = characterCount(text)] {
            m_fade = nullptr;
            startWorker(characters);
        });
}

QWidget *VelProgressHUD::replaceWhatShows()
{
    cancelPendingAnimations();
    if (isShowing())
        removeViews();
    QWidget *window = MainWindowRegistry::mainWindow();
    // Attaching on every show lets the panel follow a main window that has changed since the last
    // show.
    if (window)
        attachTo(window);
    return window;
}

void VelProgressHUD::attachTo(QWidget *window)
{
    if (m_shareView && m_shareView->parentWidget() == window)
        return;
    // The views are built once, all as children of the panel, so they move with it to another
    // window and are deleted along with it.
    if (!m_shareView) {
        m_shareView = new VelProgressHUDView(window);
        m_opacity = new QGraphicsOpacityEffect(m_shareView);
        m_shareView->setGraphicsEffect(m_opacity);
        m_shareProgressIndicator = new VelActivityIndicator(m_shareView);
        m_shareProgressIndicator->hide();
        m_messageLabel = new QLabel(m_shareView);
        m_messageLabel->setAlignment(Qt::AlignCenter);
        m_messageLabel->setTextFormat(Qt::PlainText);
        m_messageLabel->setTextInteractionFlags(Qt::NoTextInteraction);
        m_messageLabel->setAutoFillBackground(false);
        m_messageLabel->hide();
        m_shareView->hide();
    } else {
        // setParent hides the widget, so the panel stays hidden until fadeIn shows it.
        m_shareView->setParent(window);
    }
}

int VelProgressHUD::messageMaximumWidth(QWidget *window)
{
    // 16 pixels of window margin and 10 of label margin on each side: an 800-pixel content area
    // wraps messages past 800 − 52 = 748.
    return contentRect(window).width() - 2 * (windowMargin + labelSideMargin);
}

// The label's own size for the text on one line, or wrapped to the width when it is wider.
QSize VelProgressHUD::labelSize(const QString &text, int maximumWidth) const
{
    const int natural = m_messageLabel->fontMetrics().horizontalAdvance(text) + 1;
    // Word wrap is on only when the one-line width is over the limit; with it off, sizeHint gives
    // the single-line size.
    m_messageLabel->setWordWrap(natural > maximumWidth);
    if (natural <= maximumWidth)
        return m_messageLabel->sizeHint();
    // Wrapped, the label takes the whole limit as its width and the height its text needs at that
    // width.
    return {maximumWidth, m_messageLabel->heightForWidth(maximumWidth)};
}

// With the pointer over the content, the panel's top edge goes to the pointer (a hint's 10 below
// it), centred across it, then moved back inside the content. A message asked for from the keyboard
// or the tray, with the pointer elsewhere, is centred where it is seen.
void VelProgressHUD::place(QWidget *window, TextKind kind)
{
    const QRect content = contentRect(window);
    // The pointer is made relative to the content area, so both the test and the clamp below work
    // in content coordinates.
    const QPoint pointer = window->mapFromGlobal(QCursor::pos()) - content.topLeft();
    const QSize size = m_shareView->size();
    if (!QRect(QPoint(), content.size()).contains(pointer)) {
        QRect centred(QPoint(), size);
        centred.moveCenter(content.center());
        m_shareView->move(centred.topLeft());
        return;
    }
    const int x = pointer.x() - size.width() / 2;
    const int y = pointer.y() + (kind == TextKind::hint ? hintDistance : 0);
    // For example, with content 400 wide, a panel 140 wide and the pointer at x 380, x = 310 is
    // clamped to 260. A panel wider than the content gets an upper bound of 0 and sits at the left
    // edge.
    const QPoint inside(std::clamp(x, 0, std::max(0, content.width() - size.width())),
                        std::clamp(y, 0, std::max(0, content.height() - size.height())));
    m_shareView->move(content.topLeft() + inside);
}

// Screen readers present a newly shown alert: the panel carries the text as an alert's name.
void VelProgressHUD::announce()
{
    // Assistive tools read the text through the panel's accessibleText, which returns its label
    // only while that label is visible.
    QAccessibleEvent alert(m_shareView.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void VelProgressHUD::fadeIn()
{
    // The opacity is set to 0 before show, so the panel does not appear at full opacity ahead of
    // the first frame of the fade.
    m_opacity->setOpacity(0.0);
    m_shareView->show();
    // raise puts the panel above sibling widgets that were added to the window after it.
    m_shareView->raise();
    auto *animation = new QPropertyAnimation(m_opacity, "opacity", m_shareView);
    animation->setDuration(animationDuration);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VelProgressHUD::startWorker(int characters)
{
    // The hold and the fade-out run one after the other on the same opacity effect. The group is
    // parented to the panel, so it is deleted along with it.
    auto *worker = new QSequentialAnimationGroup(m_shareView);
    // Holding the opacity rather than a pause keeps the wait on the animation clock: Qt times pauses
    // on its own wall-clock timer, which no installed animation driver reaches.
    auto *hold = new QPropertyAnimation(m_opacity, "opacity", worker);
    hold->setDuration(characters * messageTimePerCharacter);
    hold->setStartValue(1.0);
    hold->setEndValue(1.0);
    worker->addAnimation(hold);
    auto *fadeOut = new QPropertyAnimation(m_opacity, "opacity", worker);
    fadeOut->setDuration(animationDuration);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    worker->addAnimation(fadeOut);
    // As with hide's fade, only a group that reaches its end hides the views; a stop from
    // cancelPendingAnimations does not.
    connect(worker, &QAbstractAnimation::finished, this, [this] {
        m_worker = nullptr;
        removeViews();
    });
    m_worker = worker;
    worker->start(QAbstractAnimation::DeleteWhenStopped);
}

void VelProgressHUD::removeViews()
{
    if (!m_shareView)
        return;
    m_shareProgressIndicator->stopAnimation();
    m_shareProgressIndicator->hide();
    // Clearing the label also empties the panel's accessible text.
    m_messageLabel->clear();
    m_messageLabel->hide();
    m_shareView->hide();
}

void VelProgressHUD::cancelPendingAnimations()
{
    if (m_worker)
        m_worker->stop();
    if (m_fade)
        m_fade->stop();
    m_worker = nullptr;
    m_fade = nullptr;
}

// The window's content area: a main window's central widget, otherwise the whole window.
QRect VelProgressHUD::contentRect(QWidget *window)
{
    // The central widget's geometry is given in window coordinates, which are the panel's
    // coordinates too, so the rectangle places the panel directly.
    if (const auto *mainWindow = qobject_cast<QMainWindow *>(window);
        mainWindow && mainWindow->centralWidget())
        return mainWindow->centralWidget()->geometry();
    return window->rect();
}
