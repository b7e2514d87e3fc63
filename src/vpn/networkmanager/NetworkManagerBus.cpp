/*
 * Sends asynchronous QtDBus calls to NetworkManager's service on the system bus. call builds the
 * method message, picks a timeout by whether polkit may prompt, and hands the reply to the handler
 * through a watcher owned by the context. property is a call to Properties.Get that unwraps the
 * returned variant. The remaining helpers interpret replies: error text for the log, the errors
 * NetworkManager gives while it is still starting, and lists of object paths.
 */
#include "vpn/networkmanager/NetworkManagerBus.h"

#include "vpn/networkmanager/NetworkManagerNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>

void NetworkManagerBus::registerTypes()
{
    // A function-local static is initialised once, even with concurrent callers, so the
    // registrations run only on the first call.
    static const bool registered = [] {
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<Settings>();
        qDBusRegisterMetaType<QList<QVariantMap>>();
        return true;
    }();
    Q_UNUSED(registered)
}

void NetworkManagerBus::call(QObject *context, const QString &path, QLatin1StringView interface,
                             const QString &method, const QVariantList &arguments, ReplyHandler handler,
                             bool interactive)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(NetworkManagerNames::service, path, interface, method);
    message.setArguments(arguments);
    message.setInteractiveAuthorizationAllowed(interactive);
    // 120 s when polkit may ask the user, otherwise 25 s.
    const auto bound = interactive ? interactiveTimeout : timeout;
    const QDBusPendingCall pending =
        QDBusConnection::systemBus().asyncCall(message, static_cast<int>(bound.count()));
    // The watcher is parented to the context, so destroying the context destroys the watcher and
    // its connection, and the handler never runs. Using the context as the receiver also makes the
    // lambda run on the context's thread.
    auto *watcher = new QDBusPendingCallWatcher(pending, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handler = std::move(handler)](QDBusPendingCallWatcher *finished) {
                         // deleteLater rather than delete, because this runs inside the watcher's
                         // own finished signal.
                         finished->deleteLater();
                         handler(finished->reply());
                     });
}

void NetworkManagerBus::property(QObject *context, const QString &path, QLatin1StringView interface,
                                 const QString &name,
                                 std::function<void(const std::optional<QVariant> &)> handler)
{
    call(context, path, NetworkManagerNames::propertiesInterface, QStringLiteral("Get"),
         {QString(interface), name}, [handler = std::move(handler)](const QDBusMessage &reply) {
             // Error replies and argument-less replies both give nullopt, so the handler cannot
             // tell them apart.
             if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                 handler(std::nullopt);
                 return;
             }
             // Get returns its value wrapped in a D-Bus variant, which is unwrapped here.
             handler(qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant());
         });
}

QString NetworkManagerBus::errorText(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return {};
    }
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

bool NetworkManagerBus::isStillStarting(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    // Only error replies qualify. These three names are the ones a call gets while NetworkManager
    // owns its name but has not yet made its objects.
    return reply.type() == QDBusMessage::ErrorMessage &&
           (name == QLatin1StringView("org.freedesktop.DBus.Error.UnknownMethod") ||
            name == QLatin1StringView("org.freedesktop.DBus.Error.UnknownObject") ||
            name == QLatin1StringView("org.freedesktop.DBus.Error.UnknownInterface"));
}

QStringList NetworkManagerBus::objectPaths(const QVariant &value)
{
    QList<QDBusObjectPath> paths;
    // Accepts both forms: a still-marshalled QDBusArgument is demarshalled into the list, and a
    // value already converted is read as a list directly.
    if (value.canConvert<QDBusArgument>()) {
        value.value<QDBusArgument>() >> paths;
    } else {
        paths = value.value<QList<QDBusObjectPath>>();
    }
    QStringList result;
    result.reserve(paths.size());
    for (const QDBusObjectPath &path : paths) {
        result.append(path.path());
    }
    return result;
}
