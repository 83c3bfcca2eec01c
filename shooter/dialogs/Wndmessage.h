#pragma once

#include "Wnddialog.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class OButton;

// A message of the game to the player (a file that could not be kept, a high-score table
// that was damaged): its words wrapped over the dialog's paper, and OK. Enter and Esc
// press OK, and the desktop's close answers it too. Its closing wakes the window it was
// opened over, which may have waited for the player to read it.
class OWndMessage : public OWndDialog
{
public:
    static constexpr int width = 339;
    static constexpr int height = 413;
    static constexpr const char* title = "Drizzlewick message";

    OWndMessage(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    bool DestroyScene() override;
    void OnControlEvent(OGraph* control, int code) override;

    // Set by the opener before Create.
    std::string text;
    OButton* okButton = nullptr;

protected:
    ~OWndMessage() override = default;

private:
    TWindowId ownerWindow = 0;
};

// The lines of text as a column of the given width shows them: words go to the next line
// when they do not fit, and a word wider than the whole column (a file's path) is broken
// after a slash, or else between two characters. measure gives a string's width.
std::vector<std::string> WrapMessage(std::string_view text, int width,
                                     const std::function<int(std::string_view)>& measure);

// The game's message presenter: shows text in a message window over the window of the
// game that over belongs to. False when there is none to show it over (none open, or it
// is closing) or the message window cannot be built.
bool ShowGameMessage(std::string_view text, const OWindow* over);
