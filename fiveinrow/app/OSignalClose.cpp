#include "OSignalClose.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr std::array watched{SIGTERM, SIGHUP, SIGINT};

// The pipe's two ends: read on the interface thread, written by the handler.
int readEnd = -1;
std::atomic<int> writeEnd{-1};
// Counted in the handler itself, so that a late request ends the process even while the
// interface thread is stuck and never reads the first.
std::atomic<int> requests{0};
// When the first request came, in nanoseconds of the monotonic clock; 0 until it is known.
// Another thread may take a signal while the first is still in its handler: a request that
// finds no time yet belongs to the same burst.
std::atomic<long long> firstAt{0};
static_assert(std::atomic<long long>::is_always_lock_free);

long long Now()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

extern "C" void OnSignal(int signal)
{
    // Only async-signal-safe calls here.
    const int before = requests.fetch_add(1);
    if (before == 0) {
        firstAt.store(std::max(Now(), 1LL));
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request.
        [[maybe_unused]] const ssize_t written = write(writeEnd.load(), &number, 1);
        return;
    }
    const long long first = firstAt.load();
    const long long patience = static_cast<long long>(OSignalClose::PatienceMilliseconds) * 1000000LL;
    if (before >= 2 || (first != 0 && Now() - first >= patience))
        _exit(128 + signal);
}

} // namespace

OSignalClose::OSignalClose(std::function<void(int)> onFirst) : onFirst(std::move(onFirst))
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    requests = 0;
    firstAt = 0;
    readEnd = pair[0];
    writeEnd = pair[1];
    notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    // The handler is not entered again on this thread while it runs: the burst's second
    // signal waits until the first has been counted and timed.
    sigemptyset(&action.sa_mask);
    for (const int signal : watched)
        sigaddset(&action.sa_mask, signal);
    // Interrupted system calls start again: the toolkit's own waits need not expect EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : watched)
        sigaction(signal, &action, nullptr);
}

OSignalClose::~OSignalClose()
{
    if (!notifier)
        return;
    // Once a request has come, the program is ending because of it: the rest of its burst
    // must not cut that end short, and a late one still ends it at once.
    if (requests.load() == 0) {
        for (const int signal : watched)
            std::signal(signal, SIG_DFL);
    }
    notifier.reset();
    close(writeEnd.exchange(-1));
    close(readEnd);
    readEnd = -1;
}

void OSignalClose::Read()
{
    // The handler writes once: later requests never get here.
    unsigned char number = 0;
    if (read(readEnd, &number, 1) == 1 && onFirst)
        onFirst(number);
}
