/*
 * Shows the connection state as a pill: a capsule fill slides across an accent background while
 * the label and lock change at the start of each slide. applyState picks the fill's start offset
 * and colour, and a property animation drives the fillOffset property through setFillOffset to
 * restingOffset. The fill is width + height long. An offset of -h/2 makes it cover the pill, and w
 * + h/2 puts it past the right edge. Resizes retarget a running slide, or snap a still fill to its
 * resting place.
 */
#include "ConnectionProgressView.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

ConnectionProgressView::ConnectionProgressView(QWidget *parent)
    : QWidget(parent)
    , m_animateView(new FillView(NamedColors::color(u"BackgroundLightRed"), this))
    , m_stateLabel(new QLabel(this))
    , m_lockImageView(new ImageView(this))
    , m_slide(new QPropertyAnimation(this, "fillOffset", this))
{
    // Registers this widget with assistive tools so that accessibleText and accessibleRole are
    // read from it.
    installAccessibilityFactory();
    // A negative radius makes the fill a capsule with ends of half its height.
    m_animateView->setCornerRadius(-1);
    m_stateLabel->setTextFormat(Qt::PlainText);
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setFont(FontBook::shared().font(QStringLiteral("Lato-Medium"), 20));
    // An invalid named colour leaves the label's palette unchanged.
    if (const QColor white = NamedColors::color(u"FontWhite"); white.isValid()) {
        QPalette palette = m_stateLabel->palette();
        palette.setColor(QPalette::WindowText, white);
        m_stateLabel->setPalette(palette);
    }
    showStatus(QStringLiteral("text_unsecured"), QStringLiteral("lock_open_icon"));

    m_slide->setDuration(int(animationDuration.count()));
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    // The flag read by isRunAnimation is cleared only when a slide ends. A stop() does not emit
    // finished, and applyState sets the flag again at once anyway.
    connect(m_slide, &QPropertyAnimation::finished, this, [this] { m_isRunAnimation = false; });
    resize(sizeHint());
    // Places the fill at the initial -21, which is -h/2 for the 42-high hint, so the red fill
    // covers the pill.
    setFillOffset(m_fillOffset);
    layOutContent();
}

void ConnectionProgressView::applyState(ConnectionProgressViewState state)
{
    // Stopping first lets a new state take over mid-slide; the new slide starts from its own fixed
    // offset, not from where the old one stopped.
    m_slide->stop();
    m_state = state;
    const qreal w = width();
    const qreal h = height();
    qreal start = 0;
    switch (state) {
    case ConnectionProgressViewState::secure:
        // With the 387 x 42 hint, secure slides from -408 to -21: the fill comes in from the left
        // and covers the pill.
        start = -(h / 2 + w);
        m_animateView->setColor(NamedColors::color(u"BackgroundLightGreen"));
        showStatus(QStringLiteral("text_secured"), QStringLiteral("lock_close_icon"));
        break;
    case ConnectionProgressViewState::connecting:
    case ConnectionProgressViewState::reconnecting:
    case ConnectionProgressViewState::disconnecting:
        // Changing states slide from -21, covering the pill, to 408, which is past the right edge.
        start = -h / 2;
        m_animateView->setColor(NamedColors::color(u"BackgroundLightRed"));
        showChange(state);
        break;
    case ConnectionProgressViewState::unsecured:
        // Unsecured slides from 366, with only 21 pixels on the pill, back to -21.
        start = w - h / 2;
        m_animateView->setColor(NamedColors::color(u"BackgroundLightRed"));
        showStatus(QStringLiteral("text_unsecured"), QStringLiteral("lock_open_icon"));
        break;
    }
    setFillOffset(start);
    m_isRunAnimation = true;
    m_slide->setStartValue(start);
    m_slide->setEndValue(restingOffset(state));
    m_slide->start();
}

qreal ConnectionProgressView::restingOffset(ConnectionProgressViewState state) const
{
    const qreal h = height();
    // A changing state leaves the fill off the pill to the right; every other state rests with it
    // covering the pill.
    return isChanging(state) ? width() + h / 2 : -h / 2;
}

bool ConnectionProgressView::isChanging(ConnectionProgressViewState state)
{
    return state == ConnectionProgressViewState::connecting ||
           state == ConnectionProgressViewState::reconnecting ||
           state == ConnectionProgressViewState::disconnecting;
}

// While the tunnel changes the pill says what is happening, never what was true before.
void ConnectionProgressView::showChange(ConnectionProgressViewState state)
{
    QString key = QStringLiteral("status_connecting");
    if (state == ConnectionProgressViewState::reconnecting)
        key = QStringLiteral("status_reconnecting");
    else if (state == ConnectionProgressViewState::disconnecting)
        key = QStringLiteral("status_disconnecting");
    setStatusText(localized(key), QStringLiteral("lock_open_icon"));
}

void ConnectionProgressView::setFillOffset(qreal offset)
{
    m_fillOffset = offset;
    // Rounds the offset to whole pixels and gives the fill the pill's height. The child widget is
    // clipped to the pill.
    setDirectionalGeometry(m_animateView, qRound(offset), 0, width() + height(), height());
}

void ConnectionProgressView::showStatus(const QString &statusKey, const QString &lockImage)
{
    // The status text is the localised prefix, a space, then the localised state.
    setStatusText(localized(QStringLiteral("Connect-Connection")) + QLatin1Char(' ') + localized(statusKey),
                  lockImage);
}

void ConnectionProgressView::setStatusText(const QString &text, const QString &lockImage)
{
    m_stateLabel->setText(text);
    m_lockImageView->setImageName(lockImage);
    layOutContent();
    // Tools are told the name changed only while accessibility is active, which skips the event
    // otherwise.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString ConnectionProgressView::accessibleText() const
{
    return m_stateLabel->text();
}

void ConnectionProgressView::layOutContent()
{
    // The label is centred in the pill; the lock ends where the label begins.
    const QSize text = m_stateLabel->sizeHint().boundedTo(size());
    const QRect label(QPoint((width() - text.width()) / 2, (height() - text.height()) / 2), text);
    setDirectionalGeometry(m_stateLabel, label);
    const QSize lock = m_lockImageView->sizeHint();
    // For example, a 200-wide label in the 387-wide pill starts at 93, so a 20-wide lock sits at
    // 73. Both are mirrored in right-to-left layouts.
    setDirectionalGeometry(m_lockImageView, label.left() - lock.width(), (height() - lock.height()) / 2,
                           lock.width(), lock.height());
}

void ConnectionProgressView::paintEvent(QPaintEvent *)
{
    const QColor base = NamedColors::color(NamedColors::accentName);
    // The accent colour is what shows wherever the fill has slid away.
    QPainter(this).fillRect(rect(), base);
}

void ConnectionProgressView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running slide keeps its position but aims at the resting offset for the new size; a still
    // fill jumps straight to that resting offset.
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->setEndValue(restingOffset(m_state));
    else
        m_fillOffset = restingOffset(m_state);
    // Reapplies the offset so the fill's length follows the new width + height.
    setFillOffset(m_fillOffset);
    layOutContent();
}
