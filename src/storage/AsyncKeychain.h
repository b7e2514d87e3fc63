#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

using SecretItemObject = struct _SecretItem;
using SecretServiceObject = struct _SecretService;
using GCancellableObject = struct _GCancellable;

// The keychain's items (the attributes of KeychainWrapper) reached through libsecret's
// asynchronous calls. Its answers come on the thread that owns it, from that thread's default
// main context, which Qt's event dispatcher runs: the interface thread never waits for the Secret
// Service. Requests run one after another, in the order they were made.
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

private:
    using Service = std::shared_ptr<SecretServiceObject>;
    using Then = std::function<void()>;
    using Failed = std::function<void(Status status)>;

    void enqueue(std::function<void()> start);
    void finishRequest();
    // Starts a bounded step; the cancellable passed to it is cancelled when the bound passes.
    GCancellableObject *beginStep(std::chrono::milliseconds bound);
    void endStep();

    void withService(std::function<void(const Service &service)> next, Failed failed);
    enum class Unlocking {
        prompt,
        never,
    };
    void withUnlockedDefaultCollection(const Service &service, Unlocking unlocking, Then next, Failed failed);
    // Asks the service to unlock the object (a collection or an item) through its own prompt.
    void unlock(const Service &service, void *object, Then next, Failed failed);
    void replaceItem(const Service &service, const QString &key, const QByteArray &value, StoreDone done);
    void findReference(const Service &service, const QString &key, StoreDone done);
    void searchAll(const Service &service, ReadAllDone done, Failed failed);
    void loadSecret(const std::shared_ptr<SecretItemObject> &item, ReadDone done, Failed failed);

    QMap<QString, QString> serviceQuery() const;
    QMap<QString, QString> keyQuery(const QString &key) const;

    const QString m_serviceName;
    const std::optional<QString> m_accessGroup;
    std::chrono::milliseconds m_stepBound = defaultStepBound;
    std::chrono::milliseconds m_promptBound = defaultPromptBound;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    GCancellableObject *m_cancellable = nullptr;
    QTimer m_stepTimer;
};
