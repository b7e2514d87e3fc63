/*
 * Loads the lab's key=value settings from lab.env and runs lab commands. Commands run directly
 * when the process is root and go through the control channel otherwise. execute() is the shared
 * process runner and returns the exit code, or -1.
 */
#include "LabEnvironment.h"

#include "LabControlChannel.h"
#include "TestSupport.h"

#include <QProcess>

#include <unistd.h>

bool LabEnvironment::load(QString *error)
{
    // The folder is /tmp/ulvex-lab when ULVEX_LAB_DIR is unset.
    const QString directory = qEnvironmentVariable("ULVEX_LAB_DIR", QStringLiteral("/tmp/ulvex-lab"));
    const QByteArray content = TestSupport::readFile(directory + QStringLiteral("/lab.env"));
    if (content.isEmpty()) {
        *error = QStringLiteral("the VPN lab is not up (no %1/lab.env); run tests/lab/lab up as root")
                     .arg(directory);
        return false;
    }
    for (const QByteArray &line : content.split('\n')) {
        // Splits at the first '=', so "A=b=c" stores "b=c" under A. Lines with no '=' or an empty
        // key are skipped.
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

bool LabEnvironment::run(const QString &command, QByteArray *output) const
{
    // Root runs the lab script itself. Other users hand the command to the lab through its FIFO,
    // in the folder that lab.env records.
    if (geteuid() == 0) {
        QString printed;
        const bool succeeded = execute(qEnvironmentVariable("ULVEX_LAB_SCRIPT"), {command}, &printed) == 0;
        if (output) {
            *output = printed.toUtf8();
        }
        return succeeded;
    }
    const std::optional<LabControlChannel::Answer> answer =
        LabControlChannel::run(value(QStringLiteral("ULVEX_LAB_DIR")), {command});
    if (output) {
        *output = answer ? answer->output : QByteArray();
    }
    return answer && answer->status == 0;
}

int LabEnvironment::execute(const QString &program, const QStringList &arguments, QString *output,
                            int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A run that outlasts the timeout is killed and reported as -1, as is one that crashed.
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
