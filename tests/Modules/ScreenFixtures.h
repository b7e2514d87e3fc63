#pragma once

#include "CustomUI/RemoteImageSource.h"
#include "NavigationController/VelViewController.h"
#include "api/models/ServerModel.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class AnimationClock;
class VelNavigationController;

// What the screen tests share: servers to put in the cache, and flags painted here in place of the
// image loader's downloads.
namespace ScreenFixtures {

// A server on loopback with a flag address of its country.
ServerModel server(qint64 id, const QString &name, const QString &city, const QString &countryCode);

// count servers with cities spread over a few dozen names, as a large catalogue has them.
QList<ServerModel> manyServers(int count);

// Paints a flag for the country in the address's last path piece ("de.png"): three stripes in
// colours picked from the country code, as the loader would hand a downloaded one over.
class PaintedFlags final : public RemoteImageSource
{
public:
    void loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done) override;

    // Every address asked for, in order.
    const QList<QUrl> &requested() const { return m_requested; }
    void forget() { m_requested.clear(); }

private:
    QList<QUrl> m_requested;
};

// A shown window of the main window's size holding a navigation controller over a placeholder root
// screen, for the screen under test to be pushed onto.
class NavigationWindow final
{
    Q_DISABLE_COPY_MOVE(NavigationWindow)

public:
    static constexpr QSize size{387, 656};

    NavigationWindow();

    bool exposed();

    // Pushes the screen over the root and moves the clock past the slide.
    void push(std::unique_ptr<VelViewController> screen, AnimationClock &clock);

    VelNavigationController *navigation() const { return m_navigation; }

private:
    QWidget m_window;
    VelNavigationController *const m_navigation;
};

} // namespace ScreenFixtures
