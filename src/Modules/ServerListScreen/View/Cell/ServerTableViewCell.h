#pragma once

#include "api/models/ServerModel.h"
#include "base/WeakDelegate.h"

#include <QWidget>

#include <chrono>
#include <optional>

class FavouriteToggle;
class FillView;
class ImageView;
class QLabel;
class QSequentialAnimationGroup;
class RemoteImageSource;
class ServerTableViewCellDelegate;
class SignalView;

// One row of the servers screen: the server's flag, its city, its signal level and a star that marks
// it as a favourite. A click on the star flips it; marking plays a short bounce (shrink, overshoot,
// settle) and tells the delegate only when the bounce has ended, so a second click during the bounce
// is what the delegate finds then. A click anywhere else passes through to the table as a row click.
// From the keyboard the star is a check box in the tab order, flipped with Space.
class ServerTableViewCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerTableViewCell)
    Q_PROPERTY(qreal starScale READ starScale WRITE setStarScale)

public:
    static constexpr QSize flagSize{22, 16};
    static constexpr qreal flagCornerRadius = 2;
    static constexpr int flagLeft = 32;
    static constexpr int nameSpacing = 12;
    static constexpr int signalRightInset = 58;
    static constexpr int starRightInset = 32;
    static constexpr int dividerInset = 20;
    // The star's bounce: scale and duration of each step, one after the other.
    static constexpr qreal starShrunkScale = 0.5;
    static constexpr qreal starOvershootScale = 1.2;
    static constexpr std::chrono::milliseconds starShrinkDuration{150};
    static constexpr std::chrono::milliseconds starOvershootDuration{200};
    static constexpr std::chrono::milliseconds starSettleDuration{100};

    // Flags come from the image source; without one the flag stays empty.
    explicit ServerTableViewCell(RemoteImageSource *imageSource, QWidget *parent = nullptr);
    // A bounce still playing is cut short and its change delivered, so a star the user filled is
    // never lost because the row scrolled away or the list was reloaded.
    ~ServerTableViewCell() override;

    ServerTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    // Held weakly.
    void setDelegate(ServerTableViewCellDelegate *delegate) { m_delegate.reset(delegate); }

    const std::optional<ServerModel> &model() const { return m_model; }
    // A present server starts loading its flag and shows its city; an absent one changes nothing else.
    void setModel(const std::optional<ServerModel> &model);

    bool isFavourite() const { return m_isFavourite; }
    // Sets the state and the star's picture to match.
    void setFavourite(bool favourite);

    // The star was clicked.
    void tapGestureRecognizerFired();
    bool isStarAnimating() const;

    ImageView *flagImageView() const { return m_flagImageView; }
    QLabel *nameLabel() const { return m_nameLabel; }
    ImageView *favouriteImageView() const { return m_favouriteImageView; }
    FavouriteToggle *favouriteToggle() const { return m_favouriteToggle; }
    SignalView *signalLevelView() const { return m_signalLevelView; }
    FillView *dividerLineView() const { return m_dividerLineView; }

    // Where a click flips the star: the star with a margin around it, in the cell's coordinates.
    QRect starHitRect() const;

    qreal starScale() const { return m_starScale; }
    void setStarScale(qreal scale);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFlag(const QPixmap &flag);
    void startStarBounce();
    void notifyDelegate();
    void layOut();
    void layOutStar();
    void elideName();

    WeakDelegate<ServerTableViewCellDelegate> m_delegate;
    std::optional<ServerModel> m_model;
    bool m_isFavourite = false;
    RemoteImageSource *const m_imageSource;

    ImageView *const m_flagImageView;
    QLabel *const m_nameLabel;
    ImageView *const m_favouriteImageView;
    FavouriteToggle *const m_favouriteToggle;
    SignalView *const m_signalLevelView;
    FillView *const m_dividerLineView;

    qreal m_starScale = 1.0;
    QSequentialAnimationGroup *m_starAnimation = nullptr;
    bool m_starPressed = false;
};
