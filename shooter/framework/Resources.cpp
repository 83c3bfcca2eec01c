#include "Resources.h"

#include "Oplatform.h"
#include "Owindow.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

namespace {

std::atomic<bool> soundsOn{true};

// Without a platform (tools and tests that draw off screen) there is nobody to hear.
void Play(std::string_view path, TSoundMode mode)
{
    if (!soundsOn.load())
        return;
    if (OPlatform* const platform = OPlatform::Current())
        platform->PlaySound(path, mode);
}

std::atomic<TMessagePresenter> presenter{nullptr};

std::mutex heldMutex;
bool holding = false;
bool silenced = false;
std::vector<std::string> held;

void Show(const std::string& text, const OWindow* window)
{
    if (const TMessagePresenter present = presenter.load(); present && present(text, window))
        return;
    OPlatform* const platform = OPlatform::Current();
    if (!platform)
        return;
    const TWindowId parent = window && OWindow::IsLiveWindow(window) ? window->PlatformWindow() : 0;
    platform->ShowMessageBox("Drizzlewick", text, parent);
}

// Shows text once per key in the run; in a message as well unless quiet.
void TellOnce(const std::string& key, const std::string& text, const OWindow* window, bool quiet = false)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        const std::scoped_lock guard(mutex);
        if (!told.insert(key).second)
            return;
    }
    // The same words go to the standard error too: a message is gone once answered, while
    // a terminal or the desktop's journal keeps them for later.
    std::fprintf(stderr, "drizzlewick: %s\n", text.c_str());
    if (quiet)
        return;
    {
        const std::scoped_lock guard(heldMutex);
        if (silenced)
            return;
        if (holding) {
            held.push_back(text);
            return;
        }
    }
    Show(text, window);
}

} // namespace

void SetMessagePresenter(TMessagePresenter present)
{
    presenter = present;
}

void HoldMessages()
{
    const std::scoped_lock guard(heldMutex);
    holding = true;
}

void ShowHeldMessages()
{
    // One at a time: DropHeldMessages, from another thread, stops the rest.
    for (;;) {
        std::string text;
        {
            const std::scoped_lock guard(heldMutex);
            if (held.empty()) {
                holding = false;
                return;
            }
            text = std::move(held.front());
            held.erase(held.begin());
        }
        Show(text, nullptr);
    }
}

void SilenceMessages()
{
    const std::scoped_lock guard(heldMutex);
    silenced = true;
    held.clear();
}

void TellSaveProblem(std::string_view what, const std::filesystem::path& file, const std::error_code& reason,
                     const OWindow* window)
{
    const std::string why = reason ? reason.message() : "the file could not be written";
    TellOnce(std::string(what) + '\n' + file.string() + '\n' + why,
             std::string(what) + " could not be saved to " + file.string() + ": " + why + ".", window);
}

void TellUnreadableTable(const std::filesystem::path& file, const std::error_code& reason,
                         const OWindow* window)
{
    // A pipe, a device or a folder in the file's place is refused as not a plain file; a
    // plain file larger than any table, sparse or not, is too large.
    const std::string why = reason == std::errc::file_too_large              ? "it is too large"
                            : reason == std::errc::is_a_directory || !reason ? "it is not a plain file"
                                                                             : reason.message();
    TellOnce("unreadable\n" + file.string() + '\n' + why,
             "Your score could not be recorded: the high-score table " + file.string() + " cannot be read (" +
                 why + "), so it is left as it is.",
             window);
}

void TellScorePending(const std::filesystem::path& file, const std::filesystem::path& pending,
                      const OWindow* window, bool quiet)
{
    TellOnce("pending\n" + pending.string(),
             "Another copy of the game was busy with the high-score table " + file.string() +
                 ", so your score could not be added to it now. It is kept in " + pending.string() +
                 " and will be added to the table the next time the game starts.",
             window, quiet);
}

void TellNotKept(std::string_view what, const std::filesystem::path& file)
{
    TellOnce("not kept\n" + file.string(),
             std::string(what) + " is not kept: " + file.string() + " leads to the null device.", nullptr,
             true);
}

void TellDamagedTable(const std::filesystem::path& file, const std::filesystem::path& keptAside,
                      const OWindow* window)
{
    TellOnce(
        "damaged\n" + file.string() + '\n' + keptAside.string(),
        "The high-score table " + file.string() +
            " was damaged. The records that could still be read are kept in it; the damaged file is kept "
            "as " +
            keptAside.string() + ".",
        window);
}

void SetSoundsOn(bool on)
{
    soundsOn.store(on);
}

bool SoundsOn()
{
    return soundsOn.load();
}

void PlaySoundOnce(std::string_view path)
{
    Play(path, TSoundMode::Once);
}

void PlaySoundNow(std::string_view path)
{
    Play(path, TSoundMode::Now);
}

void OpenDocument(std::string_view address)
{
    if (OPlatform* const platform = OPlatform::Current())
        platform->OpenDocument(address);
}
