#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The VPN lab brought up by tests/lab/lab: its settings (lab.env) and the script's commands.
class LabEnvironment final
{
public:
    // Reads $ULVEX_LAB_DIR/lab.env; false (with the reason) when the lab is not up.
    bool load(QString *error);

    QString value(const QString &key) const { return m_values.value(key); }
    QString eapPassword() const;

    // Runs "lab <command>" (stop-server, start-server, stop-client, start-client, ...); true on
    // success, with what it printed in output when given. A lab user's program (not root) asks
    // through the lab's control FIFO instead.
    bool run(const QString &command, QByteArray *output = nullptr) const;

    // Runs a program to its end (bounded); its exit code, or -1.
    static int execute(const QString &program, const QStringList &arguments, QString *output = nullptr,
                       int timeoutMs = 30000);

private:
    QHash<QString, QString> m_values;
};
