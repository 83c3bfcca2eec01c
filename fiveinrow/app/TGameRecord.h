#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TGameRecordRead;

// A game as the five-in-a-row tournaments keep it, in plain text a line at a time:
//
//   Piskvorky 15x15, 11:11, 0      the board's side (the rest of the line is the tournament's own)
//   8,8,0                          one line per move: column from the left, row from the top,
//   9,7,1250                       both from 1, and the milliseconds it took (0 when unknown)
//   Quorrel player=black           who was who, in words the game reads back
//   Quorrel computer=white level=2 rule=freestyle
//   -1
//
// The first mover plays black. Reading takes the moves up to the first line that is no move,
// with or without the first line, and refuses a record that names a side the game does not
// offer, a cell off the board, a cell played twice or a move after a five.
struct TGameRecord
{
    struct TMove
    {
        int x = 0;
        int y = 0;
        int milliseconds = 0;
        bool operator==(const TMove&) const = default;
    };

    enum class TRule
    {
        Freestyle,
        Standard,
        Renju
    };

    int size = 10;
    std::vector<TMove> moves;
    // 0 when the record does not say.
    int level = 0;
    TRule rule = TRule::Freestyle;
    bool playerBlack = true;

    bool operator==(const TGameRecord&) const = default;

    // Why a text is no record the game can open, and the line (from 1) that says so.
    struct TRefusal
    {
        enum class TKind
        {
            NotARecord,  // neither the first line nor a move
            BoardSize,   // a side the game does not offer
            OffTheBoard, // a cell outside the board
            PlayedTwice, // a cell that holds a stone already
            AfterFive    // a move after one side had five in a row
        };
        TKind kind = TKind::NotARecord;
        int line = 0;
        // What the line names: the side ("19x19") or the cell ("16,3").
        std::string detail;
        bool operator==(const TRefusal&) const = default;
    };

    // A record without its first line lies on the side given when its moves fit there, or
    // on the smallest side that holds them.
    static TGameRecordRead Read(std::string_view text, int sideWithoutFirstLine);

    std::string Write() const;

    // The side whose stone a move (from 0) is: 1 for the first mover, 2 for the other.
    static int Side(std::size_t move) { return move % 2 == 0 ? 1 : 2; }

    // Whether the stones of the first `count` moves hold five in a row of the side that made
    // the last of them.
    bool EndsInFive(std::size_t count) const;

    static std::string_view RuleName(TRule rule);

    // The sides the game offers.
    static bool SideOffered(int side);
};

// A record read, or why there is none.
struct TGameRecordRead
{
    std::optional<TGameRecord> record;
    TGameRecord::TRefusal refusal;
};
