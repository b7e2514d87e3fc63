#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QDBusPendingCallWatcher;
class SecretServiceCipher;

// The keychain's items (the attributes of KeychainWrapper) reached through asynchronous D-Bus calls
// to the Secret Service, in an encrypted session. Answers come on the thread that owns it, through
// its event loop: the interface thread never waits for the Secret Service. Requests run one after
// another, in the order they were made.
//
// Each step of a request is bounded, so a dead or hung service fails the request instead of
// leaving it pending; only the service's own unlock prompt, which waits for the user, gets a
// longer bound. A locked default collection is unlocked through that prompt. Each failure writes
// one log line, without secrets.
class AsyncKeychain final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AsyncKeychain)

public:
    enum class Status {
        ok,
        // No Secret Service answers, or it has no default collection.
        missing,
        // The collection stayed locked: the user dismissed the unlock prompt, or none could be shown.
        locked,
        // The service answered with an error, or the item is gone.
        failed,
    };

    using StoreDone = std::function<void(Status status, const QByteArray &reference)>;
    using ReadDone = std::function<void(Status status, const std::optional<QByteArray> &data)>;
    using ReadAllDone = std::function<void(Status status, const QMap<QString, QByteArray> &values)>;

    static constexpr std::chrono::milliseconds defaultStepBound{3000};
    static constexpr std::chrono::milliseconds defaultPromptBound{120000};

    explicit AsyncKeychain(QString serviceName, std::optional<QString> accessGroup = std::nullopt,
                           QObject *parent = nullptr);
    ~AsyncKeychain() override;

    void setBounds(std::chrono::milliseconds step, std::chrono::milliseconds prompt);

    // Replaces every item of the key with one holding the value; done with the new item's
    // persistent reference (its D-Bus object path).
    void store(const QString &key, const QByteArray &value, StoreDone done);
    // The data of the item a persistent reference names, when that item is one of this keychain's.
    void readReference(const QByteArray &reference, ReadDone done);
    // The data of every item of this keychain, by key, in one search. Never prompts: a locked
    // default collection ends the request as locked, since nobody may be there to answer.
    void readAll(ReadAllDone done);
    // Stores the value as store() does, or removes every item of the key when there is none.
    void write(const QString &key, const std::optional<QByteArray> &value);

    // Drops the requests not yet started and cancels the step under way, whose request then fails:
    // for an owner that has given up on the keyring.
    void abandonPending();

    bool isBusy() const { return m_running; }
    // Runs the event loop until every request made so far has ended (each step is bounded): for an
    // owner that is about to go away with writes still under way.
    void finishPending();

    static QString statusName(Status status);

Q_SIGNALS:
    // After each write() (removed: there was no value), with how it went.
    void written(const QString &key, bool removed, AsyncKeychain::Status status);
    // No request is pending any more.
    void idle();

private Q_SLOTS:
    void promptCompleted(bool dismissed, const QDBusVariant &result);

private:
    using Then = std::function<void()>;
    using Failed = std::function<void(Status status)>;
    using Answered = std::function<void(const QDBusMessage &reply)>;
    using Collected = std::function<void(const QDBusObjectPath &collection)>;
    using Located = std::function<void(const std::optional<QDBusObjectPath> &collection)>;
    using Prompted = std::function<void(const std::optional<QDBusVariant> &result)>;
    using Paths = QList<QDBusObjectPath>;
    using Searched = std::function<void(const Paths &unlocked, const Paths &locked)>;

    void enqueue(std::function<void()> start);
    void finishRequest();
    // One bounded call; a failed or unanswered one logs the failure and ends in failed(status).
    void call(const QDBusMessage &message, const QString &failure, Status status, Answered answered,
              Failed failed);
    void stepFinished(QDBusPendingCallWatcher *watcher, const Answered &answered);
    void failStepLater(const QDBusError &error);
    // Runs the service's prompt, if the answer needs one; the result is empty when it was dismissed,
    // failed or took longer than the prompt bound.
    void runPrompt(const QString &prompt, const QString &failure, Prompted prompted);
    void promptTimedOut();
    void endPrompt(const std::optional<QDBusVariant> &result);
    void closeSession();

    // Opens the encrypted session a secret crosses the bus in; only a step that carries one needs it.
    void withSession(Then next, Failed failed);
    void withDefaultCollection(Located next, Failed failed);
    enum class Unlocking {
        prompt,
        never,
    };
    void withUnlockedDefaultCollection(Unlocking unlocking, Collected next, Failed failed);
    // Asks the service to unlock the object (a collection or an item) through its own prompt.
    void unlock(const QDBusObjectPath &object, Then next, Failed failed);
    void replaceItem(const QDBusObjectPath &collection, const QString &key, const QByteArray &value,
                     StoreDone done);
    void createItem(const QDBusObjectPath &collection, const QString &key, const QByteArray &value,
                    StoreDone done);
    void clear(const QString &key, Then next, Failed failed);
    // This application's items whose attributes include the query's.
    void search(const QMap<QString, QString> &query, const QString &failure, Searched next, Failed failed);
    void deleteEach(Paths items, Then next, Failed failed);
    void loadSecret(const QDBusObjectPath &item, ReadDone done, Failed failed);
    void collectKeys(Paths items, QMap<QString, QByteArray> secrets, QMap<QString, QByteArray> values,
                     ReadAllDone done, Failed failed);

    QMap<QString, QString> serviceQuery() const;
    QMap<QString, QString> keyQuery(const QString &key) const;

    const QString m_serviceName;
    const std::optional<QString> m_accessGroup;
    std::chrono::milliseconds m_stepBound = defaultStepBound;
    std::chrono::milliseconds m_promptBound = defaultPromptBound;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    QDBusConnection m_bus;
    // The session of the request under way; closed when the request ends.
    std::unique_ptr<SecretServiceCipher> m_cipher;
    QDBusObjectPath m_session;
    // The call under way and what ends its request when it is abandoned.
    QPointer<QDBusPendingCallWatcher> m_step;
    std::function<void(const QDBusError &error)> m_stepFailed;
    QString m_prompt;
    QString m_promptFailure;
    Prompted m_prompted;
    QTimer m_promptTimer;
};
