// title_setup.cpp — entering the title: pictures, the save file, volumes, the first layout and sounds.
#include "audio/sound.h"
#include "platform/kit.h"
#include "state/data_error.h"
#include "state/frame.h"
#include "state/save_data.h"
#include "title/title.h"
#include "title/title_images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TitleState g_title;
int g_titleHover = 0;
TitleImages g_titleImages;

namespace {

// The five areas in stage order; stage index = firstStage + (number - 1).
struct TitleArea {
    const char* word;
    int firstStage;
    int stages;
};
constexpr TitleArea kTitleAreas[] = {
    {"ostmere", 0, 6}, {"velden", 6, 4}, {"harrowby", 10, 4}, {"delmoor", 14, 4}, {"crestfall", 18, 4},
};

// The title cannot be shown without any of its pictures: a missing or unreadable one ends the game
// naming it, as a missing stage file does.
int titleImage(const char* stem) {
    char path[128];
    std::snprintf(path, sizeof path, "data/img/title/%s.png", stem);
    int image = loadImage(path, 0);
    if (image < 0) fatalDataError(path, 0, "cannot read the title picture (missing, damaged or too large)");
    return image;
}

int areaImage(const TitleArea& area, int number, const char* ending) {
    char stem[96];
    std::snprintf(stem, sizeof stem, "%s_%d_%s", area.word, number, ending);
    return titleImage(stem);
}

// In the order the pictures are listed for the title.
void loadTitleImages() {
    TitleImages& im = g_titleImages;
    im.topBackground = titleImage("top_background_img");
    im.topGrid = titleImage("top_grid_img");
    im.topTitleStr = titleImage("top_title_str_img");
    im.topStart01 = titleImage("top_start01_img");
    im.topStart02 = titleImage("top_start02_img");
    im.topEnd01 = titleImage("top_end01_img");
    im.topEnd02 = titleImage("top_end02_img");
    im.topFog1 = titleImage("top_fog_1_img");
    im.topFog2 = titleImage("top_fog_2_img");

    im.selectBackground = titleImage("stage_select_game_mode_select_background_img");
    im.selectFog1 = titleImage("stage_select_game_mode_select_fog_1_img");
    im.selectFog2 = titleImage("stage_select_game_mode_select_fog_2_img");
    im.stageSelectStr = titleImage("stage_select_str_img");
    im.stageStrFrame = titleImage("stage_str_frame_img");
    im.mapPreviewFrame = titleImage("map_preview_frame_img");
    im.decideReturn01 = titleImage("decide_return01_img");
    im.decideReturn02 = titleImage("decide_return02_img");
    im.decideReturn03 = titleImage("decide_return03_img");
    im.backward = titleImage("backward_img");
    im.backwardDark = titleImage("backward_dark_img");
    im.forward = titleImage("forward_img");
    im.forwardDark = titleImage("forward_dark_img");

    for (const TitleArea& area : kTitleAreas) {
        for (int n = 1; n <= area.stages; ++n) {
            im.stageStr[area.firstStage + n - 1] = areaImage(area, n, "str_img");
            im.stageStrDark[area.firstStage + n - 1] = areaImage(area, n, "str_dark_img");
        }
        for (int n = 1; n <= area.stages; ++n)
            im.stageStrMini[area.firstStage + n - 1] = areaImage(area, n, "str_mini_img");
        for (int n = 1; n <= area.stages; ++n)
            im.mapPreview[area.firstStage + n - 1] = areaImage(area, n, "map_preview_img");
    }

    im.badgeFrame = titleImage("game_mode_select_stage_str_mini_frame_img");
    im.modeSelectStr = titleImage("game_mode_select_str_img");
    im.modeStrFrame = titleImage("game_mode_str_frame_img");
    im.normalStr = titleImage("game_mode_normal_str_img");
    im.normalStrDark = titleImage("game_mode_normal_str_dark_img");
    im.hardStr = titleImage("game_mode_hard_str_img");
    im.hardStrDark = titleImage("game_mode_hard_str_dark_img");
    im.scoreFrame = titleImage("game_mode_select_score_frame_img");

    std::fill(std::begin(im.scoreDigits), std::end(im.scoreDigits), -1);
    const char* digits = "data/img/title/game_mode_select_score_font_img.png";
    if (loadImageStrip(digits, 10, 10, 1, 10, 15, im.scoreDigits, 0) < 0)
        fatalDataError(digits, 0, "cannot read the title picture (missing, damaged or too small for 10 digits)");
}

} // namespace

void loadPlayerSave() {
    readSaveFile();

    // The saved volumes, applied as they are, so no volume change is pending.
    g_bgmVolume = g_saveData.bgmVolume;
    g_seVolume = g_saveData.seVolume;
    g_bgmVolumeApplied = g_bgmVolume;
    g_seVolumeApplied = g_seVolume;
}

void titleSetUp() {
    // A clean state; every handle -1 until its picture loads.
    std::memset(&g_title, 0, sizeof g_title);
    g_titleHover = 0;
    std::memset(&g_titleImages, 0xFF, sizeof g_titleImages);

    loadTitleImages();
    loadPlayerSave();

    // The first layout. A stage chosen on the command line may lie beyond the open ones: the
    // carousel then starts on the last open stage.
    TitleState& t = g_title;
    t.stageCount = std::clamp<int>(g_saveData.unlockedStages, 1, kStageCount);
    t.stageCursor = std::clamp(g_selectedStage, 0, t.stageCount - 1);
    t.modeCount = 2;
    t.modeCursor = std::clamp(g_selectedMode, 0, t.modeCount - 1);
    for (int i = 0; i < kStageCount; ++i) {
        t.stageItems[i].stage = i;
        t.stageItems[i].scale = 1.0;
        t.previewItems[i].stage = i;
        t.previewItems[i].fade.alpha = 255;
    }
    t.modeItems[0].mode = 0;
    t.modeItems[1].mode = 1;
    t.fogLayers[0].speed = -0.5;
    t.fogLayers[1].speed = -1.0;
    t.fogLayers[2].speed = -0.5;
    t.fogLayers[3].speed = -1.0;

    // The first update switches at once: to the stage selection after a stage, else to the top.
    t.screen = TITLE_NONE;
    t.nextScreen = g_returnedFromGame == 1 ? TITLE_STAGE_SELECT : TITLE_TOP;
    t.changing = 1;
    t.changeCounter = 0;
    t.changeLength = 0;

    // Title music in slot 0 (it starts on the 16th frame) and the four title effects.
    loadTitleSounds();
}
