/*
 * Fills a ten-row table with the best scores of one level and offers Play and Clear. Create first
 * makes every row as an empty name and a hidden score, then puts the rows read from the table into
 * as many as are needed. The text objects stay in nameTexts and scoreTexts, through which
 * ClearRows later blanks them when the confirmation window has deleted the level's records.
 */
#include "Wndscores.h"

#include "HighScores.h"
#include "Ocontrol.h"
#include "Otext.h"
#include "Settings.h"
#include "Wnddialog.h"
#include "Wndscoresclear.h"

#include <cstdio>

bool OWndScores::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::tallBackground);
    AddClip(this, DialogArt::scoresHeading)->SetPosition(100, 20, 0);
    OClip* const plate = AddClip(this, DialogArt::levelPlate);
    plate->SetPosition(200, 15, 0);
    // The plate follows the global SkillLevel while the rows follow levelText, so the opener has
    // to make the two agree.
    plate->ShowFrame(SkillLevel, true);
    AddClip(this, DialogArt::scoresGrid)->SetPosition(15, 80, -1);

    nameTexts.clear();
    scoreTexts.clear();
    for (int i = 0; i < rowCount; ++i) {
        auto* const name = new OText("");
        auto* const points = new OText("");
        // Rows are 25 apart: the first is at 87 and the tenth at 312, just above the buttons at
        // 335.
        name->SetPosition(22, 87 + 25 * i, -2);
        points->SetPosition(210, 87 + 25 * i, -2);
        points->SetVisible(false);
        name->SetFont(0x808080, 25, 1000, "Courier New");
        points->SetFont(0x808080, 25, 1000, "Courier New");
        nameTexts.push_back(name);
        scoreTexts.push_back(points);
        AddObject(name);
        AddObject(points);
        Redraw(false);
    }

    const std::vector<TScoreRow> rows = ReadTopTen(table, levelText);
    for (std::size_t k = 0; k < rows.size() && k < nameTexts.size(); ++k) {
        nameTexts[k]->SetText(rows[k].name.c_str());
        char formatted[16];
        std::snprintf(formatted, sizeof formatted, "%8d", rows[k].score);
        OText* const points = scoreTexts[k];
        points->SetText(formatted);
        // Right-aligns the score, so this has to come after SetText, when the width is that of the
        // new text: a score 100 wide starts at 218 and ends at 318.
        points->SetPosition(scoreRight - points->size.width, points->relPos.y, points->relPos.z);
        points->SetVisible(true);
    }

    playButton = AddButton(this, DialogArt::playButton, 70, 335);
    clearButton = AddButton(this, DialogArt::clearButton, 210, 335);
    // Enter plays on: the standard buttons take no focus unless one is given it.
    playButton->focusable = true;
    SetFocus(playButton);
    rate = dialogTickRate;
    // Play takes both places, so neither key can set off Clear.
    SetKeyButtons(playButton, playButton);
    return OWindow::Create();
}

void OWndScores::ClearRows()
{
    const std::scoped_lock guard(EngineLock());
    for (std::vector<OText*>* column : {&nameTexts, &scoreTexts})
        for (OText* const text : *column)
            if (IsLiveObject(text))
                text->SetText("");
    Redraw(false);
}

void OWndScores::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    if (code != OControl::eventClicked)
        return;
    if (control == playButton) {
        PostClose();
    } else if (control == clearButton && table.Count() > 0) {
        const std::string level = levelText;
        OpenDialog<OWndScoresClear>(this, 339, 259,
                                    [&level](OWndScoresClear& confirm) { confirm.levelText = level; });
    }
}
