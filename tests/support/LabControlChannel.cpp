/*
 * Sends one command line to the lab's control FIFO, then waits for the matching reply file and
 * parses it. The first line of the reply is the status and the rest is output. Each request
 * carries an id made of the process id and a per-process counter, and that id names the reply file
 * too.
 */
#include "LabControlChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

std::optional<LabControlChannel::Answer> LabControlChannel::run(const QString &folder,
                                                                const QStringList &command, int boundMs)
{
    static int requests = 0;
    const QString id = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++requests);
    // O_NONBLOCK makes the open fail at once when nothing has the FIFO open for reading, instead
    // of blocking the test.
    const int fifo = ::open(QFile::encodeName(folder + QStringLiteral("/control")).constData(),
                            O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) {
        qWarning(
            "the lab's control FIFO has no reader (run the program under tests/lab/lab as-user --control)");
        return std::nullopt;
    }
    const QByteArray line =
        (id + QLatin1Char(' ') + command.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
    const bool written = ::write(fifo, line.constData(), size_t(line.size())) == line.size();
    ::close(fifo);
    QFile reply(folder + QStringLiteral("/reply-") + id);
    if (!written || !QTest::qWaitFor([&reply] { return reply.exists(); }, boundMs) ||
        !reply.open(QIODevice::ReadOnly)) {
        qWarning("lab %s: no answer", qPrintable(command.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    const QByteArray content = reply.readAll();
    const qsizetype end = content.indexOf('\n');
    Answer answer;
    bool number = false;
    // A reply of "0\nok\n" gives status 0 and output "ok\n". A first line that is not a number
    // leaves status -1, and a reply with no newline is all status and no output.
    answer.status = content.left(end < 0 ? content.size() : end).trimmed().toInt(&number);
    if (!number) {
        answer.status = -1;
    }
    answer.output = end < 0 ? QByteArray() : content.mid(end + 1);
    return answer;
}
