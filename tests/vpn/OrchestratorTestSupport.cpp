#include "OrchestratorTestSupport.h"

#include "api/AuthService.h"
#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"
#include "storage/UserDataManager.h"

#include <QSettings>
#include <QTest>

namespace OrchestratorTest {

bool signIn(const QString &code)
{
    std::optional<LoginResponseModel> reply;
    bool failed = false;
    AuthService::shared().loginWithCode(
        code, [&reply](const LoginResponseModel &model) { reply = model; },
        [&failed](const HttpClientError &) { failed = true; });
    if (!QTest::qWaitFor([&] { return reply.has_value() || failed; }, 15'000) || !reply ||
        !reply->accessToken || !reply->refreshToken) {
        return false;
    }
    UserDataManager::shared().storeTokens(reply->refreshToken, reply->accessToken);
    UserDataManager::shared().storeCode(code);
    return true;
}

void clearSettings()
{
    AppSettings::open(QString())->clear();
    QSettings().clear();
}

qsizetype logMark()
{
    return LogService::instance().logs().size();
}

QStringList messagesSince(qsizetype mark)
{
    QStringList messages;
    const QString separator = QStringLiteral(" => ");
    for (const QString &line : LogService::instance().logs().mid(mark)) {
        const qsizetype start = line.indexOf(separator);
        QString message = start < 0 ? line : line.mid(start + separator.size());
        while (message.endsWith(QLatin1Char('\n'))) {
            message.chop(1);
        }
        messages.append(message);
    }
    return messages;
}

bool containsInOrder(const QStringList &messages, const QStringList &expected, QString *missing)
{
    qsizetype position = 0;
    for (const QString &wanted : expected) {
        const qsizetype found = messages.indexOf(wanted, position);
        if (found < 0) {
            if (missing) {
                *missing = wanted;
            }
            return false;
        }
        position = found + 1;
    }
    return true;
}

void RecordingMainScreen::vpnStatusDidChange(VPNManagerStatus status)
{
    statuses.append(status);
    Q_EMIT statusChanged(status);
}

void RecordingMainScreen::serverListDidChange()
{
    ++serverListChanges;
    Q_EMIT serverListChanged();
}

void RecordingMainScreen::setSelectedLocationServer(const ServerModel &server)
{
    shownLocation = server;
}

void RecordingMainScreen::showServerListProgress()
{
    ++progressShows;
}

RecordingAlerts::RecordingAlerts()
{
    AlertPresenter::setShared(this);
}

RecordingAlerts::~RecordingAlerts()
{
    AlertPresenter::setShared(nullptr);
}

void RecordingAlerts::showNetworkAlert(std::function<void()>)
{
    texts.append(QStringLiteral("network alert"));
}

void RecordingAlerts::showAlert(const QString &text, ResponseHandler)
{
    texts.append(text);
}

void RecordingAlerts::showConfirmationAlert(const QString &title, const QString &, ResponseHandler)
{
    texts.append(title);
}

HeldStatusTunnel::HeldStatusTunnel(std::shared_ptr<TunnelRecord> record)
    : m_record(std::move(record))
{}

HeldStatusTunnel::~HeldStatusTunnel()
{
    m_record->destroyed = true;
    m_record->delegate = nullptr;
}

void HeldStatusTunnel::setDelegate(VPNManagerDelegate *delegate)
{
    m_record->delegate = delegate;
}

std::optional<VPNConnectionStatus> HeldStatusTunnel::connectionStatus() const
{
    return m_record->status;
}

void HeldStatusTunnel::connect(const VPNSettings &settings, Completion)
{
    m_record->connects.append(settings);
}

void HeldStatusTunnel::disconnect()
{
    ++m_record->disconnects;
}

} // namespace OrchestratorTest
