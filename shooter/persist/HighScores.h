#pragma once

#include "ScoresTable.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The high-score tasks of the result and high-score windows. "table.dat" holds the records
// of all three levels, told apart by the level text "1", "2" or "3" (SkillLevel + 1). Every
// task loads the file afresh; only PlayerName lives on between them.

// The name last confirmed in this run; empty at start and never stored.
extern std::string PlayerName;

// One row of a level's list as the high-score window shows it.
struct TScoreRow
{
    std::string name; // cut to its first 13 characters
    int score = 0;
};

// What became of a change to the table, for the player to be told.
struct TTableChange
{
    // The change is in the file.
    bool written = false;
    // The file was damaged: what it was is kept under this name beside it (empty when it
    // was whole or missing).
    std::filesystem::path keptAside;
    // Another copy of the game kept the table busy past our patience: the new record is
    // kept in this file beside the table instead, to be added at the next start (empty
    // when it was not).
    std::filesystem::path pending;
    // Why the change is not in the file: the file could not be read (it is left as it is),
    // the damaged file could not be kept aside, the table was busy
    // (TFileRefusal::folderBusy), it leads to the null device (TFileRefusal::notKept), or
    // the writing failed.
    std::error_code reason;
    bool unreadable = false;
    // How many records of pending files went into the table (MergePendingScores).
    int merged = 0;
};

// "table.dat" in the program's folder.
std::filesystem::path TableFilePath();

// The date of a record made on the given day, as "year-month-day" without leading zeros:
// "2007-3-5".
std::string ScoreDate(int year, int month, int day);

// The name to offer for a game just ended on level: PlayerName, else the name of the best
// record of that level; a name that is empty or only a level name becomes that level's
// name. PlayerName is set to the proposal.
std::string ProposePlayerName(std::string_view level, const std::filesystem::path& path = TableFilePath());

// "table.dat.pending" beside the table: the first of the files that keep records the
// table could not take in time ("table.dat.pending.2", ... after it).
std::filesystem::path PendingScoresPath(const std::filesystem::path& path = TableFilePath());

// Adds the score under today's local date and saves the table, which keeps no more than
// ten records for one name and level. Tabs, carriage returns and line feeds in the name
// (a pasted name may hold them) become spaces, since they would break the file's lines.
// The file is read, changed and written under the folder's lock, so that two copies of the
// game never lose each other's records. When another copy keeps the lock past our
// patience, the table is not touched: the record goes to a pending file of its own beside
// it (sealed like the table; several copies each take their own), for MergePendingScores
// at the next start. A file that cannot be read is never written over; a damaged one is
// first kept aside whole (KeepDamagedTable), and its records before the damage are written
// back with the new one.
TTableChange RecordScore(std::string_view name, int score, std::string_view level,
                         const std::filesystem::path& path = TableFilePath());

// Loads the file into table and returns the level's ten best rows, as TopTen does.
std::vector<TScoreRow> ReadTopTen(TScoresTable& table, std::string_view level,
                                  const std::filesystem::path& path = TableFilePath());

// The level's ten best rows of the records held, best first; among equal scores the record
// inserted last comes first.
std::vector<TScoreRow> TopTen(const TScoresTable& table, std::string_view level);

// Removes the level's records from the file; the other levels are written back, as
// RecordScore writes them.
TTableChange ClearLevel(std::string_view level, const std::filesystem::path& path = TableFilePath());

// Adds the records of the pending files to the table under the folder's lock, and removes
// those files once the table is written; without the lock, or when the table cannot be
// read or written, they stay for the next time. A pending file that is not whole is left
// where it is. Should the game stop between writing the table and removing them, their
// records would be added twice at the next start: never lost.
TTableChange MergePendingScores(const std::filesystem::path& path = TableFilePath());

// Copies a damaged table to the first free name of "table.dat.damaged",
// "table.dat.damaged.2", ... beside it, so that no earlier copy is written over; the
// name taken, or empty (with the reason) when the copy could not be made.
std::filesystem::path KeepDamagedTable(const std::filesystem::path& path, std::error_code& reason);
