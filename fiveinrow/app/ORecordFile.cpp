/*
 * Saves and loads a text whole through POSIX calls and reports failures as errno values. A save
 * fills a sibling file, syncs it, closes it and only then renames it over the target, so the order
 * of these steps matters. A load opens first and checks the open descriptor before it reads. Both
 * hold the descriptor in a guard, so an early return closes it too.
 */
#include "ORecordFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file descriptor closed when it goes out of scope.
class TFile
{
public:
    explicit TFile(int descriptor) : fd(descriptor) {}
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    int Get() const { return fd; }
    // Closes it now, for the error a late write reports only at the close.
    int Close()
    {
        const int result = close(fd);
        // Keeps the destructor from closing the number again, which another open may have been
        // given by then.
        fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd;
};

} // namespace

TSaveOutcome ORecordFile::Save(const std::string& path, const std::string& text)
{
    struct stat existing
    {
    };
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return {TSaveOutcome::NotAFile};
    }
    const std::string fresh = path + ".new";
    TFile file(open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        return {errno};
    }
    // Takes the error by value, since the unlink may overwrite errno.
    const auto failed = [&](int error) {
        unlink(fresh.c_str());
        return TSaveOutcome{error};
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t step = write(file.Get(), text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            return failed(step < 0 ? errno : EIO);
        }
        // A write may take only part: of 20000 bytes with 8192 taken, the next round offers the
        // remaining 11808.
        written += static_cast<std::size_t>(step);
    }
    // EINVAL means the file cannot be synced at all, which does not fail the save.
    if (fsync(file.Get()) != 0 && errno != EINVAL) {
        return failed(errno);
    }
    if (const int closed = file.Close(); closed != 0) {
        return failed(closed);
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        return failed(errno);
    }
    return {};
}

std::optional<std::string> ORecordFile::Load(const std::string& path, int& error)
{
    // Not blocking on open: a pipe in the file's place would hold the game up for good.
    TFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info
    {
    };
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (info.st_size > MaxBytes) {
        error = EFBIG;
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t step = read(file.Get(), buffer, sizeof buffer);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step < 0) {
            error = errno;
            return std::nullopt;
        }
        if (step == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(step));
        // The file may grow after its size was checked, so the limit is tested again on the bytes
        // read; exactly 1048576 still pass.
        if (text.size() > static_cast<std::size_t>(MaxBytes)) {
            error = EFBIG;
            return std::nullopt;
        }
    }
    error = 0;
    return text;
}
