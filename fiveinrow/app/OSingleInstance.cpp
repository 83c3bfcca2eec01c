/*
 * Makes one process the holder of a named local socket and lets later ones pass it a request. The
 * constructor alternates Claim and Send until one of them settles the outcome or the deadline has
 * passed, blocking its thread meanwhile. In the holder, TakeRequests puts a notifier on the
 * listening socket, Accept gives each connection an entry in the pending map, and ReadFrom gathers
 * bytes there until the sender closes its side, then calls onRequest and answers. Accept and
 * ReadFrom run from the event loop, one at a time, so the map has no lock.
 */
#include "OSingleInstance.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The length is given because the zero byte belongs to the answer: a view made from the literal
// alone would stop before it and hold two bytes.
constexpr std::string_view Answer("ok\0", 3);

// Closes a descriptor when it goes out of scope.
class TDescriptor
{
public:
    explicit TDescriptor(int fd) : fd(fd) {}
    ~TDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd; }
    // Gives up ownership: the member becomes -1, so the destructor closes nothing.
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// The abstract socket address of the place: a zero byte, then the name.
std::pair<sockaddr_un, socklen_t> Address(const std::string& name)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // One byte of the path goes to the leading zero. A longer name is cut, in the same way for the
    // binder and the sender.
    const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    // The size counts only the bytes used, since in the abstract namespace trailing zeros would be
    // part of the name. A 40-byte name gives 43: two for the family, the zero, and the name.
    return {address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)};
}

// The kernel records the peer's user, not the peer itself; a failed query counts as another user.
bool SameUser(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// A short, stable stand-in for a display name too long for a socket's name.
std::string Digest(std::string_view text)
{
    // Two processes must reach the same digest, which std::hash does not promise from one run to
    // the next.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

enum class TSent
{
    Taken,
    NotTaken, // refused, or no answer in time: worth another try
    Foreign   // the place is held by another user
};

// Sends the request to the copy holding the place and waits for its answer until the deadline.
TSent Send(const std::string& name, const std::string& request, Clock::time_point deadline)
{
    const TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return TSent::NotTaken;
    const auto [address, size] = Address(name);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), size) != 0)
        return TSent::NotTaken;
    if (!SameUser(socket.Get()))
        return TSent::Foreign;
    for (std::size_t sent = 0; sent < request.size();) {
        // Without MSG_NOSIGNAL, a holder that has closed its end would raise SIGPIPE here, which
        // by default ends this process.
        const ssize_t n = ::send(socket.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return TSent::NotTaken;
        sent += static_cast<std::size_t>(n);
    }
    // Marks the end of the request: the holder decodes only when its read returns 0, so it would
    // otherwise go on waiting for more.
    shutdown(socket.Get(), SHUT_WR);
    std::string answer;
    while (answer.size() < Answer.size()) {
        // Worked out anew each round, so that interruptions and partial answers do not stretch the
        // wait. It is held at 0 or more because poll takes a negative timeout as forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait = {socket.Get(), POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return TSent::NotTaken;
        char bytes[8];
        // Asks for the missing bytes alone, at most three, so the buffer cannot overflow. A result
        // of 0 means the holder closed without a full answer, which is how it declines.
        const ssize_t n = read(socket.Get(), bytes, Answer.size() - answer.size());
        if (n <= 0)
            return TSent::NotTaken;
        answer.append(bytes, static_cast<std::size_t>(n));
    }
    return answer == Answer ? TSent::Taken : TSent::NotTaken;
}

} // namespace

struct OSingleInstance::TPending
{
    std::unique_ptr<QSocketNotifier> notifier;
    std::string bytes;
};

std::string OSingleInstance::NameFromEnvironment()
{
    std::string display;
    if (const char* x = std::getenv("DISPLAY"); x != nullptr && x[0] != '\0') {
        display = x;
        // ":0" and ":0.0" are one display: the screen does not matter.
        const std::size_t colon = display.rfind(':');
        // The search starts at the colon, so that dots in a host name stay: "host.example:0.1"
        // becomes "host.example:0".
        const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos)
            display.erase(dot);
    }
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && wayland[0] != '\0')
        display += std::string("|") + wayland;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform != nullptr && platform[0] != '\0')
        display += std::string("|") + platform;
    // Keeps the name within the socket path's 107 usable bytes: 24 for the prefix, up to 10 for
    // the user id, a slash and 64 make 99.
    if (display.size() > 64)
        display = Digest(display);
    return "example.orbelin.Quorrel/" + std::to_string(getuid()) + "/" + display;
}

OSingleInstance::OSingleInstance(const std::string& name, const TFields& request)
{
    const std::string bytes = TInstanceRequest::Encode(request);
    // One deadline for all attempts together, not one for each.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(PatienceMilliseconds);
    for (;;) {
        // Claimed again on each round, so a start that outlives the holder becomes the first copy
        // itself.
        const int claimed = Claim(name);
        if (claimed == 0) {
            outcome = TOutcome::First;
            return;
        }
        if (claimed != EADDRINUSE) {
            outcome = TOutcome::Unguarded;
            return;
        }
        switch (Send(name, bytes, deadline)) {
        case TSent::Taken:
            outcome = TOutcome::HandedOver;
            return;
        case TSent::Foreign:
            outcome = TOutcome::Unguarded;
            return;
        case TSent::NotTaken:
            break;
        }
        // The holder is starting or ending: once it has ended, the place is free.
        if (Clock::now() >= deadline) {
            outcome = TOutcome::NoAnswer;
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
}

OSingleInstance::~OSingleInstance()
{
    // Each notifier goes before its descriptor is closed, so that none watches a number the system
    // may already have given to something else.
    for (auto& [socket, request] : pending) {
        request->notifier.reset();
        close(socket);
    }
    notifier.reset();
    if (listening >= 0)
        close(listening);
}

int OSingleInstance::Claim(const std::string& name)
{
    TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return errno;
    const auto [address, size] = Address(name);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        listen(socket.Get(), 8) != 0)
        return errno;
    // Kept only once both bind and listen have succeeded; on the earlier returns the descriptor
    // closes itself and the name is free again.
    listening = socket.Release();
    return 0;
}

void OSingleInstance::TakeRequests()
{
    if (listening < 0 || notifier)
        return;
    notifier = std::make_unique<QSocketNotifier>(listening, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

void OSingleInstance::Accept()
{
    for (;;) {
        const int socket = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // The listening socket does not block, so an empty queue ends the loop here.
        if (socket < 0)
            return;
        if (!SameUser(socket)) {
            close(socket);
            continue;
        }
        auto request = std::make_unique<TPending>();
        request->notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        QObject::connect(request->notifier.get(), &QSocketNotifier::activated, this,
                         [this, socket] { ReadFrom(socket); });
        pending.emplace(socket, std::move(request));
    }
}

void OSingleInstance::ReadFrom(int socket)
{
    const auto found = pending.find(socket);
    if (found == pending.end())
        return;
    TPending& request = *found->second;
    char bytes[4096];
    const ssize_t n = read(socket, bytes, sizeof(bytes));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Data that would pass MaxBytes falls through with n above 0: it is neither stored nor
    // decoded, and the connection closes unanswered.
    if (n > 0 && request.bytes.size() + static_cast<std::size_t>(n) <= TInstanceRequest::MaxBytes) {
        request.bytes.append(bytes, static_cast<std::size_t>(n));
        return;
    }
    // The whole request has come (or something that is none): it is answered, and the
    // connection ends. The notifier goes once it has finished reporting.
    if (n == 0) {
        // Without an onRequest, or when it returns false, nothing is sent and the sender sees the
        // connection close.
        const std::optional<TFields> fields = TInstanceRequest::Decode(request.bytes);
        if (fields && onRequest && onRequest(*fields)) [[maybe_unused]]
            const ssize_t sent = ::send(socket, Answer.data(), Answer.size(), MSG_NOSIGNAL);
    }
    // This runs inside the notifier's own signal, so deleting it directly would destroy the object
    // still emitting. It is disabled before the close and deleted later by the event loop.
    request.notifier->setEnabled(false);
    request.notifier.release()->deleteLater();
    close(socket);
    pending.erase(found);
}
