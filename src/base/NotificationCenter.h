#pragma once

#include <QObject>

class QString;

// The application's notification centre: one process-wide object with one signal per notification
// name. The centre lives on the application's thread, where the observers live. Posted there, the
// signal is emitted at once and, because observers connect with observe(), every handler runs before
// post() returns; posted on another thread (a ping run's), it is emitted on the application's thread
// a moment later. An observer that is destroyed is disconnected by Qt and receives nothing further.
class NotificationCenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCenter)

public:
    static NotificationCenter &instance();

    // Posts a notification by its name; returns false for a name this centre does not carry
    // ("killLauncherApp" travels on the session bus instead).
    bool post(const QString &name);

    // Connects an observer for synchronous delivery on the centre's thread.
    template <typename Signal, typename Receiver, typename Handler>
    static QMetaObject::Connection observe(Signal signal, const Receiver *receiver, Handler handler)
    {
        return connect(&instance(), signal, receiver, handler, Qt::DirectConnection);
    }

Q_SIGNALS:
    void vpnStatus();
    void newServerList();
    void didLogout();
    void newLog();
    void newPings();
    void unauthorized();
    void blockTrafficWhenOff();

private:
    NotificationCenter();
};
