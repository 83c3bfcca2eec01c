#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// What the player has done on the hand-made boards: for each board cleared, the fewest shots
// it took. Boards go by a key of their own (the chapter's folder and the file's name, or
// "my-boards/" and the file's name for the player's own). Kept sealed, as every player file,
// in "journeys.dat" of the player's folder.
class TJourneyProgress
{
public:
    // A line per board cleared: its key, a tab, the fewest shots.
    std::string Text() const;
    // Takes the lines of a text that are whole; returns whether every line was.
    bool AddText(std::string_view text);

    // The fewest shots a board was cleared in; none while it was not cleared.
    std::optional<int> BestShots(const std::string& key) const;
    // A board cleared in shots; returns whether that beat the best so far.
    bool RecordClear(const std::string& key, int shots);
    std::size_t Size() const { return best.size(); }

    // How reading the file went.
    struct TLoad
    {
        // The file was not whole: the boards before the damage were taken, and a copy of it
        // was kept under this name beside it (empty when none could be made).
        bool damaged = false;
        std::filesystem::path keptAside;
    };
    TLoad Load(const std::filesystem::path& path = DefaultPath());
    // Writes the progress, together with whatever another copy of the game kept in the file
    // meanwhile (the fewer shots win), as every player file is written: a new file renamed
    // over the old one under the folder's lock. Returns whether it was written; reason says
    // why not. A damaged file is kept aside before it is written over.
    bool Save(const std::filesystem::path& path = DefaultPath(), std::error_code* reason = nullptr);

    static std::filesystem::path DefaultPath();

private:
    std::map<std::string, int> best;
};
