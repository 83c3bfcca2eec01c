#pragma once

#include "ScoresTable.h"
#include "Wnddialog.h"

#include <string>
#include <vector>

class OButton;
class OText;

// The ten best scores of one level, with the players' names. Play goes back to the game;
// Clear asks whether to delete the level's records.
class OWndScores : public OWndDialog
{
public:
    static constexpr int rowCount = 10;
    // Where the score column ends.
    static constexpr double scoreRight = 318;

    OWndScores(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    // Empties the ten rows, as after the level's records were deleted.
    void ClearRows();

    OButton* playButton = nullptr;
    OButton* clearButton = nullptr;
    // The level shown, "1".."3"; set by the opener before Create.
    std::string levelText;
    // "table.dat" as it was when the window opened; never saved from here.
    TScoresTable table;
    std::vector<OText*> nameTexts;
    std::vector<OText*> scoreTexts;

protected:
    ~OWndScores() override = default;
};
