#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The VPN lab's root commands for a test program that runs as a lab user on the lab's desktop
// (tests/lab/lab as-user --control): one line into the lab's control FIFO, the answer in a reply
// file beside it. The event loop runs while the command does, so the client under test goes on.
// Words must not hold white space; the lab accepts a fixed list of commands only.
class LabControlChannel final
{
public:
    struct Answer
    {
        int status = -1;
        QByteArray output;
    };

    LabControlChannel() = delete;

    // folder: the lab's folder as the user sees it (ULVEX_LAB_DIR). Nothing when the lab does not
    // listen or does not answer within the bound.
    static std::optional<Answer> run(const QString &folder, const QStringList &command, int boundMs = 90'000);
};
