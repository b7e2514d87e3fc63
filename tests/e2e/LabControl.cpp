#include "LabControl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int commandBoundMs = 30'000;

} // namespace

std::optional<QJsonValue> LabControl::admin(const QString &method, const QString &path,
                                            const QByteArray &body)
{
    QStringList arguments{QStringLiteral("admin"), method, path};
    if (!body.isEmpty())
        arguments.append(QString::fromUtf8(body));
    const std::optional<QByteArray> answer = run(setting("ULVEX_LAB_SCRIPT"), arguments);
    if (!answer)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*answer, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("lab admin %s %s: not JSON: %s", qPrintable(method), qPrintable(path), answer->constData());
        return std::nullopt;
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

bool LabControl::expireTokens(const QString &kind)
{
    const QJsonObject request{{QStringLiteral("tokens"), kind}};
    return admin(QStringLiteral("POST"), QStringLiteral("/expire"), QJsonDocument(request).toJson())
        .has_value();
}

QJsonArray LabControl::requests(const QString &path)
{
    QJsonArray matching;
    const QJsonObject log =
        admin(QStringLiteral("GET"), QStringLiteral("/requests")).value_or(QJsonValue()).toObject();
    const QJsonArray all = log.value(QLatin1StringView("requests")).toArray();
    for (const QJsonValue &request : all) {
        if (request.toObject().value(QLatin1StringView("path")).toString() == path)
            matching.append(request);
    }
    return matching;
}

bool LabControl::cutClientLink()
{
    return run(setting("ULVEX_LAB_SCRIPT"), {QStringLiteral("cut-client")}).has_value();
}

bool LabControl::mendClientLink()
{
    return run(setting("ULVEX_LAB_SCRIPT"), {QStringLiteral("mend-client")}).has_value();
}

// swanctl --list-sas prints each IKE SA as an unindented line "name: #id, STATE, IKEv2, ..." followed
// by indented lines, among them "remote 'id' @ address[port]" and "local 'id' @ address[port] [vip]".
QList<LabControl::TunnelSa> LabControl::clientSas()
{
    const std::optional<QByteArray> listing =
        run(QStringLiteral("swanctl"), {QStringLiteral("--list-sas"), QStringLiteral("--uri"),
                                        QStringLiteral("unix://") + setting("ULVEX_VICI_SOCKET")});
    QList<TunnelSa> sas;
    static const QRegularExpression ikeLine(QStringLiteral(R"(^\S+: #(\d+), (\w+), IKEv2)"));
    static const QRegularExpression remoteLine(QStringLiteral(R"(^\s+remote .* @ ([^\[\s]+)\[)"));
    static const QRegularExpression localLine(QStringLiteral(R"(^\s+local .* @ \S+ \[([^\]]+)\])"));
    for (const QString &line : QString::fromUtf8(listing.value_or(QByteArray())).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch ike = ikeLine.match(line); ike.hasMatch()) {
            sas.append(TunnelSa{ike.captured(1), ike.captured(2), QString(), QString()});
        } else if (const QRegularExpressionMatch remote = remoteLine.match(line);
                   remote.hasMatch() && !sas.isEmpty()) {
            sas.last().remoteAddress = remote.captured(1);
        } else if (const QRegularExpressionMatch local = localLine.match(line);
                   local.hasMatch() && !sas.isEmpty()) {
            sas.last().virtualAddress = local.captured(1);
        }
    }
    return sas;
}

std::optional<LabControl::TunnelSa> LabControl::establishedSa()
{
    QList<TunnelSa> established;
    for (const TunnelSa &sa : clientSas()) {
        if (sa.state == QLatin1StringView("ESTABLISHED"))
            established.append(sa);
    }
    return established.size() == 1 ? std::optional(established.first()) : std::nullopt;
}

QString LabControl::setting(const char *name)
{
    return qEnvironmentVariable(name);
}

std::optional<QByteArray> LabControl::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The client keeps running meanwhile: it is the one under test.
    const bool finished =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, commandBoundMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}
