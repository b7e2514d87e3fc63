/*
 * Turns signals into event-loop work over a socket pair: the handler writes the signal number as
 * one byte to one end, a socket notifier on the other end wakes the event loop, and readSignal
 * emits terminationRequested there.
 */
#include "TerminationSignalHandler.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array terminationSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop.
int g_sockets[2] = {-1, -1};

void handleTerminationSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    // write() is async-signal-safe; its result is ignored because the handler cannot act on a
    // failure. Each signal number fits in one byte.
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &number, 1);
}

} // namespace

TerminationSignalHandler::TerminationSignalHandler(QObject *parent)
    : QObject(parent)
{
    // If the pair cannot be made, no notifier or handlers are installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalHandler::readSignal);

    struct sigaction action
    {
    };
    action.sa_handler = handleTerminationSignal;
    // SA_RESTART resumes system calls the signal interrupts instead of letting them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : terminationSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    // Defaults are restored before the sockets close, so a late signal does not write to a closed
    // descriptor.
    for (const int signal : terminationSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int &socket : g_sockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

void TerminationSignalHandler::readSignal()
{
    unsigned char number = 0;
    // One byte per wake-up; any further bytes make the notifier fire again.
    if (::read(g_sockets[1], &number, 1) == 1)
        Q_EMIT terminationRequested(number);
}
