/*
 * Asks the editor's yes-or-no questions and carries one run of the editor from reading the file to
 * the exit code. Load fills opened, Open hands it to a new window before creating it, and Run then
 * turns the message loop and closes whatever windows remain. RequestClose and KeepForLostDisplay
 * reach into that run from outside through windowId, closeAtOnce and window.
 */
#include "BoardEditor.h"
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "ProgramFolder.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "Wndmessage.h"

#include <cstdio>
#include <system_error>

namespace {

constexpr int questionMargin = 30;
constexpr int questionTop = 34;
constexpr int questionBottom = 160;
constexpr int questionInk = 0x404040;

} // namespace

bool OWndEditorQuestion::Create()
{
    const std::scoped_lock guard(EngineLock());
    SetTitle("Drizzlewick board editor");
    AddDialogBackground(this, DialogArt::smallBackground);
    // The largest letters with which the whole question fits above the buttons.
    TextFont font;
    font.colour = questionInk;
    font.weight = 700;
    const int column = width - 2 * questionMargin;
    std::vector<std::string> lines;
    int lineHeight = 0;
    // There are 126 pixels for the text. At a line height of 22, five lines (110) fit and six
    // (132) do not, so a longer question is wrapped again in smaller letters.
    for (font.height = 20; font.height >= 12; font.height -= 2) {
        lines = WrapMessage(text, column, [&](std::string_view part) { return MeasureText(part, font); });
        lineHeight = std::max(MeasureTextHeight("Ag", font), font.height) + 2;
        if (static_cast<int>(lines.size()) * lineHeight <= questionBottom - questionTop)
            break;
    }
    // The block is centred: three lines of 22 leave 60 spare, so the first starts at 34 + 30 = 64.
    // A block too tall starts at the top margin instead of above it.
    int y = questionTop +
            std::max(0, questionBottom - questionTop - static_cast<int>(lines.size()) * lineHeight) / 2;
    for (const std::string& line : lines) {
        auto* const shown = new OText(line.c_str());
        shown->SetTextFont(&font);
        AddObject(shown);
        shown->SetPosition((width - shown->size.width) / 2, y, 0);
        y += lineHeight;
    }
    yesButton = AddButton(this, DialogArt::yesButton, 70, 170);
    noButton = AddButton(this, DialogArt::noButton, 210, 170);
    SetKeyButtons(yesButton, noButton);
    rate = dialogTickRate;
    return OWindow::Create();
}

void OWndEditorQuestion::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {yesButton, noButton});
    if (code != OControl::eventClicked || answered || (control != yesButton && control != noButton))
        return;
    answered = true;
    // A copy of the answer is kept here, so the call does not depend on the window's members once
    // it is told to close.
    const std::function<void()> answer = control == yesButton ? yes : no;
    PostClose();
    if (answer)
        answer();
}

// A click has already set answered, so the close that follows it does not answer No as well.
void OWndEditorQuestion::QueryClose(bool* allow)
{
    // The desktop's close answers No.
    if (!answered) {
        answered = true;
        if (no)
            no();
    }
    *allow = true;
}

TBoardEditorRun::TBoardEditorRun(std::filesystem::path file)
    : path(std::move(file)), tryProgram(ProgramFolder() / "drizzlewick")
{}

bool TBoardEditorRun::Load(std::string& error)
{
    std::error_code failure;
    // Only a file known to be absent makes a new board; if the check itself fails, the path goes
    // on to ReadBoardFile like an existing one.
    if (!std::filesystem::exists(path, failure) && !failure) {
        // A new board: one that can be saved once its name and top row are given.
        opened = TBoardDraft{};
        opened.par = "1";
        return true;
    }
    TBoardDesign design;
    if (!ReadBoardFile(path, design, error))
        return false;
    opened = DraftFromDesign(design);
    return true;
}

OBoardEditor* TBoardEditorRun::Open()
{
    OPlatform* const platform = OPlatform::Current();
    if (platform)
        platform->SetCursor(TCursor::Arrow);
    SetMessagePresenter(ShowGameMessage);
    window = new OBoardEditor(nullptr, {.clientWidth = OBoardEditor::width,
                                        .clientHeight = OBoardEditor::height,
                                        .frameStyle = 7,
                                        .backColour = 0xFFFFFF});
    if (window->createState != OWindow::createOk) {
        window->Close();
        window = nullptr;
        failure = 2;
        return nullptr;
    }
    // Create reads opened and boardPath, so these are set before it runs.
    window->boardPath = path;
    window->opened = opened;
    window->tryProgram = tryProgram;
    window->closeAtOnce = &closeAtOnce;
    window->SetTitle("Drizzlewick board editor");
    window->ShowPointer(TCursor::Arrow);
    window->quitOnClose = true;
    window->closeOnDestroy = false;
    bool created = false;
    try {
        created = window->Create();
    } catch (const LoadFileError& error) {
        window->Close();
        window = nullptr;
        const std::string text = "Could not read clip: " + DataFilePath(error.Path()).string();
        std::fprintf(stderr, "drizzlewick: %s\n", text.c_str());
        if (platform)
            platform->ShowMessageBox("ERROR", text, 0);
        failure = 1;
        return nullptr;
    }
    if (!created) {
        window->Close();
        window = nullptr;
        failure = 1;
        return nullptr;
    }
    window->Redraw(false);
    windowId = window->PlatformWindow();
    // Only now is there a draft to compare the kept one with and a window to own the question.
    window->OfferRecovery();
    return window;
}

int TBoardEditorRun::Run()
{
    if (!Open())
        return failure;
    const int code = OWindow::RunMessageLoop();
    // With no window id, a late RequestClose posts a quit rather than a close.
    windowId = 0;
    window = nullptr;
    // What is left open (a question) goes, the newest first.
    const std::vector<OWindow*> left = OWindow::LiveWindows();
    // Closing one window may take others with it, so each is checked to be still live before it is
    // closed.
    for (auto open = left.rbegin(); open != left.rend(); ++open)
        if (OWindow::IsLiveWindow(*open))
            (*open)->Close();
    return code;
}

bool TBoardEditorRun::RequestClose()
{
    OPlatform* const platform = OPlatform::Current();
    if (!platform)
        return false;
    // Set before the close is posted, so that QueryClose finds it and lets the window go without a
    // question.
    closeAtOnce = true;
    SilenceMessages();
    platform->EndMessageBox();
    if (const TWindowId id = windowId.load(); id != 0)
        platform->PostClose(id);
    else
        platform->PostQuit(0);
    return true;
}

void TBoardEditorRun::KeepForLostDisplay()
{
    const std::scoped_lock guard(EngineLock());
    SilenceMessages();
    if (OWindow::IsLiveWindow(window))
        window->KeepForLostDisplay();
}
