/*
 * Builds the editor's window and turns keys and mouse into changes of one draft. That draft lives
 * in edit: painting and undoing change it and ShowDraft then brings the scene into line, while
 * text travels the other way, from the fields through TakeFields, before the draft is saved or
 * tried. While the game tries a board, trying holds off input until Tick notices the end and posts
 * the WakeUp key that leads to TryEnded. Closing goes through QueryClose, which either asks or
 * lets KeepWork store what is unsaved.
 */
#include "BoardEditor.h"
#include "BoardEditorArt.h"
#include "Obitmap.h"
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "Resources.h"
#include "VirtualKeys.h"
#include "Wndmessage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr const char* stainPath = "DAT\\Balls\\ball";
constexpr const char* fieldClip = "DAT\\obj\\edit.dat";
constexpr const char* fieldDefaultClip = "CLP\\def_edit.clp";
constexpr const char* buttonClip = "DAT\\Buttons\\def_btn.dat";
constexpr const char* buttonDefaultClip = "CLP\\def_btn.clp";

// The palette on the left: a swatch per colour, then the eraser, one under the other.
constexpr int paletteX = 22;
constexpr int paletteTop = 76;
constexpr int paletteStep = 36;
constexpr int paletteEntries = Board::colourTotal + 1;
constexpr const char* colourNames[Board::colourTotal] = {"heart", "star",   "triangle",
                                                         "moon",  "square", "cross"};

// The fields on the paper under the board: two rows, a long field and a short one each.
struct TFieldPlace
{
    const char* label;
    int labelX;
    int fieldX;
    int y;
    int width;
};
// Entry i is the place of the field with TDraftField value i: Create uses one index for both, so
// the order here must follow the enumeration.
constexpr TFieldPlace fieldPlaces[4] = {
    {"Name", 150, 214, 522, 246}, // TDraftField::Name
    {"Par", 478, 566, 522, 70},   // TDraftField::Par
    {"Penalty", 478, 566, 558, 70},
    {"Drops", 150, 214, 558, 246},
};
// The first frame of a stain at rest in the stains' clips.
constexpr int restFrame = 3;

// The buttons on the right, under one another.
constexpr int buttonX = 678;
constexpr int buttonTop = 48;
constexpr int buttonStep = 48;

constexpr int statusLeft = 676;
constexpr int statusTop = 248;
constexpr int statusWidth = 114;

bool ControlHeld()
{
    OPlatform* const platform = OPlatform::Current();
    return platform && platform->IsKeyDown(VirtualKey::Control);
}

bool ShiftHeld()
{
    OPlatform* const platform = OPlatform::Current();
    return platform && platform->IsKeyDown(VirtualKey::Shift);
}

// The colour a key paints on the board: 0..5, -1 to clear, -2 for a key that paints nothing.
int KeyColour(int key)
{
    if (key >= '1' && key <= '6')
        return key - '1';
    if (key >= VirtualKey::Numpad0 + 1 && key <= VirtualKey::Numpad0 + 6)
        return key - VirtualKey::Numpad0 - 1;
    if (key == '0' || key == VirtualKey::Numpad0 || key == VirtualKey::Delete || key == VirtualKey::Backspace)
        return OBoardEditor::eraser;
    return -2;
}

OText* AddLabel(OWindow* window, const char* text, double x, double y, int height, int weight, int colour)
{
    auto* const label = new OText(text);
    label->SetFont(colour, height, weight, "Arial");
    label->SetPosition(x, y, -1);
    window->AddObject(label);
    return label;
}

OGraph* AddPicture(OWindow* window, OBitmap* picture, double x, double y, double z)
{
    picture->SetPosition(x, y, z);
    picture->SetVisible(true);
    window->AddObject(picture);
    return picture;
}

OButton* AddCaptionButton(OWindow* window, const char* caption, double x, double y)
{
    auto* const button = new OButton(caption, buttonClip, 0, 1, 2, false, buttonDefaultClip);
    button->keyboardFocusable = true;
    TextFont font;
    std::snprintf(font.face, sizeof font.face, "%s", "Arial");
    font.height = 20;
    font.weight = 700;
    font.colour = 0xFFFFFF;
    button->SetTextFont(&font);
    button->SetPosition(x, y, -1);
    if (SoundsOn())
        button->SetSounds("WAV\\Button.wav", "WAV\\Button.wav");
    window->AddObject(button);
    return button;
}

} // namespace

// A clip that cannot be read is not yet in the scene, so it is released here; createState records
// the failure, and the exception carries the path to the caller.
OClip* OBoardEditor::AddSceneClip(const char* path, double x, double y, double z)
{
    auto* const clip = new OClip;
    if (!clip->LoadFile(path)) {
        createState = createResourceMissing;
        clip->Release();
        throw LoadFileError(path);
    }
    clip->rate = 0;
    // Placed before it joins the scene: the scene takes its depth when it comes.
    clip->SetPosition(x, y, z);
    clip->SetVisible(true);
    AddObject(clip);
    return clip;
}

// Fills the scene in layers: depth 10 is the table, 5 the empty cells, 0 the stains and -2 the
// cursor's ring. A clip that fails to load leaves by an exception, which the caller has to catch.
bool OBoardEditor::Create()
{
    const std::scoped_lock guard(EngineLock());
    edit = TBoardEdit(opened);
    // No cell shows a stain yet. With -1 recorded everywhere, ShowDraft adds a stain for each
    // coloured cell and passes over the empty ones.
    shownColours.fill(-1);

    // The play window's table: the board's paper in the middle, wood on either side.
    AddSceneClip("DAT\\Obj\\back1.dat", 0, 0, 10);
    AddSceneClip("DAT\\Obj\\back2.dat", 190, 0, 10);
    AddSceneClip("DAT\\Obj\\back3.dat", 666, 0, 10);
    // The left panel shows the game's score and level; the editor has plain wood there.
    AddSceneClip("DAT\\Obj\\back3.dat", -3, 0, 9);
    // The game's palette reaches over the paper's edge there.
    AddPicture(this, EditorArt::DrawnBitmap(3, 44, [](int, int) { return 0xEBDFC8u; }), 131, 378, 8);
    AddPicture(this, EditorArt::PanelPaper(516, 72), 140, 518, 8);
    AddPicture(this, EditorArt::EmptyCells(), Board::areaLeft, Board::areaTop, 5);

    for (int colour = 0; colour < Board::colourTotal; ++colour) {
        auto* const stain = new OClip;
        const std::string path = stainPath + std::to_string(colour) + ".dat";
        if (!stain->LoadFile(path)) {
            createState = createResourceMissing;
            stain->Release();
            throw LoadFileError(path);
        }
        // The templates are cloned for the palette and the board but do not join the scene
        // themselves; they are retained here and given back in DestroyScene.
        stain->SetRetained(true);
        stain->rate = 0;
        stainTemplates[static_cast<std::size_t>(colour)] = stain;
    }

    // The palette, on a sheet of its own.
    AddPicture(this, EditorArt::Plate(117, 300), 7, 38, 4);
    AddLabel(this, "Paint", 20, 46, 18, 700, EditorArt::ink);
    for (int entry = 0; entry < paletteEntries; ++entry) {
        // Swatches stand 36 apart: entry 0 is at y = 76, entry 1 at 112. PaletteAt uses the same
        // figures to find the swatch under the pointer.
        const int y = paletteTop + entry * paletteStep;
        const bool isEraser = entry == Board::colourTotal;
        if (isEraser) {
            AddPicture(this, EditorArt::EraserSwatch(), paletteX, y, 0);
        } else {
            auto* const swatch =
                static_cast<OClip*>(stainTemplates[static_cast<std::size_t>(entry)]->Clone());
            swatch->rate = 0;
            swatch->SetPosition(paletteX, y, 0);
            swatch->ShowFrame(restFrame, true);
            swatch->SetVisible(true);
            AddObject(swatch);
        }
        const std::string key = isEraser ? "0" : std::to_string(entry + 1);
        AddLabel(this, key.c_str(), paletteX + 35, y + 6, 16, 700, EditorArt::ink);
        AddLabel(this, isEraser ? "clear" : colourNames[entry], paletteX + 48, y + 8, 13, 400,
                 EditorArt::softInk);
    }
    chosenRing = EditorArt::Ring(38);
    AddPicture(this, chosenRing, 0, 0, -1);
    cursorRing = EditorArt::Ring(38);
    AddPicture(this, cursorRing, 0, 0, -2);

    // The fields on the paper under the board.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TFieldPlace& place = fieldPlaces[i];
        AddLabel(this, place.label, place.labelX, place.y + 6, 17, 700, EditorArt::ink);
        const std::string& text = TBoardEdit::FieldText(edit.Draft(), static_cast<TDraftField>(i));
        auto* const field = new OEdit(text.c_str(), fieldClip, 0, 1, 1, false, fieldDefaultClip);
        field->keyboardFocusable = true;
        EditorArt::StretchField(field, place.width);
        if (OText* const caption = field->Caption(); IsLiveObject(caption))
            caption->selBackColour = 82;
        field->SetPosition(place.fieldX, place.y, 0);
        AddObject(field);
        fields[i] = field;
    }

    // The buttons on the right, and the notes under them.
    saveButton = AddCaptionButton(this, "Save", buttonX, buttonTop);
    tryButton = AddCaptionButton(this, "Try", buttonX, buttonTop + buttonStep);
    undoButton = AddCaptionButton(this, "Undo", buttonX, buttonTop + 2 * buttonStep);
    leaveButton = AddCaptionButton(this, "Close", buttonX, buttonTop + 3 * buttonStep);
    AddPicture(this, EditorArt::Plate(statusWidth + 12, 150), statusLeft - 6, statusTop - 8, 4);
    // The game's own buttons of the title bar.
    minimiseButton = new OButton("", "DAT\\Buttons\\btdown.dat", 0, 1, 5, false, buttonDefaultClip);
    minimiseButton->SetPosition(width - minimiseButton->size.width - 60, 5, 0);
    AddObject(minimiseButton);
    closeButton = new OButton("", "DAT\\Buttons\\btclose.dat", 0, 1, 5, false, buttonDefaultClip);
    closeButton->SetPosition(width - closeButton->size.width - 10, 5, 0);
    AddObject(closeButton);

    SetKeyButtons(nullptr, nullptr);
    // The title bar's buttons are the mouse's; the keyboard has Esc and F11.
    minimiseButton->keyboardFocusable = false;
    closeButton->keyboardFocusable = false;
    SetDragArea(0, 0, width, 30);
    rate = dialogTickRate;
    // These come last because they move the rings, fill the board from the templates and compare
    // the texts of the fields, all of which must exist by now.
    ChooseColour(0);
    ShowDraft();
    ShowStatus(edit.Unsaved() ? "Unsaved changes." : "");
    return OWindow::Create();
}

bool OBoardEditor::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    // A game still trying the board goes with the editor, and so does its board.
    trial.Stop();
    trying = false;
    if (!tryFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(tryFile, ignored);
    }
    // The stains joined the scene and are left to the base class, so only the pointers are
    // dropped. The templates stand outside the scene and have to be released one by one.
    stains.fill(nullptr);
    for (OClip*& stain : stainTemplates) {
        if (IsLiveObject(stain)) {
            stain->SetRetained(false);
            stain->Release();
        }
        stain = nullptr;
    }
    cursorRing = nullptr;
    chosenRing = nullptr;
    statusLines.clear();
    return OWindow::DestroyScene();
}

// Spaces around the name are dropped, "  Rain " giving "Rain". A name of spaces alone becomes
// empty, since the first search then finds nothing, and the file's name stands in.
std::string OBoardEditor::TitleText() const
{
    std::string name = edit.Draft().name;
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    return "Drizzlewick board editor - " + (name.empty() ? boardPath.filename().string() : name);
}

// Finds the cell under a window position, or -1 off the board. Cells are treated as squares, odd
// rows moved right by half a cell, so the strip left of an odd row belongs to no cell.
int OBoardEditor::CellAt(int x, int y)
{
    // Needed before the division: a position just above or left of the board would otherwise cut
    // to row or column 0.
    if (y < Board::areaTop || x < Board::areaLeft)
        return -1;
    const int row = (y - Board::areaTop) / Board::cellSize;
    const int shift = row % 2 == 1 ? Board::cellSize / 2 : 0;
    if (row >= Board::rows || x < Board::areaLeft + shift)
        return -1;
    const int column = (x - Board::areaLeft - shift) / Board::cellSize;
    return column < Board::columns ? row * Board::columns + column : -1;
}

// Off the palette the answer is -2, because -1 is the eraser.
int OBoardEditor::PaletteAt(int x, int y)
{
    if (x < paletteX - 4 || x >= paletteX + Board::cellSize + 4 || y < paletteTop - 3)
        return -2;
    // Each entry owns 36 pixels from 3 above its swatch: y = 73 to 108 is entry 0, and y = 109
    // gives 36 / 36 = 1.
    const int entry = (y - paletteTop + 3) / paletteStep;
    if (entry >= paletteEntries)
        return -2;
    return entry == Board::colourTotal ? eraser : entry;
}

// Brings stains, fields, cursor and title into line with the draft. shownColours remembers what
// each cell displays, so a repaint of one cell replaces one stain and leaves the others standing.
void OBoardEditor::ShowDraft()
{
    const TBoardDraft& draft = edit.Draft();
    for (int cell = 0; cell < Board::cellCount; ++cell) {
        const auto index = static_cast<std::size_t>(cell);
        const int colour = draft.cells[index];
        if (shownColours[index] == colour)
            continue;
        if (IsLiveObject(stains[index]))
            stains[index]->Release();
        stains[index] = nullptr;
        shownColours[index] = colour;
        if (colour < 0 || !IsLiveObject(stainTemplates[static_cast<std::size_t>(colour)]))
            continue;
        auto* const stain = static_cast<OClip*>(stainTemplates[static_cast<std::size_t>(colour)]->Clone());
        stain->rate = 0;
        const TScenePoint at = Board::CellPosition(cell);
        stain->SetPosition(at.x, at.y, 0);
        stain->ShowFrame(restFrame, true);
        stain->SetVisible(true);
        AddObject(stain);
        stains[index] = stain;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& text = TBoardEdit::FieldText(draft, static_cast<TDraftField>(i));
        if (IsLiveObject(fields[i]) && text != fields[i]->GetText())
            fields[i]->SetText(text.c_str());
    }
    ShowCursor();
    SetTitle(TitleText());
    Redraw(false);
}

void OBoardEditor::ShowCursor()
{
    if (!IsLiveObject(cursorRing))
        return;
    const TScenePoint at = Board::CellPosition(edit.cursor);
    cursorRing->SetPosition(at.x - 4, at.y - 4, -2);
    // The cursor shows while the keys paint the board, not while they are on a field or a
    // button.
    const bool shown = focus == nullptr && !trying;
    if (cursorRing->visible != shown)
        cursorRing->SetVisible(shown);
}

// Replaces the whole note. An empty text brings the help on the keys instead, while statusText
// keeps the empty string as given.
void OBoardEditor::ShowStatus(const std::string& text)
{
    for (OGraph* const line : statusLines)
        if (IsLiveObject(line))
            line->Release();
    statusLines.clear();
    TextFont font;
    std::snprintf(font.face, sizeof font.face, "%s", "Arial");
    font.height = 14;
    font.colour = EditorArt::ink;
    statusText = text;
    const std::string shown = text.empty() ? std::string("Arrows and 1-6 paint, 0 clears. Ctrl+Z undoes, "
                                                         "Ctrl+S saves, Tab moves to the fields.")
                                           : text;
    const std::vector<std::string> lines =
        WrapMessage(shown, statusWidth, [&](std::string_view part) { return MeasureText(part, font); });
    int y = statusTop;
    for (const std::string& line : lines) {
        auto* const piece = new OText(line.c_str());
        piece->SetTextFont(&font);
        piece->SetPosition(statusLeft, y, -1);
        AddObject(piece);
        statusLines.push_back(piece);
        y += 17;
        // Lines are 17 apart from y = 248. After seven, y is 367 and still within 368; after the
        // eighth it is 384, so eight lines are the most that are shown.
        if (y > statusTop + 120)
            break;
    }
    Redraw(false);
}

bool OBoardEditor::EditingField() const
{
    // The null test matters when a field is still null: a null focus would then match it.
    return std::find(fields.begin(), fields.end(), focus) != fields.end() && focus != nullptr;
}

// The cursor moves to the cell even if Paint reports no change, and ShowDraft runs in either case
// to show it there. A stroke of the mouse passes one step number for all its cells; the keys leave
// step at its default.
void OBoardEditor::PaintCell(int cell, int colour, int step)
{
    const std::scoped_lock guard(EngineLock());
    if (cell < 0 || cell >= Board::cellCount)
        return;
    edit.cursor = cell;
    if (edit.Paint(cell, colour, step))
        ShowStatus("Unsaved changes.");
    ShowDraft();
}

void OBoardEditor::ChooseColour(int colour)
{
    const std::scoped_lock guard(EngineLock());
    chosenColour = colour;
    if (!IsLiveObject(chosenRing))
        return;
    // The eraser is -1 as a colour but the last entry of the palette, after the six colours, so
    // its ring stands at 76 + 6 * 36 - 4 = 288.
    const int entry = colour == eraser ? Board::colourTotal : colour;
    chosenRing->SetPosition(paletteX - 4, paletteTop + entry * paletteStep - 4, -1);
    Redraw(false);
}

void OBoardEditor::Undo()
{
    const std::scoped_lock guard(EngineLock());
    if (edit.Undo()) {
        ShowDraft();
        ShowStatus(edit.Unsaved() ? "Undone." : "Undone: as saved.");
    } else {
        ShowStatus("Nothing to undo.");
    }
}

// Copies the fields' texts into the draft. Keys, pasting and closing all pass through here, since
// the draft is what gets saved and a field's text does not reach it by itself.
void OBoardEditor::TakeFields()
{
    bool changed = false;
    // The |= asks each live field in turn; a short-circuiting || would stop taking texts after the
    // first change.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (IsLiveObject(fields[i]))
            changed |= edit.SetField(static_cast<TDraftField>(i), fields[i]->GetText());
    if (changed) {
        SetTitle(TitleText());
        ShowStatus("Unsaved changes.");
    }
}

// The text goes to standard error in any case. The platform's message box is the fallback when
// ShowGameMessage returns false.
void OBoardEditor::Tell(const std::string& text)
{
    std::fprintf(stderr, "drizzlewick: %s\n", text.c_str());
    if (!ShowGameMessage(text, this))
        if (OPlatform* const platform = OPlatform::Current())
            platform->ShowMessageBox("Drizzlewick", text, PlatformWindow());
}

bool OBoardEditor::Save()
{
    const std::scoped_lock guard(EngineLock());
    TakeFields();
    TBoardDesign design;
    std::string reason;
    if (!DesignFromDraft(edit.Draft(), design, reason)) {
        ShowStatus("Not saved: " + reason + ".");
        Tell("The board cannot be saved: " + reason + ".");
        return false;
    }
    std::string error;
    if (!WriteBoardFile(boardPath, design, error)) {
        ShowStatus("Not saved.");
        Tell("The board could not be saved: " + error);
        return false;
    }
    // Only after the file is written does the draft count as saved and the recovery copy go; a
    // failed write leaves both as they were.
    edit.MarkSaved();
    RemoveRecovery(boardPath);
    ShowStatus("Saved to " + boardPath.filename().string() + ".");
    return true;
}

// Writes the draft as it stands to a temporary file and starts the game on it, so trying does not
// count as saving. It returns once the game has started; TryEnded deals with the end.
bool OBoardEditor::Try()
{
    const std::scoped_lock guard(EngineLock());
    if (trying)
        return false;
    TakeFields();
    TBoardDesign design;
    std::string reason;
    if (!DesignFromDraft(edit.Draft(), design, reason)) {
        Tell("The board cannot be tried yet: " + reason + ".");
        return false;
    }
    // The process id keeps two editors trying boards of the same name from sharing a file.
    tryFile = std::filesystem::temp_directory_path() /
              ("drizzlewick-try-" + std::to_string(getpid()) + "-" + boardPath.filename().string());
    // A file called rain.txt becomes rain.txt.board here; one that ends in .board keeps its name.
    if (tryFile.extension() != ".board")
        tryFile += ".board";
    std::string error;
    if (!WriteBoardFile(tryFile, design, error)) {
        Tell("The board could not be tried: " + error);
        return false;
    }
    if (!trial.Start(tryProgram, {"--board", tryFile.string()}, error)) {
        std::filesystem::remove(tryFile);
        Tell("The game could not be started to try the board: " + error);
        return false;
    }
    // Set only once the game has started, because from here on OnKeyDown, OnChar and OnMouseMove
    // turn input away.
    trying = true;
    SetFocus(nullptr);
    ShowCursor();
    ShowStatus("Trying the board in the game. The editor waits until the game is closed.");
    return true;
}

void OBoardEditor::TryEnded()
{
    // A WakeUp can arrive more than once for one try, since Tick may post it on several ticks
    // before trying is cleared; later ones stop here.
    if (!trying || trial.Running())
        return;
    trying = false;
    std::error_code ignored;
    std::filesystem::remove(tryFile, ignored);
    ShowCursor();
    const int code = trial.ExitCode();
    const std::string& complaint = trial.ErrorOutput();
    if (code == 0) {
        ShowStatus(edit.Unsaved() ? "Back from trying. Unsaved changes." : "Back from trying.");
        return;
    }
    ShowStatus("The board was not tried.");
    if (complaint.find("unknown option") != std::string::npos) {
        Tell("This copy of Drizzlewick cannot play a single board: it does not know the option --board yet. "
             "The board was not tried; your work is as it was.");
        return;
    }
    // Without a line break, find gives npos and the whole output is taken. Output "no display"
    // with code 3 ends the message with "(exit code 3): no display".
    std::string firstLine = complaint.substr(0, complaint.find('\n'));
    Tell("The game ended with an error (exit code " + std::to_string(code) + ")" +
         (firstLine.empty() ? std::string(".") : ": " + firstLine));
}

void OBoardEditor::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    // The end of a try is taken up on the main thread, which may have to tell of it.
    if (trying && !trial.Running())
        if (OPlatform* const platform = OPlatform::Current(); platform && PlatformWindow() != 0)
            platform->PostKey(PlatformWindow(), VirtualKey::WakeUp);
    OWndDialog::Tick(now);
}

bool OBoardEditor::WantsTicks() const
{
    return trying || OWndDialog::WantsTicks();
}

// Tab goes round the visible, focusable controls with the board as one more stop, which a null
// focus stands for.
void OBoardEditor::MoveKeyboard(bool forward)
{
    std::vector<OControl*> order;
    for (OGraph* const object : controls) {
        auto* const control = IsLiveObject(object) ? dynamic_cast<OControl*>(object) : nullptr;
        if (control && control->visible && control->keyboardFocusable)
            order.push_back(control);
    }
    auto* const held = IsLiveObject(focus) ? dynamic_cast<OControl*>(focus) : nullptr;
    // The board comes after the last control and before the first.
    if (held && !order.empty()) {
        // Asked from no control and in the opposite direction, this gives the control at the end
        // of the way: the last when moving forward, the first when moving back. Leaving that one
        // leads to the board.
        const OControl* const last = NextInReadingOrder(order, nullptr, !forward);
        if (held == last) {
            SetFocus(nullptr);
            ShowCursor();
            Redraw(false);
            return;
        }
    }
    MoveFocus(forward);
    ShowCursor();
}

void OBoardEditor::OnKeyDown(int key, int x, int y)
{
    // The calls below, such as Save and PaintCell, take the engine lock again, so it has to let
    // the same thread in more than once.
    const std::scoped_lock guard(EngineLock());
    // Taken before the test of trying, which is still true when this key announces the end of a
    // try.
    if (key == VirtualKey::WakeUp) {
        TryEnded();
        return;
    }
    // While the game plays the board, the editor only waits.
    if (trying || createState != createOk)
        return;
    if (key == VirtualKey::LeftButton || key == VirtualKey::RightButton) {
        auto* const target = IsLiveObject(capture) ? dynamic_cast<OControl*>(capture) : nullptr;
        if (target) {
            // A field clicked takes the keys; a button pressed leaves them where they were.
            if (dynamic_cast<OEdit*>(target) != nullptr)
                SetFocus(target);
            OWndDialog::OnKeyDown(key, x, y);
            ShowCursor();
            return;
        }
        if (const int entry = PaletteAt(x, y); entry != -2 && key == VirtualKey::LeftButton) {
            ChooseColour(entry);
            return;
        }
        if (const int cell = CellAt(x, y); cell >= 0) {
            // Painting takes the focus from fields and buttons, so the keys that follow act on the
            // board.
            SetFocus(nullptr);
            keyboardUsed = false;
            painting = true;
            strokeColour = key == VirtualKey::RightButton ? eraser : chosenColour;
            // A fresh number for each press; OnMouseMove passes the same one for the rest of the
            // stroke.
            ++strokes;
            strokeX = x;
            strokeY = y;
            PaintCell(cell, strokeColour, strokes);
        }
        return;
    }
    // Handled ahead of the focus, so these act on the whole board even while a field is being
    // typed in. The fields are taken first, so the last typing is in the draft before it is undone
    // or saved.
    if (ControlHeld() && (key == 'Z' || key == 'S')) {
        TakeFields();
        if (key == 'Z')
            Undo();
        else
            Save();
        return;
    }
    const bool alt = OPlatform::Current() && OPlatform::Current()->IsKeyDown(VirtualKey::Alt);
    if (key == VirtualKey::F11 || (key == VirtualKey::Enter && alt)) {
        ToggleFullScreen();
        return;
    }
    switch (key) {
    case VirtualKey::Escape:
        Leave();
        return;
    case VirtualKey::Tab:
        MoveKeyboard(!ShiftHeld());
        return;
    default:
        break;
    }
    if (focus == nullptr) {
        // The keyboard paints the board.
        switch (key) {
        case VirtualKey::Left:
            edit.MoveCursor(-1, 0);
            break;
        case VirtualKey::Right:
            edit.MoveCursor(1, 0);
            break;
        case VirtualKey::Up:
            edit.MoveCursor(0, -1);
            break;
        case VirtualKey::Down:
            edit.MoveCursor(0, 1);
            break;
        case VirtualKey::Space:
        case VirtualKey::Enter:
            PaintCell(edit.cursor, chosenColour);
            return;
        default:
            if (const int colour = KeyColour(key); colour != -2)
                PaintCell(edit.cursor, colour);
            return;
        }
        ShowCursor();
        Redraw(false);
        return;
    }
    OWndDialog::OnKeyDown(key, x, y);
    TakeFields();
    ShowCursor();
}

void OBoardEditor::OnKeyUp(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (key == VirtualKey::LeftButton || key == VirtualKey::RightButton)
        painting = false;
    OWndDialog::OnKeyUp(key, x, y);
}

void OBoardEditor::OnChar(int ch)
{
    const std::scoped_lock guard(EngineLock());
    if (trying || !EditingField())
        return;
    OWndDialog::OnChar(ch);
    TakeFields();
}

void OBoardEditor::OnMouseMove(int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (trying)
        return;
    if (painting && capture == nullptr) {
        // A quick stroke skips cells between two moves of the pointer: every cell on the
        // way is painted, in steps smaller than a cell.
        const int steps = std::max(1, std::max(std::abs(x - strokeX), std::abs(y - strokeY)) / 8);
        // A move from (100, 100) to (140, 116) takes 40 / 8 = 5 steps, through (108, 103), (116,
        // 106) and so on to the exact end. The start is left out because the press or the move
        // before has dealt with it.
        for (int step = 1; step <= steps; ++step)
            if (const int cell =
                    CellAt(strokeX + (x - strokeX) * step / steps, strokeY + (y - strokeY) * step / steps);
                cell >= 0)
                PaintCell(cell, strokeColour, strokes);
        strokeX = x;
        strokeY = y;
    }
    OWndDialog::OnMouseMove(x, y);
}

void OBoardEditor::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    if (code == OControl::eventClicked && !trying) {
        if (control == saveButton)
            Save();
        else if (control == tryButton)
            Try();
        else if (control == undoButton)
            Undo();
        else if (control == leaveButton || control == closeButton)
            Leave();
        else if (control == minimiseButton)
            if (OPlatform* const platform = OPlatform::Current(); platform && PlatformWindow() != 0)
                platform->MinimiseWindow(PlatformWindow());
    }
    // A paste into a field changes it without a key.
    TakeFields();
}

void OBoardEditor::ToggleFullScreen()
{
    OPlatform* const platform = OPlatform::Current();
    if (platform == nullptr || PlatformWindow() == 0)
        return;
    platform->SetFullScreen(PlatformWindow(), !platform->IsFullScreen(PlatformWindow()));
}

// With nothing unsaved the window closes without a question. Otherwise Yes sets leaveConfirmed and
// posts the close, so that QueryClose lets it pass; No has no action attached and the editor
// stays.
void OBoardEditor::Leave()
{
    TakeFields();
    if (!edit.Unsaved()) {
        leaveConfirmed = true;
        PostClose();
        return;
    }
    const std::string question = "The changes to " + boardPath.filename().string() +
                                 " are not saved. Leave the editor? They are kept and offered the next time "
                                 "you edit this board.";
    OpenDialog<OWndEditorQuestion>(this, OWndEditorQuestion::width, OWndEditorQuestion::height,
                                   [this, &question](OWndEditorQuestion& ask) {
                                       ask.text = question;
                                       ask.yes = [this] {
                                           leaveConfirmed = true;
                                           PostClose();
                                       };
                                   });
}

// Decides whether the window may go. When it may, allow stays as the caller set it; when unsaved
// changes still need an answer it becomes false and Leave asks.
void OBoardEditor::QueryClose(bool* allow)
{
    const std::scoped_lock guard(EngineLock());
    TakeFields();
    const bool atOnce = closeAtOnce && closeAtOnce->load();
    if (leaveConfirmed || atOnce || !edit.Unsaved()) {
        // A question still open goes with the window.
        for (OWindow* const window : LiveWindows())
            if (window->owner == this)
                window->Close();
        // Also runs after a confirmed Leave: the window closes, and the unsaved draft goes to the
        // recovery file.
        KeepWork();
        return;
    }
    *allow = false;
    // A question already open is owned by this window; a second close request then waits for its
    // answer instead of opening another.
    bool asking = false;
    for (OWindow* const window : LiveWindows())
        asking |= window->owner == this;
    if (!asking)
        Leave();
}

// Does its work once, whichever of QueryClose and KeepForLostDisplay comes first. The game is
// stopped before its board file is removed.
void OBoardEditor::KeepWork()
{
    if (kept)
        return;
    kept = true;
    trial.Stop();
    if (!tryFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(tryFile, ignored);
    }
    // With nothing unsaved, a recovery file from an earlier run would only offer outdated work, so
    // it goes.
    if (!edit.Unsaved()) {
        RemoveRecovery(boardPath);
        return;
    }
    std::string reason;
    if (WriteRecovery(edit.Draft(), boardPath, reason))
        std::fprintf(stderr, "drizzlewick: the unsaved changes to %s are kept in %s\n",
                     boardPath.string().c_str(), RecoveryPath(boardPath).string().c_str());
    else
        std::fprintf(stderr, "drizzlewick: the unsaved changes to %s could not be kept in %s: %s\n",
                     boardPath.string().c_str(), RecoveryPath(boardPath).string().c_str(), reason.c_str());
}

// Takes no lock itself; TBoardEditorRun::KeepForLostDisplay holds it during the call. A window not
// properly created is passed over.
void OBoardEditor::KeepForLostDisplay()
{
    if (createState != createOk)
        return;
    TakeFields();
    KeepWork();
}

void OBoardEditor::OfferRecovery()
{
    const std::scoped_lock guard(EngineLock());
    TBoardDraft kept;
    if (!ReadRecovery(boardPath, kept) || kept == edit.Draft())
        return;
    const std::string question = "Unsaved changes to " + boardPath.filename().string() +
                                 " were kept when the editor closed. Restore them?";
    // The answer comes after this function has returned, so the draft is captured by value.
    const auto restore = [this, kept] {
        edit.Replace(kept);
        ShowDraft();
        ShowStatus("Your kept changes are back. Ctrl+Z undoes them.");
    };
    // Closing the question without a button also ends here, because its QueryClose answers No: the
    // kept work is then removed.
    const auto drop = [this] { RemoveRecovery(boardPath); };
    // A question that cannot be shown leaves the kept work in its file for the next time.
    OpenDialog<OWndEditorQuestion>(this, OWndEditorQuestion::width, OWndEditorQuestion::height,
                                   [&](OWndEditorQuestion& ask) {
                                       ask.text = question;
                                       ask.yes = restore;
                                       ask.no = drop;
                                   });
}
