// title_images.h — the title's picture handles, loaded by the set-up and read by the drawing.
#pragma once

#include "title/title.h"

struct TitleImages {
    // Top screen.
    int topBackground, topGrid, topTitleStr, topStart01, topStart02, topEnd01, topEnd02, topFog1, topFog2;
    // Stage and mode selection.
    int selectBackground, selectFog1, selectFog2, stageSelectStr, stageStrFrame, mapPreviewFrame;
    int decideReturn01, decideReturn02, decideReturn03;
    int backward, backwardDark, forward, forwardDark;
    // Per stage, by stage index.
    int stageStr[kStageCount];
    int stageStrDark[kStageCount];
    int stageStrMini[kStageCount];
    int mapPreview[kStageCount];
    // Mode selection.
    int badgeFrame, modeSelectStr, modeStrFrame, normalStr, normalStrDark, hardStr, hardStrDark, scoreFrame;
    int scoreDigits[10];
};

extern TitleImages g_titleImages;
