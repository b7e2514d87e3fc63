/*
 * Builds and lays out one server row: flag, city, signal level, divider, and a star with a
 * keyboard toggle over it. Mouse clicks within starHitRect and the toggle's action both reach
 * tapGestureRecognizerFired. Unmarking reports to the delegate at once. Marking runs a three-step
 * animation on the starScale property, which re-lays out the star on each frame, and reports when
 * the group finishes or when the cell is destroyed mid-bounce.
 */
#include "Modules/ServerListScreen/View/Cell/ServerTableViewCell.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/RemoteImageSource.h"
#include "CustomUI/SignalView.h"
#include "Modules/ServerListScreen/View/Cell/FavouriteToggle.h"
#include "Modules/ServerListScreen/View/Cell/ServerTableViewCellDelegate.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"
#include "resources/NamedImages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString favouriteImageName = QStringLiteral("favouriteIcon");
const QString notFavouriteImageName = QStringLiteral("notFavouriteIcon");
// The star answers clicks a little beyond its picture, so it is easy to hit.
constexpr int starHitMargin = 8;

// The flag filled into the flag box (cropped, never stretched) with rounded corners, at the
// screen's density.
QPixmap roundedFlag(const QPixmap &flag, QSize box, qreal cornerRadius, qreal devicePixelRatio)
{
    // Works in device pixels: a 22 by 16 box at ratio 2 is 44 by 32. A 60 by 40 flag, expanded to
    // cover that box, becomes 48 by 32 and is drawn at x -2, so the clip cuts two columns from
    // each side.
    const QSize pixels = box * devicePixelRatio;
    const QPixmap filled = flag.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap rounded(pixels);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), cornerRadius * devicePixelRatio,
                        cornerRadius * devicePixelRatio);
    painter.setClipPath(clip);
    painter.drawPixmap(QPoint((pixels.width() - filled.width()) / 2, (pixels.height() - filled.height()) / 2),
                       filled);
    painter.end();
    // Setting the ratio back makes the pixmap paint at the box's logical size, 22 by 16 in the
    // example.
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

// No start value is set, so each step starts from the current starScale, which in a sequential
// group is where the previous step ended.
QPropertyAnimation *starStep(QObject *target, qreal scale, std::chrono::milliseconds duration)
{
    auto *step = new QPropertyAnimation(target, "starScale");
    step->setEndValue(scale);
    step->setDuration(static_cast<int>(duration.count()));
    step->setEasingCurve(QEasingCurve::InOutQuad);
    return step;
}

} // namespace

ServerTableViewCell::ServerTableViewCell(RemoteImageSource *imageSource, QWidget *parent)
    : QWidget(parent)
    , m_imageSource(imageSource)
    , m_flagImageView(new ImageView(this))
    , m_nameLabel(new QLabel(this))
    , m_favouriteImageView(new ImageView(notFavouriteImageName, this))
    , m_favouriteToggle(new FavouriteToggle(this))
    , m_signalLevelView(new SignalView(this))
    , m_dividerLineView(new FillView(NamedColors::color(u"Divider"), this))
{
    // The city is the backend's text, shown as it is and never read as markup.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setFont(FontBook::shared().font(QStringLiteral("Lato-Regular"), 14));
    QPalette namePalette = m_nameLabel->palette();
    namePalette.setColor(QPalette::WindowText, NamedColors::color(u"FontBlack"));
    m_nameLabel->setPalette(namePalette);
    m_nameLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_favouriteImageView->setCursor(Qt::PointingHandCursor);
    // Space on the toggle flips the star through the same path as a mouse click on it.
    connect(m_favouriteToggle, &FavouriteToggle::triggered, this,
            &ServerTableViewCell::tapGestureRecognizerFired);
    layOut();
}

ServerTableViewCell::~ServerTableViewCell()
{
    // stop does not emit finished, so the change is delivered here by hand. Otherwise a mark made
    // during a bounce would never reach the delegate.
    if (isStarAnimating()) {
        m_starAnimation->stop();
        notifyDelegate();
    }
}

void ServerTableViewCell::setModel(const std::optional<ServerModel> &model)
{
    m_model = model;
    if (!m_model)
        return;
    m_nameLabel->setText(m_model->city);
    m_favouriteToggle->setAccessibleTitle(
        localized(QStringLiteral("text_favourite_server")).arg(m_model->city));
    elideName();
    // Only a valid absolute URL, parsed in strict mode, is requested. A relative or malformed icon
    // leaves the flag empty.
    const QUrl flagUrl(m_model->icon, QUrl::StrictMode);
    if (m_imageSource != nullptr && flagUrl.isValid() && !flagUrl.isRelative())
        m_imageSource->loadImage(flagUrl, this, [this](const QPixmap &flag) { showFlag(flag); });
}

void ServerTableViewCell::showFlag(const QPixmap &flag)
{
    if (flag.isNull())
        return;
    m_flagImageView->setPixmap(roundedFlag(flag, flagSize, flagCornerRadius, devicePixelRatioF()));
}

void ServerTableViewCell::setFavourite(bool favourite)
{
    m_isFavourite = favourite;
    m_favouriteImageView->setImageName(favourite ? favouriteImageName : notFavouriteImageName);
    m_favouriteToggle->setChecked(favourite);
}

void ServerTableViewCell::tapGestureRecognizerFired()
{
    if (!m_model)
        return;
    // Unmarking reports at once. A second click during a bounce therefore reports immediately, and
    // the bounce's end reports again with the row's state at that moment.
    if (m_isFavourite) {
        setFavourite(false);
        notifyDelegate();
        return;
    }
    setFavourite(true);
    startStarBounce();
}

bool ServerTableViewCell::isStarAnimating() const
{
    return m_starAnimation != nullptr && m_starAnimation->state() == QAbstractAnimation::Running;
}

void ServerTableViewCell::startStarBounce()
{
    // A bounce already playing is replaced; its end would otherwise report the change twice.
    if (m_starAnimation != nullptr) {
        m_starAnimation->stop();
        m_starAnimation->deleteLater();
    }
    // The steps run one after the other: starScale goes to 0.5 in 150 ms, to 1.2 in 200 ms, and
    // back to 1.0 in 100 ms, 450 ms in all.
    m_starAnimation = new QSequentialAnimationGroup(this);
    m_starAnimation->addAnimation(starStep(this, starShrunkScale, starShrinkDuration));
    m_starAnimation->addAnimation(starStep(this, starOvershootScale, starOvershootDuration));
    m_starAnimation->addAnimation(starStep(this, 1.0, starSettleDuration));
    connect(m_starAnimation, &QAbstractAnimation::finished, this, &ServerTableViewCell::notifyDelegate);
    m_starAnimation->start();
}

void ServerTableViewCell::notifyDelegate()
{
    // Nothing is reported without both a delegate and a model. The delegate reads isFavourite()
    // from the row itself.
    if (ServerTableViewCellDelegate *target = delegate(); target != nullptr && m_model)
        target->favouriteDidChange(this, *m_model);
}

QRect ServerTableViewCell::starHitRect() const
{
    // Computed left to right from the resting star size, then mirrored for right-to-left layouts.
    // A 24-wide star in a 300-wide row spans x 244 to 268, and its hit area spans 236 to 276.
    const QSize starSize = NamedImages::size(favouriteImageName);
    const QRect star(QPoint(width() - starRightInset - starSize.width(), (height() - starSize.height()) / 2),
                     starSize);
    return QStyle::visualRect(layoutDirection(), rect(),
                              star.adjusted(-starHitMargin, -starHitMargin, starHitMargin, starHitMargin));
}

void ServerTableViewCell::setStarScale(qreal scale)
{
    m_starScale = scale;
    layOutStar();
}

void ServerTableViewCell::mousePressEvent(QMouseEvent *event)
{
    // Presses outside the hit area are ignored so they reach the table as row clicks. A star press
    // is remembered for the release.
    m_starPressed = event->button() == Qt::LeftButton && starHitRect().contains(event->position().toPoint());
    if (m_starPressed)
        event->accept();
    else
        event->ignore();
}

void ServerTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    // exchange clears the press flag on every release. A release that follows a press elsewhere,
    // or that comes from another button, is passed on.
    if (!std::exchange(m_starPressed, false) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (starHitRect().contains(event->position().toPoint()))
        tapGestureRecognizerFired();
}

void ServerTableViewCell::resizeEvent(QResizeEvent *)
{
    layOut();
}

void ServerTableViewCell::layOut()
{
    setDirectionalGeometry(m_flagImageView,
                           QRect(QPoint(flagLeft, (height() - flagSize.height()) / 2), flagSize));
    const QSize signalSize = m_signalLevelView->sizeHint();
    const int signalLeft = width() - signalRightInset - signalSize.width();
    setDirectionalGeometry(m_signalLevelView,
                           QRect(QPoint(signalLeft, (height() - signalSize.height()) / 2), signalSize));
    // The name column starts right of the flag, at 32 + 22 + 12 = 66, and ends 12 before the
    // signal view, clamped to zero width on narrow rows.
    const int nameLeft = flagLeft + flagSize.width() + nameSpacing;
    const int nameHeight = m_nameLabel->sizeHint().height();
    setDirectionalGeometry(m_nameLabel, nameLeft, (height() - nameHeight) / 2,
                           std::max(0, signalLeft - nameSpacing - nameLeft), nameHeight);
    // A label aligns a city by the city's own script; the row wants it beside the flag either way.
    m_nameLabel->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                              Qt::AlignVCenter);
    elideName();
    setDirectionalGeometry(m_dividerLineView, dividerInset, height() - 1,
                           std::max(0, width() - 2 * dividerInset), 1);
    m_favouriteToggle->setGeometry(starHitRect());
    layOutStar();
}

void ServerTableViewCell::layOutStar()
{
    // The star grows and shrinks about its own centre.
    const QSizeF restingSize = NamedImages::size(favouriteImageName);
    // The centre stays at the resting star's centre, so at scale 0.5 the picture is half-size
    // around the same point. toAlignedRect rounds outward to whole pixels.
    const QPointF centre(width() - starRightInset - restingSize.width() / 2, height() / 2.0);
    const QSizeF scaled = restingSize * m_starScale;
    setDirectionalGeometry(
        m_favouriteImageView,
        QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled).toAlignedRect());
}

void ServerTableViewCell::elideName()
{
    if (!m_model)
        return;
    // Elides from the full city rather than the label's text, so a wider row shows more of it
    // again. setText is skipped when nothing changed.
    const QString elided =
        m_nameLabel->fontMetrics().elidedText(m_model->city, Qt::ElideRight, m_nameLabel->width());
    if (elided != m_nameLabel->text())
        m_nameLabel->setText(elided);
}
