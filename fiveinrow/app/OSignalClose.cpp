#include "OSignalClose.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array watched{SIGTERM, SIGHUP, SIGINT};

// The pipe's two ends: [0] read on the interface thread, [1] written by the handler.
std::array<int, 2> ends{-1, -1};
// Counted in the handler itself, so that the second request ends the process even while
// the interface thread is stuck and never reads the first.
std::atomic<int> requests{0};

extern "C" void OnSignal(int signal)
{
    if (requests.fetch_add(1) > 0)
        _exit(128 + signal);
    const unsigned char number = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = write(ends[1], &number, 1);
}

} // namespace

OSignalClose::OSignalClose(std::function<void(int)> onFirst) : onFirst(std::move(onFirst))
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    ends = {pair[0], pair[1]};
    notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls start again: the toolkit's own waits need not expect EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : watched)
        sigaction(signal, &action, nullptr);
}

OSignalClose::~OSignalClose()
{
    if (!notifier)
        return;
    for (const int signal : watched)
        std::signal(signal, SIG_DFL);
    notifier.reset();
    close(ends[0]);
    close(ends[1]);
    ends = {-1, -1};
}

void OSignalClose::Read()
{
    // The handler writes once: a second request never gets here.
    unsigned char number = 0;
    if (read(ends[0], &number, 1) == 1 && onFirst)
        onFirst(number);
}
