#include "LabEnvironment.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A root command of the lab can take this long (NetworkManager restarting and connecting again).
constexpr int controlBoundMs = 90'000;

} // namespace

bool LabEnvironment::load(QString *error)
{
    const QString directory = qEnvironmentVariable("ULVEX_LAB_DIR", QStringLiteral("/tmp/ulvex-lab"));
    const QByteArray content = TestSupport::readFile(directory + QStringLiteral("/lab.env"));
    if (content.isEmpty()) {
        *error = QStringLiteral("the VPN lab is not up (no %1/lab.env); run tests/lab/lab up as root")
                     .arg(directory);
        return false;
    }
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype separator = line.indexOf('=');
        if (separator > 0) {
            m_values.insert(QString::fromUtf8(line.left(separator)),
                            QString::fromUtf8(line.mid(separator + 1)));
        }
    }
    return true;
}

QString LabEnvironment::eapPassword() const
{
    return QString::fromUtf8(
        TestSupport::readFile(value(QStringLiteral("ULVEX_LAB_EAP_PASSWORD_FILE"))).trimmed());
}

bool LabEnvironment::run(const QString &command) const
{
    if (geteuid() == 0) {
        return execute(qEnvironmentVariable("ULVEX_LAB_SCRIPT"), {command}) == 0;
    }
    return runThroughControl(command);
}

// A lab user asks the lab (tests/lab/lab as-user --control) through its FIFO, and finds the exit
// status in the reply file; the event loop runs meanwhile, so the client under test goes on.
bool LabEnvironment::runThroughControl(const QString &command) const
{
    static int requests = 0;
    const QString folder = value(QStringLiteral("ULVEX_LAB_DIR"));
    const QString id = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++requests);
    const int fifo = ::open(QFile::encodeName(folder + QStringLiteral("/control")).constData(),
                            O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) {
        qWarning("the lab's control FIFO has no reader (run under lab as-user --control)");
        return false;
    }
    const QByteArray line = (id + QLatin1Char(' ') + command + QLatin1Char('\n')).toUtf8();
    const bool written = ::write(fifo, line.constData(), size_t(line.size())) == line.size();
    ::close(fifo);
    QFile reply(folder + QStringLiteral("/reply-") + id);
    if (!written || !QTest::qWaitFor([&reply] { return reply.exists(); }, controlBoundMs) ||
        !reply.open(QIODevice::ReadOnly)) {
        qWarning("lab %s: no answer", qPrintable(command));
        return false;
    }
    return reply.readAll().trimmed() == "0";
}

int LabEnvironment::execute(const QString &program, const QStringList &arguments, QString *output,
                            int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output) {
        *output = QString::fromUtf8(process.readAll());
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
