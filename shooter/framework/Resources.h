#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class OWindow;

// Sounds and the shell. Sound names are written the game's way ("WAV\Fly.wav"); every
// sound follows the sound switch, and a missing file or a machine without an audio
// device is silence. At most one effect plays at a time.

// The sound switch, on until turned off: whoever keeps the player's sound setting sets it
// whenever the setting changes. Safe from any thread.
void SetSoundsOn(bool on);
bool SoundsOn();

// Starts the sound unless another one is playing.
void PlaySoundOnce(std::string_view path);
// Starts the sound, cutting off the one that plays.
void PlaySoundNow(std::string_view path);
// Hands a document or web address to the desktop's default application; a failure is
// ignored.
void OpenDocument(std::string_view address);

// The game's messages are shown in a window of the game's own, over the window they
// concern, by whoever installs the presenter (the dialogs do); it returns false when it
// cannot show one there (no window open, or its art missing), and the platform's message
// box shows it instead.
using TMessagePresenter = bool (*)(std::string_view text, const OWindow* over);
void SetMessagePresenter(TMessagePresenter presenter);
// While held, messages only go to the standard error and wait: a window that closes for
// the desktop must not be held up by them. ShowHeldMessages shows the waiting ones, and
// from then on messages are shown at once again. Once silenced (the session is ending),
// messages only go to the standard error, and those waiting are forgotten. From any
// thread.
void HoldMessages();
void ShowHeldMessages();
void SilenceMessages();

// Tells the player in a message box (over window, or on its own) that something the
// game keeps could not be kept: what, the file and the reason. Each kind of failure is
// told once in a run; the game goes on either way.
void TellSaveProblem(std::string_view what, const std::filesystem::path& file, const std::error_code& reason,
                     const OWindow* window);
// A score not recorded because the table is there but cannot be read; it is left as it is.
void TellUnreadableTable(const std::filesystem::path& file, const std::error_code& reason,
                         const OWindow* window);
// A score kept in a pending file beside the table, since another copy of the game kept the
// table busy; it goes into the table at the next start. Quiet, it goes to the standard error
// only: nothing is lost, so a program that is ending does not wait on a box for it.
void TellScorePending(const std::filesystem::path& file, const std::filesystem::path& pending,
                      const OWindow* window, bool quiet = false);
// What is not kept because its file leads to the null device, which is how a player
// switches it off: said once in a run, on the standard error only, never in a box.
void TellNotKept(std::string_view what, const std::filesystem::path& file);
// The same for a table that was damaged: the records that could be read were kept, and
// the damaged file is kept under keptAside.
void TellDamagedTable(const std::filesystem::path& file, const std::filesystem::path& keptAside,
                      const OWindow* window);
