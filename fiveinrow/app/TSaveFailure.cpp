/*
 * Builds the text that tells the player which files were not saved and why. Message asks Reason
 * for each failure, and Reason gets a key from ReasonKey, then looks it up through the caller's
 * text function or falls back to strerror.
 */
#include "TSaveFailure.h"

#include <cerrno>
#include <cstring>

std::string TSaveFailure::ReasonKey(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "s31";
    case EROFS:
        return "s32";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "s33";
    // This is -1, which cannot clash with an errno value, since those are positive.
    case TSaveOutcome::NotAFile:
    case EISDIR:
    case ENOTDIR:
        return "s34";
    default:
        return {};
    }
}

std::string TSaveFailure::Reason(int error, const std::function<std::string(const std::string&)>& text)
{
    const std::string key = ReasonKey(error);
    return key.empty() ? std::string(std::strerror(error)) : text(key);
}

std::string TSaveFailure::Message(const std::vector<TSaveFailure>& failures,
                                  const std::function<std::string(const std::string&)>& text)
{
    std::string message = text("s30");
    for (const TSaveFailure& failure : failures) {
        message += "\n\n" + failure.file + "\n" + Reason(failure.error, text);
    }
    return message;
}
