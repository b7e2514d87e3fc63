#pragma once

#include "CustomUI/RemoteImageSource.h"
#include "api/models/ServerModel.h"

#include <QList>
#include <QStringList>
#include <QUrl>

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

} // namespace ScreenFixtures
