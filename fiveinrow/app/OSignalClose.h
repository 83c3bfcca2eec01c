#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// The system's requests to end (SIGTERM at shutdown or logout, SIGHUP when the session or
// terminal goes, SIGINT from Ctrl+C) taken as the window's close, so that the settings are
// written and an unfinished game is kept as when the player closes the window. The signal
// handler only writes the signal's number to a pipe of its own; the interface thread reads
// it through a socket notifier and calls onFirst there.
//
// One logout sends more than one signal (SIGTERM, and SIGHUP as the session goes, or SIGTERM
// twice), often within a fraction of a second: such a burst is one request, and the close it
// started saves the game. Only a request that comes Patience after the first, or the third
// one, ends the process at once, for a program that no longer answers.
//
// One at a time in a process: the handlers are the process's.
class OSignalClose : public QObject
{
public:
    // How long the first request has to end the program before another one ends it at once.
    static constexpr int PatienceMilliseconds = 3000;

    explicit OSignalClose(std::function<void(int signal)> onFirst);
    ~OSignalClose() override;
    OSignalClose(const OSignalClose&) = delete;
    OSignalClose& operator=(const OSignalClose&) = delete;

private:
    void Read();

    std::function<void(int)> onFirst;
    std::unique_ptr<QSocketNotifier> notifier;
};
