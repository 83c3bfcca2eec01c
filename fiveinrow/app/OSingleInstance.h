#pragma once

#include "TInstanceRequest.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

// One Quorrel per user and display. Two copies would share one settings folder and write over
// each other's settings and unfinished game; so the first copy claims a place of its own, and
// a later start hands its request (bring the window to the front; more fields, such as a file
// to open, may follow) to that copy and ends.
//
// The place is a local socket in the abstract namespace, named for the user and the display:
// binding it is the claim, and the system gives it up the moment the process ends, however it
// ends, so no stale lock is ever found. Both ends check that the other is the same user.
// Claiming takes a socket and a bind, far below a millisecond, and happens before the toolkit
// opens the display, so a second start never shows a window of its own.
//
// A request (TInstanceRequest) is sent whole, the sender then closes its side and waits for
// "ok".
class OSingleInstance : public QObject
{
public:
    using TFields = TInstanceRequest::TFields;

    // How long a start waits in all for the running copy to take its request, or to end.
    static constexpr int PatienceMilliseconds = 5000;

    enum class TOutcome
    {
        First,      // this process holds the place: it runs the game
        HandedOver, // the running copy took the request: this process ends
        NoAnswer,   // a copy holds the place but took no request within the patience
        Unguarded   // the place could not be had (no sockets, another user's): the game runs
    };

    // The place's name for this user and the display the toolkit will open, from the
    // environment as the toolkit reads it.
    static std::string NameFromEnvironment();

    // Claims the place, or hands the fields to the copy that holds it.
    OSingleInstance(const std::string& name, const TFields& request);
    ~OSingleInstance() override;
    OSingleInstance(const OSingleInstance&) = delete;
    OSingleInstance& operator=(const OSingleInstance&) = delete;

    TOutcome Outcome() const { return outcome; }

    // For the first copy, once the toolkit's application exists: requests are taken from now
    // on, as the event loop runs. Those sent before wait for it.
    void TakeRequests();

    // For the first copy, once its event loop runs: called with each request taken; true when
    // it was carried out. A copy that is ending answers false, and the sender tries again
    // until it has ended and the place is free.
    std::function<bool(const TFields&)> onRequest;

private:
    struct TPending;

    // 0 when the place is this process's now, else the errno value of the failure.
    int Claim(const std::string& name);
    void Accept();
    void ReadFrom(int socket);

    TOutcome outcome = TOutcome::Unguarded;
    int listening = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<int, std::unique_ptr<TPending>> pending;
};
