#pragma once

#include <functional>
#include <string>
#include <vector>

// What became of saving a file: saved, or the reason it was not.
struct TSaveOutcome
{
    // An errno value, or NotAFile; 0 when the file was saved.
    int error = 0;

    // Something other than a plain file (a folder, a pipe, a device) stands where the file
    // belongs; no errno value says that.
    static constexpr int NotAFile = -1;

    operator bool() const { return error == 0; }
};

// A file the game could not save, as the player is told of it.
struct TSaveFailure
{
    std::string file;
    int error = 0;

    // The key of the language's text for the reason; empty for a reason the languages do not
    // name, which is then given in the system's own words.
    static std::string ReasonKey(int error);

    // The reason in the player's language.
    static std::string Reason(int error, const std::function<std::string(const std::string&)>& text);

    // The message at exit: the language's heading, then each file on a line of its own with
    // its reason on the next.
    static std::string Message(const std::vector<TSaveFailure>& failures,
                               const std::function<std::string(const std::string&)>& text);
};
