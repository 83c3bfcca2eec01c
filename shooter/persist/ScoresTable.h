#pragma once

#include "FileKey.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

// What reading a table for a change found.
enum class TTableRead
{
    missing,    // no file yet: a new one is made
    intact,     // every record read
    damaged,    // the records before the damage read; the rest is lost unless kept aside
    unreadable, // a file is there that cannot be read (no permission, not a plain file)
};

// One high-score record. The fields are byte strings without tab, carriage return or line
// feed; the score is the record's key in TScoresTable::records.
struct TScoresTableRec
{
    std::string date;
    std::string name;
    std::string level;
};

// The object every data file is read and written through: it holds the file key, and for
// the high-score file it is a table of records ordered by score. Its text form is one line
// per record, "date TAB name TAB level TAB score LF". A table lives for one load and/or
// save; nothing reaches the disk unless Save is called.
class TScoresTable
{
public:
    TScoresTable();

    // The sealed-file read and write under this table's key. WriteText returns whether the
    // file was written; reason (when given) says why not.
    bool ReadText(const std::filesystem::path& path, std::string& text) const;
    bool WriteText(const std::filesystem::path& path, std::string_view text,
                   std::error_code* reason = nullptr) const;

    // Reads the file and adds its records to those already held; always returns 1. A
    // missing or damaged file adds what its text still yields.
    int Load(const std::filesystem::path& path);

    // Reads the file for a change that is to be written back, and says what it found: of
    // a damaged file only the whole records before the damage are taken (what follows
    // a damaged block would be garbage, and the garbage would be written back as records).
    // reason (when given) says why an unreadable file could not be read.
    TTableRead LoadForChange(const std::filesystem::path& path, std::error_code* reason = nullptr);

    // The whole records at the start of a text, up to the first line that is not one: a
    // date of three numbers joined by '-', a name, a level 1, 2 or 3 and a score, each line
    // ended by a line feed.
    static std::string_view WholeRecords(std::string_view text);

    // Adds the records of a table text. Lines with other than exactly three tabs are
    // dropped; carriage returns are skipped; a last line without line feed counts. Equal
    // scores are taken as the text lists them, newest first, and older than those held.
    void AddText(std::string_view text);

    // Adds one record, the newest, from a line without its line feed. The first three tabs
    // end the date, name and level; the score is what follows the last tab. Missing fields
    // stay empty.
    void AddLine(std::string_view line);

    // Removes every record whose level is exactly the given text.
    void RemoveLevel(std::string_view level);

    // The text Save writes: records from the best score down, equal scores newest first,
    // and no more than ten records for one name and level.
    std::string Text();

    // Writes Text() as a sealed file. The records themselves are left as they are. Returns
    // whether the file was written; reason (when given) says why not.
    bool Save(const std::filesystem::path& path, std::error_code* reason = nullptr);

    int Count() const;

    // Ascending by score; equal scores oldest first.
    std::multimap<int, TScoresTableRec> records;

private:
    // Records seen per name and level during Text(); the key is the name followed directly
    // by the level.
    std::map<std::string, int> groupCounts;
    TFileKey key;
};
