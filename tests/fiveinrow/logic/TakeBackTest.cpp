/*
 * Plays turns through the game logic and checks that taking them back, resuming a stored game and
 * asking for a hint leave exactly the expected state. The logic keeps its game in the shared state
 * of Cnst, so the tests set the level, the random seed and the board before the first turn. One
 * accepted PlayerTurn covers the player's stone and, unless that stone ends the game, the
 * computer's reply; one Undo removes both. A snapshot of that state taken before a turn is what
 * the state after the matching Undo is compared with.
 */
#include "BoardFixture.h"
#include "Cnst.h"
#include "iq.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Everything a turn may change, to compare a game before a turn with the game after the turn
// was taken back.
struct TGameState
{
    // The bytes of the whole Board array, not just of the side in play, so a stray write outside a
    // 5 x 5 board also makes two snapshots differ.
    std::vector<std::uint8_t> board;
    int gameResult, moveX, moveY, stoneCount, playerMoves;

    static TGameState Now()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(Cnst::Board);
        // The values go in the order of the declarations. The five numbers have the same type, so
        // swapping two here would still compile and only mislabel the printed text.
        return {std::vector<std::uint8_t>(bytes, bytes + sizeof Cnst::Board),
                Cnst::GameResult,
                Cnst::MoveX,
                Cnst::MoveY,
                Cnst::StoneCount,
                Cnst::PlayerMoves};
    }
    // Compares each member. Skill and the random sequence are not among them, so a test that cares
    // about those has to check them itself.
    bool operator==(const TGameState&) const = default;
};

// Leaves the board out: when two states print alike in a failure, the difference is in the cells.
std::ostream& operator<<(std::ostream& out, const TGameState& s)
{
    return out << "result " << s.gameResult << ", last move (" << s.moveX << ", " << s.moveY << "), stones "
               << s.stoneCount << ", player's moves " << s.playerMoves;
}

class TakeBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed level and seed make the computer's replies repeatable. Tests that need other
        // values set them again before they lay out the board.
        Cnst::Skill = 3;
        Cnst::Randomize(1);
    }
};

// The 5 x 5 game that the player's thirteenth stone ends in a draw at level 3.
const std::vector<CellXY> DrawnGame = {{2, 5}, {5, 4}, {3, 1}, {3, 4}, {1, 3}, {2, 4}, {5, 5},
                                       {4, 4}, {4, 1}, {2, 3}, {4, 2}, {3, 3}, {5, 3}};

TEST_F(TakeBack, UndoRetracesWholeGamesStateByStateToTheEmptyBoard)
{
    // Games played to their end by a player who mostly takes the hint and now and then a
    // random cell: wins, losses, draws and boards the computer filled, at every level.
    int endings[5] = {};
    for (const int size : {5, 6, 10}) {
        for (const int skill : {1, 2, 3}) {
            for (std::uint64_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE(::testing::Message()
                             << size << "x" << size << ", level " << skill << ", seed " << seed);
                Cnst::Skill = skill;
                Cnst::Randomize(seed);
                EmptyBoard(size);
                std::vector<TGameState> before;
                while (Cnst::GameEnding() == Cnst::Ending::None) {
                    // Taken before the hint is asked for, so a hint that disturbed the game would
                    // show up as well when the turn is taken back.
                    const TGameState state = TGameState::Now();
                    const iq::CellRef hint = iq::Hint();
                    int x = hint.x;
                    int y = hint.y;
                    // The seed also sets how often the player strays from the hint: seed 4 draws
                    // from 2 numbers, seed 1 from 3, seed 2 from 4 and seed 3 from 5, and a zero
                    // means a random cell. The mixture is what brings about the different endings.
                    if (Cnst::RandomBelow(static_cast<int>(seed % 4) + 2) == 0) {
                        // A free cell is there to be found, since a full board counts as an ending
                        // and would have stopped the outer loop.
                        do {
                            x = 1 + Cnst::RandomBelow(size);
                            y = 1 + Cnst::RandomBelow(size);
                        } while (!Cnst::PlayerMayMove(x, y));
                    }
                    ASSERT_TRUE(Cnst::PlayerTurn(x, y).accepted);
                    before.push_back(state);
                }
                // The ending's number is the index, so it must stay below the array's five places;
                // a further ending needs a larger array.
                endings[static_cast<int>(Cnst::GameEnding())] += 1;
                // Turns are counted, not stones: a turn with its reply is one entry here, just as
                // it is one Undo below.
                ASSERT_EQ(Cnst::TurnsPlayed(), static_cast<int>(before.size()));
                // Runs from the newest snapshot to the oldest; the last one compared is the empty
                // board the game began with.
                while (!before.empty()) {
                    ASSERT_TRUE(Cnst::Undo());
                    ASSERT_EQ(TGameState::Now(), before.back()) << "after taking back turn " << before.size();
                    before.pop_back();
                }
                EXPECT_FALSE(Cnst::Undo()) << "nothing left to take back";
            }
        }
    }
    // The games above did reach every kind of ending.
    for (const Cnst::Ending ending :
         {Cnst::Ending::PlayerFive, Cnst::Ending::ComputerFive, Cnst::Ending::Draw, Cnst::Ending::FullBoard})
        EXPECT_GT(endings[static_cast<int>(ending)], 0) << static_cast<int>(ending);
}

TEST_F(TakeBack, AGameUndoneAfterItsEndGoesOn)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        CellXY move;
        Cnst::Ending ending;
    };
    // Columns and rows count from 1, so (5, 2) is the fifth cell of the second row and completes
    // the player's four. In the second case (9, 9) is far from everything and leaves (5, 3) open
    // for the computer's fifth stone.
    const Case cases[] = {
        {"the player's five",
         {"..........", "XXXX......", "OOO.......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         {5, 2},
         Cnst::Ending::PlayerFive},
        {"the computer's five",
         {"..........", "XXX.......", "OOOO......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         {9, 9},
         Cnst::Ending::ComputerFive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPosition(c.rows);
        const TGameState before = TGameState::Now();
        ASSERT_TRUE(Cnst::PlayerTurn(c.move.x, c.move.y).accepted);
        ASSERT_EQ(Cnst::GameEnding(), c.ending);
        // (10, 10) is empty in both cases, so it is refused only because the game is over. The
        // same cell is accepted at the end, after the Undo.
        ASSERT_FALSE(Cnst::PlayerMayMove(10, 10));

        EXPECT_TRUE(Cnst::Undo());
        EXPECT_EQ(TGameState::Now(), before);
        EXPECT_EQ(Cnst::GameEnding(), Cnst::Ending::None);
        EXPECT_TRUE(Cnst::PlayerTurn(10, 10).accepted) << "the game goes on";
    }
}

TEST_F(TakeBack, ADrawTakenBackLeavesTheLastCellToPlayAgain)
{
    EmptyBoard(5);
    // Plays all but the last listed move. The list fits only the replies the computer gives at the
    // level and seed of SetUp; if its play changes, a listed cell may be taken and the game has to
    // be found anew.
    for (std::size_t i = 0; i + 1 < DrawnGame.size(); ++i)
        ASSERT_TRUE(Cnst::PlayerTurn(DrawnGame[i].x, DrawnGame[i].y).accepted) << DrawnGame[i];
    const TGameState before = TGameState::Now();
    const Cnst::Point reply = Cnst::LastComputerStone();
    // Twelve turns have put 24 stones on the 25 cells, so this is the only cell left and the
    // computer has nowhere to reply.
    ASSERT_TRUE(Cnst::PlayerTurn(5, 3).accepted);
    ASSERT_EQ(Cnst::GameEnding(), Cnst::Ending::Draw);
    EXPECT_EQ(Cnst::LastComputerStone(), (Cnst::Point{})) << "a draw gets no reply";

    ASSERT_TRUE(Cnst::Undo());
    EXPECT_EQ(TGameState::Now(), before);
    EXPECT_EQ(Cnst::GameEnding(), Cnst::Ending::None);
    EXPECT_EQ(Cnst::PlayerMoves, 12);
    EXPECT_EQ(Cnst::Board[5][3], Cnst::Empty);
    EXPECT_EQ(Cnst::LastComputerStone(), reply) << "the reply to the twelfth move is the last again";
    // The last move shown must go back to the computer's twelfth reply as well, not just the
    // record of turns.
    EXPECT_EQ(LastMove(), (CellXY{reply.x, reply.y}));
    EXPECT_TRUE(Cnst::PlayerTurn(5, 3).accepted);
    EXPECT_EQ(Cnst::GameEnding(), Cnst::Ending::Draw);
}

TEST_F(TakeBack, ABoardTheComputerFilledIsAnEnding)
{
    // Pairs along rows, alternating down columns: no five anywhere. The player takes (1, 1),
    // and the only cell left is the computer's.
    std::vector<std::string> rows(10, std::string(10, '.'));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            rows[y][x] = ((x / 2) + y) % 2 == 0 ? 'X' : 'O';
    // The two cells opened here belong to different sides in the pattern: (1, 1) would be X and
    // (10, 10) O. Filling them therefore completes the pattern and makes no five.
    rows[0][0] = '.';
    rows[9][9] = '.';
    SetPosition(rows);
    ASSERT_TRUE(Cnst::PlayerTurn(1, 1).accepted);
    // GameResult alone does not tell that this game is over; GameEnding does, and it keeps a board
    // filled by the computer apart from a draw made by the player's stone.
    EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
    EXPECT_EQ(Cnst::GameEnding(), Cnst::Ending::FullBoard);
    EXPECT_EQ(Cnst::LastComputerStone(), (Cnst::Point{10, 10}));
    EXPECT_EQ(iq::Hint().x, 0) << "no hint on a full board";
    ASSERT_TRUE(Cnst::Undo());
    EXPECT_EQ(Cnst::GameEnding(), Cnst::Ending::None);
}

TEST_F(TakeBack, NewGameForgetsTheTurns)
{
    EmptyBoard(10);
    ASSERT_TRUE(Cnst::PlayerTurn(5, 5).accepted);
    Cnst::NewGame();
    EXPECT_FALSE(Cnst::Undo());
    EXPECT_EQ(Cnst::TurnsPlayed(), 0);
    EXPECT_EQ(Cnst::LastComputerStone(), (Cnst::Point{}));
}

TEST_F(TakeBack, ResumingAGameRebuildsItAsPlayed)
{
    for (const int skill : {1, 3}) {
        SCOPED_TRACE(skill);
        Cnst::Skill = skill;
        Cnst::Randomize(7);
        EmptyBoard(15);
        for (CellXY move : {CellXY{8, 8}, {9, 9}, {7, 10}, {3, 3}}) {
            // Beside the cell when the computer took it.
            while (!Cnst::PlayerMayMove(move.x, move.y))
                ++move.x;
            ASSERT_TRUE(Cnst::PlayerTurn(move.x, move.y).accepted);
        }
        ASSERT_EQ(Cnst::GameEnding(), Cnst::Ending::None);
        const TGameState played = TGameState::Now();
        const std::vector<Cnst::Point> moves = Cnst::Moves();
        // Four turns of two stones each, the player's first. Resume expects the same alternating
        // order.
        ASSERT_EQ(moves.size(), 8u);

        // Another side and no stones, so that nothing of the played game is left for Resume to
        // pass with by accident.
        EmptyBoard(5);
        ASSERT_TRUE(Cnst::Resume(15, moves));
        EXPECT_EQ(Cnst::BoardSize, 15);
        EXPECT_EQ(TGameState::Now(), played);
        EXPECT_EQ(Cnst::Moves(), moves);
        EXPECT_EQ(Cnst::LastComputerStone(), moves.back());
        // And it can be taken back to the empty board.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Cnst::Undo());
        EXPECT_EQ(Cnst::StoneCount, 0);
        EXPECT_EQ(Cnst::PlayerMoves, 0);
        EXPECT_FALSE(Cnst::Undo());
    }
}

TEST_F(TakeBack, ResumeRefusesWhatNoUnfinishedGameCouldBe)
{
    using P = Cnst::Point;
    struct Case
    {
        const char* name;
        int size;
        std::vector<P> moves;
    };
    // Each list alternates the player's and the computer's stones. Apart from the case about the
    // missing reply the counts are even, so that the named reason is the one at work: (9, 9) after
    // the player's five is there only to complete the pair.
    const Case cases[] = {
        {"a cell off the board", 10, {{1, 1}, {11, 2}}},
        {"a cell at zero", 10, {{0, 4}, {2, 2}}},
        {"the same cell twice", 10, {{3, 3}, {4, 4}, {4, 4}, {5, 5}}},
        {"a player's stone without a reply", 10, {{3, 3}, {4, 4}, {5, 5}}},
        {"the player's five",
         10,
         {{1, 1}, {1, 9}, {2, 1}, {2, 9}, {3, 1}, {3, 9}, {4, 1}, {4, 9}, {5, 1}, {9, 9}}},
        {"the computer's five",
         10,
         {{1, 9}, {1, 1}, {2, 9}, {2, 1}, {3, 9}, {3, 1}, {4, 9}, {4, 1}, {9, 8}, {5, 1}}},
        {"a side the game has not", 4, {{1, 1}, {2, 2}}},
        {"a side past the storage", 101, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyBoard(10);
        // Puts stones on the board first, so the checks below prove that a refused Resume also
        // clears the game that was running.
        ASSERT_TRUE(Cnst::PlayerTurn(5, 5).accepted);
        EXPECT_FALSE(Cnst::Resume(c.size, c.moves));
        EXPECT_EQ(Cnst::StoneCount, 0) << "an empty board instead";
        EXPECT_EQ(Cnst::PlayerMoves, 0);
        EXPECT_FALSE(Cnst::Undo());
        // Goes by the side now in force, not by the refused one, which may be 101.
        for (int x = 1; x <= Cnst::BoardSize; ++x)
            for (int y = 1; y <= Cnst::BoardSize; ++y)
                ASSERT_EQ(Cnst::Board[x][y], Cnst::Empty);
    }
}

TEST_F(TakeBack, ResumeRefusesAFullBoard)
{
    std::vector<Cnst::Point> moves;
    std::vector<Cnst::Point> theirs;
    // Pairs along rows, alternating down columns: no five anywhere, fifty stones a side.
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            ((((x - 1) / 2) + y - 1) % 2 == 0 ? moves : theirs).push_back({x, y});
    // The loop below takes one stone from each list per turn, so the lists must be equally long.
    ASSERT_EQ(moves.size(), theirs.size());
    std::vector<Cnst::Point> game;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        game.push_back(moves[i]);
        game.push_back(theirs[i]);
    }
    EXPECT_FALSE(Cnst::Resume(10, game));
    // Removes a whole turn, since an odd count would be refused for its missing reply.
    game.resize(game.size() - 2);
    EXPECT_TRUE(Cnst::Resume(10, game)) << "one cell short of full";
}

// The hint is the computer's reply at the strongest level with the sides swapped.
TEST_F(TakeBack, HintIsTheStrongestReplyForThePlayersSide)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        CellXY expected; // (0, 0): a random cell, compared with the swapped reply only
    };
    const Case cases[] = {
        {"complete the player's own four, at the crowded end",
         {"..........", ".XXXX.....", ".OOOO.....", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         {1, 2}},
        {"block the computer's four",
         {"..........", ".XXX......", "OOOO......", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         {5, 3}},
        {"beside the computer's only stone",
         {"..........", "..........", "..........", "..........", "....O.....", "..........", "..........",
          "..........", "..........", ".........."},
         {4, 4}},
        {"the empty board: a random cell", {".....", ".....", ".....", ".....", "....."}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (const int skill : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", level " << skill);
            Cnst::Skill = skill;
            Cnst::Randomize(11);
            SetPosition(c.rows);
            const TGameState before = TGameState::Now();
            const iq::CellRef hint = iq::Hint();
            EXPECT_EQ(TGameState::Now(), before) << "the hint changes nothing";
            EXPECT_EQ(Cnst::Skill, skill);
            // The first number drawn after the hint. It is compared below with the first number
            // after a fresh Randomize(11), which shows that the hint gave back whatever it drew.
            const int nextDraw = Cnst::RandomBelow(1000000);
            if (c.expected.x != 0) {
                EXPECT_EQ((CellXY{hint.x, hint.y}), c.expected);
            }

            // The same position with the sides swapped, answered by the computer at level 3
            // from the same point of the random sequence.
            std::vector<std::string> swapped = c.rows;
            for (std::string& row : swapped)
                for (char& cell : row)
                    cell = cell == 'X' ? 'O' : cell == 'O' ? 'X' : cell;
            // Level 3 whatever level the hint was asked at: the hint must not weaken with the
            // game's level.
            Cnst::Skill = 3;
            // Seeded before SetPosition, in the same order as for the hint, so both searches start
            // from the same random number.
            Cnst::Randomize(11);
            SetPosition(swapped);
            // Lets the computer move without a player's turn before it, which would add a stone
            // and make the position a different one.
            iq::CompMove();
            EXPECT_EQ((CellXY{hint.x, hint.y}), LastMove());

            Cnst::Randomize(11);
            EXPECT_EQ(Cnst::RandomBelow(1000000), nextDraw) << "the random sequence is left where it was";
        }
    }
}

TEST_F(TakeBack, NoHintOnceTheGameIsOver)
{
    // Plenty of cells stay free after the five, so the empty hint of (0, 0) comes from the ending
    // and not from a lack of room.
    SetPosition({"..........", "XXXX......", "OOO.......", "..........", "..........", "..........",
                 "..........", "..........", "..........", ".........."});
    ASSERT_TRUE(Cnst::PlayerTurn(5, 2).accepted);
    const iq::CellRef hint = iq::Hint();
    EXPECT_EQ(hint.x, 0);
    EXPECT_EQ(hint.y, 0);
}

} // namespace
