#pragma once

#include <QDBusMessage>
#include <QLatin1StringView>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// Asynchronous calls to NetworkManager on the system bus. Every reply is handled on the event loop
// of the context's thread; when the context goes first, its handler never runs.
class NetworkManagerBus final
{
public:
    // A connection's settings (a{sa{sv}}) and a string dictionary (a{ss}).
    using Settings = QMap<QString, QVariantMap>;
    using StringMap = QMap<QString, QString>;
    using ReplyHandler = std::function<void(const QDBusMessage &reply)>;

    // Long enough for polkit to ask the user, when the desktop's policy wants that.
    static constexpr std::chrono::milliseconds interactiveTimeout{120'000};
    static constexpr std::chrono::milliseconds timeout{25'000};

    NetworkManagerBus() = delete;

    // The D-Bus forms of Settings, StringMap and lists of dictionaries (aa{sv}); safe to call more
    // than once.
    static void registerTypes();

    // A method call to NetworkManager. Interactive calls let polkit ask the user for
    // authorisation (an authentication agent of the desktop), as a network applet does.
    static void call(QObject *context, const QString &path, QLatin1StringView interface,
                     const QString &method, const QVariantList &arguments, ReplyHandler handler,
                     bool interactive = false);

    // One property; nothing when it cannot be read.
    static void property(QObject *context, const QString &path, QLatin1StringView interface,
                         const QString &name, std::function<void(const std::optional<QVariant> &)> handler);

    // The error's name and message of a failed reply, for the log; empty for a successful one.
    static QString errorText(const QDBusMessage &reply);

    // NetworkManager owns its bus name a moment before it has made its objects: a call then fails
    // as if the object or method did not exist, and succeeds a little later.
    static bool isStillStarting(const QDBusMessage &reply);
    static constexpr std::chrono::milliseconds startingPause{250};
    static constexpr int startingAttempts = 60;

    // A D-Bus value of a property or signal as a list of object paths (ao).
    static QStringList objectPaths(const QVariant &value);
};
