#include "Wndmessage.h"

#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cstring>

namespace {

// The paper's margins, and the room the button keeps below the words.
constexpr int marginLeft = 32;
constexpr int marginRight = 32;
constexpr int marginTop = 44;
constexpr int buttonRoom = 96;
// The words start at this size and get smaller until they fit the paper.
constexpr int largestText = 20;
constexpr int smallestText = 12;
constexpr int lineGap = 3;
constexpr std::uint32_t ink = 0x404040;

bool ContinuesCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The pieces a word too wide for the column is broken into: after each slash, and a piece
// still too wide between characters.
std::vector<std::string> BreakWord(std::string_view word, int width,
                                   const std::function<int(std::string_view)>& measure)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < word.size(); ++i) {
        piece += word[i];
        if (word[i] == '/' || i + 1 == word.size()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    std::vector<std::string> fitting;
    for (const std::string& part : pieces) {
        std::string rest = part;
        while (measure(rest) > width && rest.size() > 1) {
            // The longest head that fits, ending between two characters; at least one.
            std::size_t cut = rest.size();
            while (cut > 1 &&
                   (ContinuesCharacter(rest[cut]) || measure(std::string_view(rest).substr(0, cut)) > width))
                --cut;
            while (cut < rest.size() && ContinuesCharacter(rest[cut]))
                ++cut;
            fitting.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        }
        if (!rest.empty())
            fitting.push_back(rest);
    }
    return fitting;
}

} // namespace

std::vector<std::string> WrapMessage(std::string_view text, int width,
                                     const std::function<int(std::string_view)>& measure)
{
    std::vector<std::string> lines;
    std::string line;
    const auto place = [&](const std::string& piece, bool spaceBefore) {
        const std::string joined = line.empty() ? piece : line + (spaceBefore ? " " : "") + piece;
        if (line.empty() || measure(joined) <= width) {
            line = joined;
            return;
        }
        lines.push_back(line);
        line = piece;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string word(text.substr(start, end - start));
        if (!word.empty()) {
            if (measure(word) <= width) {
                place(word, true);
            } else {
                bool first = true;
                for (const std::string& piece : BreakWord(word, width, measure)) {
                    place(piece, first);
                    first = false;
                }
            }
        }
        if (end < text.size() && text[end] == '\n' && !line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool OWndMessage::Create()
{
    const std::scoped_lock guard(EngineLock());
    if (IsLiveWindow(owner))
        ownerWindow = owner->PlatformWindow();
    // The desktop and a screen reader name the window for what it is.
    SetTitle(title);
    AddDialogBackground(this, DialogArt::tallBackground);
    // The button and its face, added last, go to the middle at the bottom once its size is
    // known.
    okButton = AddButton(this, DialogArt::okButton, 0, 0);
    OGraph* const face = objects.back();
    const double buttonX = (sceneWidth - okButton->size.width) / 2;
    const double buttonY = sceneHeight - okButton->size.height - 40;
    okButton->SetPosition(buttonX, buttonY, okButton->relPos.z);
    face->SetPosition(buttonX, buttonY, face->relPos.z);

    // The largest letters with which every word is on the paper above the button.
    const int columnWidth = static_cast<int>(sceneWidth) - marginLeft - marginRight;
    const int room = static_cast<int>(sceneHeight) - marginTop - buttonRoom;
    TextFont font;
    font.colour = static_cast<int>(ink);
    std::vector<std::string> lines;
    int lineHeight = 0;
    for (font.height = largestText; font.height >= smallestText; font.height -= 2) {
        lines =
            WrapMessage(text, columnWidth, [&](std::string_view part) { return MeasureText(part, font); });
        lineHeight = std::max(MeasureTextHeight("Ag", font), font.height) + lineGap;
        if (static_cast<int>(lines.size()) * lineHeight <= room)
            break;
    }
    font.height = std::max(font.height, smallestText);
    // The words stand in the middle of the room they have.
    const int used = static_cast<int>(lines.size()) * lineHeight;
    int y = marginTop + std::max(0, room - used) / 2;
    for (const std::string& line : lines) {
        auto* const shown = new OText(line.c_str());
        shown->SetTextFont(&font);
        AddObject(shown);
        shown->SetPosition(marginLeft, y, 0);
        y += lineHeight;
    }
    SetKeyButtons(okButton, okButton);
    SetFocus(okButton);
    rate = dialogTickRate;
    return OWindow::Create();
}

bool OWndMessage::DestroyScene()
{
    // The window it was opened over may have waited for the message to be read.
    if (OPlatform* const platform = OPlatform::Current(); platform && ownerWindow != 0)
        platform->PostKey(ownerWindow, VirtualKey::WakeUp);
    ownerWindow = 0;
    return OWindow::DestroyScene();
}

void OWndMessage::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {okButton});
    if (code == OControl::eventClicked && control == okButton)
        PostClose();
}

bool ShowGameMessage(std::string_view text, const OWindow* over)
{
    // Over the window the player plays in: the one at the root of over's owners. A dialog
    // that told the message is closing as it tells it.
    OWindow* host = nullptr;
    for (OWindow* const window : OWindow::LiveWindows())
        if (window == over)
            host = window;
    while (host && OWindow::IsLiveWindow(host->owner))
        host = host->owner;
    if (!host || host->IsClosing() || host->PlatformWindow() == 0)
        return false;
    if (!OpenDialog<OWndMessage>(host, OWndMessage::width, OWndMessage::height,
                                 [&](OWndMessage& message) { message.text = text; }))
        return false;
    // The play window may have hidden the pointer over its board.
    host->ShowPointer(TCursor::Arrow);
    return true;
}
