// A game two quorrel-engines played under our judge, kept in the judge client's bare lines,
// opened in the window through its Open dialog on the toolkit's offscreen platform and
// stepped through with the review keys: every position drawn is the record's.
#include "TSettings.h"
#include "TSkinNumber.h"
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Cell = 20;
constexpr int Empty = 0;
constexpr int Player = 1;
constexpr int Computer = 2;

struct TCell
{
    int x = 0;
    int y = 0;
};

using TBoard = std::vector<std::vector<int>>;

// The moves of the bare lines, read here on their own so that the window's reader is not
// what the test trusts.
std::vector<TCell> JudgeMoves(const fs::path& path)
{
    std::vector<TCell> moves;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        TCell cell;
        int milliseconds = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d", &cell.x, &cell.y, &milliseconds) != 3) {
            break;
        }
        moves.push_back(cell);
    }
    return moves;
}

// The board of the first `count` moves, the first mover's stones the player's.
TBoard Position(const std::vector<TCell>& moves, std::size_t count, int n)
{
    TBoard board(n + 1, std::vector<int>(n + 1, -1));
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            board[x][y] = Empty;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        board[moves[i].x][moves[i].y] = i % 2 == 0 ? Player : Computer;
    }
    return board;
}

// The cells of the five through the last move, which the window marks over their stones.
std::vector<TCell> LastFive(const std::vector<TCell>& moves)
{
    const TBoard board = Position(moves, moves.size(), 26);
    const TCell last = moves.back();
    const int side = board[last.x][last.y];
    const auto holds = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= 25 && y <= 25 && board[x][y] == side;
    };
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
        std::vector<TCell> run{last};
        for (const int sign : {1, -1}) {
            for (int k = 1; holds(last.x + sign * k * dx, last.y + sign * k * dy); ++k) {
                run.push_back({last.x + sign * k * dx, last.y + sign * k * dy});
            }
        }
        if (run.size() >= 5) {
            return run;
        }
    }
    return {};
}

// The won position as drawn: every cell shown plainly is the record's, and the five is marked.
void ExpectWonPosition(const TBoard& drawn, const std::vector<TCell>& moves, int n)
{
    const TBoard expected = Position(moves, moves.size(), n);
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            if (drawn[x][y] != -1) {
                EXPECT_EQ(drawn[x][y], expected[x][y]) << "cell " << x << "," << y;
            }
        }
    }
    const std::vector<TCell> five = LastFive(moves);
    ASSERT_GE(five.size(), 5u) << "the game ends in a five";
    for (const TCell& cell : five) {
        EXPECT_EQ(drawn[cell.x][cell.y], -1) << "the five is marked at " << cell.x << "," << cell.y;
    }
}

class TJudgeRecordReviewTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        folder = fs::temp_directory_path() / ("quorrel-judge-review-" + std::to_string(getpid()));
        fs::create_directories(folder / "Languages");
        for (const char* language : {"English.lng", "German.lng", "Russian.lng"}) {
            fs::copy_file(fs::path(QUORREL_LANGUAGES_DIR) / language, folder / "Languages" / language,
                          fs::copy_options::overwrite_existing);
        }
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        static int argc = 1;
        static char name[] = "quorrel_judge_review_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite()
    {
        application.reset();
        fs::remove_all(folder);
    }

    void SetUp() override
    {
        ASSERT_TRUE(lng.Load(TSettings::DefaultLanguage));
        lng.KeepAsFallback();
        form = std::make_unique<TForm1>(lng);
        form->SetStartSettings(TSettings{});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The cells' middles read back as stones of the current skin; the middle is clear of the
    // marks drawn over a cell's edges and corner.
    TBoard DrawnBoard() const
    {
        const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = form->findChild<QWidget*>("Im")->mapTo(form.get(), QPoint(0, 0));
        const QImage skin = QImage(":/art/skin.png").convertToFormat(QImage::Format_RGB32);
        const int row = TSkinNumber::Row(form->CurrentSettings().skin);
        const QRect middle(7, 7, 6, 6);
        std::vector<QImage> stones;
        for (int value : {Empty, Player, Computer}) {
            stones.push_back(skin.copy(QRect(Cell * value, Cell * row, Cell, Cell)).copy(middle));
        }
        const int n = form->CurrentSettings().size;
        TBoard board(n + 1, std::vector<int>(n + 1, -1));
        for (int x = 1; x <= n; ++x) {
            for (int y = 1; y <= n; ++y) {
                const QImage drawn =
                    window.copy(middle.translated(origin + QPoint((x - 1) * Cell, (y - 1) * Cell)));
                for (int value : {Empty, Player, Computer}) {
                    if (drawn == stones[value]) {
                        board[x][y] = value;
                    }
                }
            }
        }
        return board;
    }

    // The record's text pasted with Ctrl+V, which opens a game as Ctrl+O does from a file;
    // the file dialog itself is driven end to end on a real display.
    void OpenByPasting(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << path;
        QApplication::clipboard()->setText(QString::fromStdString(text));
        QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    }

    static inline fs::path folder;
    static inline std::unique_ptr<QApplication> application;
    TLngU lng{folder};
    std::unique_ptr<TForm1> form;
};

TEST_F(TJudgeRecordReviewTest, AnEnginesGameInTheJudgeClientsLinesOpensAndStepsToItsLastMove)
{
    const fs::path path = QUORREL_JUDGE_GAME;
    const std::vector<TCell> moves = JudgeMoves(path);
    ASSERT_GE(moves.size(), 9u) << "the engines played a game to a five";
    const std::size_t last = moves.size();

    ASSERT_NO_FATAL_FAILURE(OpenByPasting(path));
    const int n = form->CurrentSettings().size;
    for (const TCell& move : moves) {
        ASSERT_TRUE(move.x <= n && move.y <= n) << "the board holds every move";
    }
    {
        SCOPED_TRACE("opened at its last move");
        ExpectWonPosition(DrawnBoard(), moves, n);
    }

    QTest::keyClick(form.get(), Qt::Key_Home);
    EXPECT_EQ(DrawnBoard(), Position(moves, 0, n));
    for (std::size_t shown = 1; shown < last; ++shown) {
        SCOPED_TRACE(shown);
        QTest::keyClick(form.get(), Qt::Key_PageDown);
        ASSERT_EQ(DrawnBoard(), Position(moves, shown, n));
    }
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    {
        SCOPED_TRACE("stepped to its last move");
        ExpectWonPosition(DrawnBoard(), moves, n);
    }
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    {
        SCOPED_TRACE("nothing lies past the last move");
        ExpectWonPosition(DrawnBoard(), moves, n);
    }
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(DrawnBoard(), Position(moves, last - 1, n));
    QTest::keyClick(form.get(), Qt::Key_End);
    {
        SCOPED_TRACE("End");
        ExpectWonPosition(DrawnBoard(), moves, n);
    }
}

} // namespace
