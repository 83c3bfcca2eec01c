// Games kept as records: saved, opened, copied and pasted as text, and looked back on a move at
// a time, from where play can go on.
#include "Cnst.h"
#include "OBoardOverlay.h"
#include "ORecordFile.h"
#include "TMenuKeys.h"
#include "main.h"
#include "mainShared.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>

using MainShared::TCentredMessageBox;
using MainShared::Text;

namespace {

// Where a record is saved when the player names no extension.
constexpr const char* Extension = "psq";

// A menu item's caption as the title of the dialog it opens.
QString DialogTitle(const std::string& caption)
{
    QString title = Text(TMenuKeys::WithoutMark(caption));
    // Takes off trailing full stops one at a time, so a caption ending in "..." loses all three,
    // while a dot inside it stays.
    while (title.endsWith('.')) {
        title.chop(1);
    }
    return title;
}

} // namespace

// Builds a record from the state the engine holds for the game being played. Nothing in that state
// changes, so the game can go on afterwards.
TGameRecord TForm1::GameInPlay() const
{
    TGameRecord game;
    game.size = Cnst::BoardSize;
    game.level = Cnst::Skill;
    // The cast carries the rule over by number, so TRule and Cnst::RuleSet must list their rules
    // in the same order.
    game.rule = static_cast<TGameRecord::TRule>(Cnst::Rules);
    game.playerBlack = !Cnst::ComputerBegan();
    const std::vector<Cnst::Point> moves = Cnst::Moves();
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // moveTimes may be shorter than the list of moves; a move without a time is recorded with
        // 0.
        game.moves.push_back({moves[i].x, moves[i].y, i < moveTimes.size() ? moveTimes[i] : 0});
    }
    return game;
}

// While looking back this is the whole record, not just the moves up to the one shown, so saving
// or copying halfway through loses nothing.
TGameRecord TForm1::ShownGame() const
{
    return review ? *review : GameInPlay();
}

int TForm1::MoveSide(const TGameRecord& game, std::size_t move)
{
    const int side = TGameRecord::Side(move);
    // 3 - side swaps 1 and 2: when the player is not black, a move of side 1 becomes 2. The result
    // is in the same numbers as the cells of Cnst::Board, which ShownCell relies on.
    return game.playerBlack ? side : 3 - side;
}

int TForm1::ShownCell(int x, int y) const
{
    if (!review) {
        return Cnst::Board[x][y];
    }
    // The position looked back on is never set up on the engine's board. It is worked out per cell
    // from the first reviewShown moves; later ones count as not yet played.
    for (int i = 0; i < reviewShown; ++i) {
        const TGameRecord::TMove& move = review->moves[static_cast<std::size_t>(i)];
        if (move.x == x && move.y == y) {
            return MoveSide(*review, static_cast<std::size_t>(i));
        }
    }
    return Cnst::Empty;
}

// Play can go on only from a position looked back on that has no five yet and still has an empty
// cell: on a board of 15, at most 224 stones.
bool TForm1::MayPlayFromHere() const
{
    return review && !review->EndsInFive(static_cast<std::size_t>(reviewShown)) &&
           reviewShown < review->size * review->size;
}

bool TForm1::MayLeaveGame()
{
    // A record opened from outside has already replaced the game with an empty one, so there is
    // nothing to lose. Looking back on the player's own game still counts as being in play.
    const bool inPlay = !reviewOpened && Cnst::TurnsPlayed() > 0 && Cnst::GameEnding() == Cnst::Ending::None;
    if (!inPlay) {
        return true;
    }
    TCentredMessageBox box(QMessageBox::Question, "Quorrel", Text(lng.Value("s54")),
                           QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TForm1::TellNotOpened(const QString& why)
{
    TCentredMessageBox box(QMessageBox::Warning, "Quorrel", Text(lng.Value("s47")) + "\n\n" + why,
                           QMessageBox::Ok, this);
    // The reason can hold a path or words from the record, which must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TForm1::OpenRecordText(const std::string& text)
{
    using TKind = TGameRecord::TRefusal::TKind;
    const TGameRecordRead read = TGameRecord::Read(text, Cnst::BoardSize);
    // The text is judged before the player is asked to give up the game, so a bad record costs no
    // question and changes nothing.
    if (!read.record) {
        const TGameRecord::TRefusal& refusal = read.refusal;
        const char* key = refusal.kind == TKind::BoardSize     ? "s48"
                          : refusal.kind == TKind::OffTheBoard ? "s49"
                          : refusal.kind == TKind::PlayedTwice ? "s50"
                          : refusal.kind == TKind::AfterFive   ? "s51"
                                                               : "s52";
        QString why = Text(lng.Value(key)).arg(refusal.line);
        if (refusal.kind != TKind::NotARecord) {
            // The first arg filled the lowest placeholder with the line number; this one fills the
            // next with the detail. The text for NotARecord takes the line alone.
            why = why.arg(Text(refusal.detail));
        }
        TellNotOpened(why);
        return;
    }
    const TGameRecord& record = *read.record;
    if (!MayLeaveGame()) {
        return;
    }
    ShowRecord(record, true, static_cast<int>(record.moves.size()));
}

// With opened set, the level, rules and size are taken over first and an empty game is started
// under them. Otherwise the engine's game stays untouched beneath the review, and pfClick can undo
// it back to the move shown.
void TForm1::ShowRecord(const TGameRecord& record, bool opened, int shown)
{
    if (opened) {
        // The game goes on at the level it was played at, when the record says.
        if (record.level >= 1 && record.level <= 4 && record.level != Cnst::Skill) {
            SetLevel(record.level, std::array{ba, me, ha, ma}[static_cast<std::size_t>(record.level - 1)]);
        }
        // And under its rules, which the menu shows; who began is the record's, whatever the
        // first mover chosen for new games.
        const int rule = static_cast<int>(record.rule);
        ruleItems[static_cast<std::size_t>(rule)]->setChecked(true);
        Cnst::Rules = static_cast<Cnst::RuleSet>(rule);
        if (record.size != Cnst::BoardSize) {
            s1Click(record.size / 5);
        }
        overlay->ClearHint();
        Cnst::NewGame();
        moveTimes.clear();
    }
    review = record;
    reviewOpened = opened;
    reviewShown = std::clamp(shown, 0, static_cast<int>(record.moves.size()));
    DrawNewField();
    mytile();
    update();
}

void TForm1::StepReview(int shown)
{
    if (!review) {
        return;
    }
    // A step past either end stops there: with 10 moves, asking for 11 gives 10, and nothing is
    // redrawn if 10 was already shown.
    shown = std::clamp(shown, 0, static_cast<int>(review->moves.size()));
    if (shown != reviewShown) {
        reviewShown = shown;
        DrawNewField();
        mytile();
    }
}

// Clears only the review state. The board is neither changed nor redrawn, so the caller does that.
void TForm1::LeaveReview()
{
    review.reset();
    reviewShown = 0;
    reviewOpened = false;
}

void TForm1::rvClick()
{
    if (!review && Cnst::TurnsPlayed() > 0) {
        ShowRecord(GameInPlay(), false, static_cast<int>(Cnst::Moves().size()));
    }
}

void TForm1::pfClick()
{
    if (!MayPlayFromHere()) {
        return;
    }
    // Copied out first, because LeaveReview empties review and resets both values.
    const TGameRecord game = *review;
    const int shown = reviewShown;
    const bool opened = reviewOpened;
    LeaveReview();
    overlay->ClearHint();
    // Back to the last position with the player to move, as undo takes a game back; a shown
    // stone of the player's beyond it is played again, and the computer answers it.
    // When the computer began, its first stone stays, as undo keeps it.
    const int first = game.playerBlack ? 0 : 1;
    // Player black, 5 shown: 2 turns, 4 stones kept, the fifth played again. Computer began, 6
    // shown: (6 - 1) / 2 = 2 turns, 5 kept, the sixth played again. At most one shown stone is
    // ever left over.
    const int turns = std::max(0, shown - first) / 2;
    // The min matters for a record without moves, where the computer's first stone does not exist.
    const int kept = std::min(first + 2 * turns, static_cast<int>(game.moves.size()));
    if (opened) {
        std::vector<Cnst::Point> moves;
        for (int i = 0; i < kept; ++i) {
            moves.push_back(
                {game.moves[static_cast<std::size_t>(i)].x, game.moves[static_cast<std::size_t>(i)].y});
        }
        Cnst::Resume(game.size, moves, !game.playerBlack);
        moveTimes.clear();
        for (int i = 0; i < kept; ++i) {
            moveTimes.push_back(game.moves[static_cast<std::size_t>(i)].milliseconds);
        }
    } else {
        // A failed Undo ends the loop too, so it cannot run forever.
        while (Cnst::TurnsPlayed() > turns && Cnst::Undo()) {
        }
        // Cuts the times to the kept moves; the min keeps resize from adding entries when fewer
        // times were noted.
        moveTimes.resize(std::min(moveTimes.size(), static_cast<std::size_t>(kept)));
    }
    // A game taken up from a record is not the player's own from its first move.
    if (opened) {
        gameFromRecord = true;
        gameCounted = false;
    }
    DrawNewField();
    mytile();
    update();
    sinceLastTurn.restart();
    if (shown > kept) {
        const TGameRecord::TMove& last = game.moves[static_cast<std::size_t>(shown - 1)];
        PlayAt(last.x, last.y);
    }
}

void TForm1::saClick()
{
    const QString start = recordFolder.isEmpty() ? QDir::homePath() : recordFolder;
    QString path =
        QFileDialog::getSaveFileName(this, DialogTitle(lng.Value("s36")), start, Text(lng.Value("s46")));
    if (path.isEmpty()) {
        return;
    }
    // "game" becomes "game.psq", while "game.txt" keeps the extension the player typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QString(".") + Extension;
    }
    // Remembered before the outcome is known, and shared with opClick, so either dialog next
    // starts in this folder.
    recordFolder = QFileInfo(path).path();
    const TSaveOutcome saved = ORecordFile::Save(QFile::encodeName(path).toStdString(), ShownGame().Write());
    if (!saved) {
        const auto text = [this](const std::string& key) { return lng.Value(key); };
        TCentredMessageBox box(QMessageBox::Warning, "Quorrel",
                               Text(lng.Value("s53")) + "\n\n" + path + "\n" +
                                   Text(TSaveFailure::Reason(saved.error, text)),
                               QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void TForm1::opClick()
{
    const QString start = recordFolder.isEmpty() ? QDir::homePath() : recordFolder;
    const QString path =
        QFileDialog::getOpenFileName(this, DialogTitle(lng.Value("s37")), start, Text(lng.Value("s46")));
    if (path.isEmpty()) {
        return;
    }
    recordFolder = QFileInfo(path).path();
    int error = 0;
    const std::optional<std::string> text = ORecordFile::Load(QFile::encodeName(path).toStdString(), error);
    if (!text) {
        // strerror answers in the locale's encoding, hence fromLocal8Bit rather than Text, which
        // expects UTF-8.
        TellNotOpened(path + "\n" + QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    OpenRecordText(*text);
}

void TForm1::coClick()
{
    QApplication::clipboard()->setText(Text(ShownGame().Write()));
}

void TForm1::paClick()
{
    const QString text = QApplication::clipboard()->text();
    // A clipboard holding a book is no record; it is not read whole.
    if (text.size() > ORecordFile::MaxBytes) {
        TellNotOpened(Text(lng.Value("s52")).arg(1));
        return;
    }
    OpenRecordText(text.toStdString());
}
