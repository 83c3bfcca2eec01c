// Drizzlewick: the colour-drop shooter. Opens the desktop through SDL and runs the game.

#include "BoardEditor.h"
#include "BuildSettings.h"
#include "Osdlplatform.h"
#include "SignalWatch.h"
#include "Startup.h"
#include "XErrorFilter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage = "Usage: drizzlewick [--board FILE | --edit FILE | --help | --version]\n"
                              "Drizzlewick, a colour-drop shooter: aim the paint tube with the mouse, the\n"
                              "arrow keys or a gamepad and wipe the stains away in threes.\n"
                              "\n"
                              "  --board FILE  play the hand-made board of FILE (see the manual page)\n"
                              "  --edit FILE   open the board editor on FILE (a new board when it does\n"
                              "                not exist)\n"
                              "  --help        show this text and end\n"
                              "  --version     show the version and end\n";

// The game whose files are kept when the display goes away.
TDrizzlewick* running = nullptr;

// Handed to InstallDisplayLossHandler as a plain function without arguments, so it reaches the
// game through the pointer above.
void KeepForLostDisplay()
{
    if (running != nullptr)
        running->KeepForLostDisplay();
}

// The board editor whose work is kept when the display goes away.
TBoardEditorRun* editing = nullptr;

void KeepEditorForLostDisplay()
{
    if (editing != nullptr)
        editing->KeepForLostDisplay();
}

// drizzlewick --edit FILE: a board that cannot be read is refused before any window opens.
int EditBoard(const char* file)
{
    // Declared before the watch and the platform and therefore destroyed after both: the watch's
    // callback holds a reference to it until the watch's thread has been joined.
    TBoardEditorRun editor(file);
    if (std::string error; !editor.Load(error)) {
        std::fprintf(stderr, "drizzlewick: %s\n", error.c_str());
        return TDrizzlewick::exitWindowFailed;
    }
    // Made before SDL opens, so that threads started by the platform inherit the blocked signals.
    const TSignalWatch signals([&editor](int) {
        // When the editor cannot take the request, the process ends here with code 0 and runs no
        // destructors.
        if (!editor.RequestClose())
            std::_Exit(TDrizzlewick::exitNormal);
    });
    std::string why;
    const std::unique_ptr<OSdlPlatform> platform = OSdlPlatform::Open(&why);
    if (!platform) {
        std::fprintf(stderr, "%s\n",
                     why.empty() ? "The board editor needs a graphical desktop." : why.c_str());
        return TDrizzlewick::exitWindowFailed;
    }
    OPlatform::SetCurrent(platform.get());
    // Set before the handler is installed, since the handler does nothing while this is null.
    editing = &editor;
    InstallDisplayLossHandler(KeepEditorForLostDisplay, TDrizzlewick::exitDisplayLost);
    const int code = editor.Run();
    // The platform is still owned by the local pointer, which destroys it on return; clearing the
    // current one first leaves no dangling pointer behind.
    OPlatform::SetCurrent(nullptr);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    TDrizzlewick game;
    // Only exactly one file after --board is accepted; with none or with several, the branch below
    // prints the usage.
    if (argc == 3 && std::string_view(argv[1]) == "--board") {
        TBoardDesign design;
        std::string error;
        // Read before the watch and the desktop exist, so a bad board file is told on the standard
        // error alone and ends with code 2.
        if (!ReadBoardFile(argv[2], design, error)) {
            std::fprintf(stderr, "drizzlewick: %s\n", error.c_str());
            return TDrizzlewick::exitWindowFailed;
        }
        game.board = std::move(design);
        game.boardFile = argv[2];
    } else if (argc > 1) {
        // Only the first argument chooses what happens here; anything after --version or --help is
        // ignored.
        const std::string_view option = argv[1];
        if (option == "--version") {
            std::printf("drizzlewick %s\n", DrizzlewickVersion);
            return TDrizzlewick::exitNormal;
        }
        if (option == "--edit") {
            if (argc == 3)
                return EditBoard(argv[2]);
            std::fprintf(stderr, "drizzlewick: --edit needs one board file\n");
            std::fputs(usage, stderr);
            return TDrizzlewick::exitWindowFailed;
        }
        const bool help = option == "--help" || option == "-h";
        if (option == "--board")
            std::fputs("drizzlewick: --board needs the board file to play\n", stderr);
        else if (!help)
            std::fprintf(stderr, "drizzlewick: unknown option %s\n", argv[1]);
        // Usage that was asked for goes to the standard output with code 0; after a wrong option
        // it goes to the standard error with code 2.
        std::fputs(usage, help ? stdout : stderr);
        return help ? TDrizzlewick::exitNormal : TDrizzlewick::exitWindowFailed;
    }

    // Before any other thread starts, so that only the watch hears the signals.
    const TSignalWatch signals([&game](int) {
        // RequestClose returns false as long as no platform is current, so a Ctrl+C while the
        // desktop is still being opened ends the process at once.
        if (!game.RequestClose())
            std::_Exit(TDrizzlewick::exitNormal);
    });
    std::string why;
    const std::unique_ptr<OSdlPlatform> platform = OSdlPlatform::Open(&why);
    if (!platform) {
        if (why.empty())
            why = "Drizzlewick needs a graphical desktop: set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to "
                  "one "
                  "that is running.";
        std::fprintf(stderr, "%s\n", why.c_str());
        return TDrizzlewick::exitWindowFailed;
    }
    OPlatform::SetCurrent(platform.get());
    // The game must be known before the handler is installed, or a display lost right then would
    // keep nothing.
    running = &game;
    InstallDisplayLossHandler(KeepForLostDisplay, TDrizzlewick::exitDisplayLost);
    const int code = game.Run();
    // Cleared while the platform still exists; the locals then go in reverse order: platform,
    // watch, game.
    OPlatform::SetCurrent(nullptr);
    return code;
}
