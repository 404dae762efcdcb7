// Where the 800 x 600 frame sits in a window of any size, and where the pointer lands in it.
#include <gtest/gtest.h>

#include "platform/frame_view.h"
#include "platform/kit.h"

using kit::FrameView;
using kit::ViewRect;

namespace {

struct ViewCase {
    int windowW, windowH, drawableW, drawableH, scaling;
    ViewRect want;
};

// Rectangles worked out by hand: smooth fits the 4:3 shape, sharp takes whole multiples.
const ViewCase kViews[] = {
    {800, 600, 800, 600, SCALING_SMOOTH, {0, 0, 800, 600}},
    {1200, 900, 1200, 900, SCALING_SMOOTH, {0, 0, 1200, 900}},
    {1280, 800, 1280, 800, SCALING_SMOOTH, {106, 0, 1067, 800}},     // pillarbox
    {1920, 1080, 1920, 1080, SCALING_SMOOTH, {240, 0, 1440, 1080}},
    {1024, 1024, 1024, 1024, SCALING_SMOOTH, {0, 128, 1024, 768}},   // letterbox
    {400, 300, 400, 300, SCALING_SMOOTH, {0, 0, 400, 300}},
    {1280, 800, 1280, 800, SCALING_SHARP, {240, 100, 800, 600}},
    {1920, 1080, 1920, 1080, SCALING_SHARP, {560, 240, 800, 600}},
    {1600, 1200, 1600, 1200, SCALING_SHARP, {0, 0, 1600, 1200}},
    {1700, 1300, 1700, 1300, SCALING_SHARP, {50, 50, 1600, 1200}},
    {2400, 1900, 2400, 1900, SCALING_SHARP, {0, 50, 2400, 1800}},
    {640, 480, 640, 480, SCALING_SHARP, {0, 0, 640, 480}},          // smaller than the frame: fits
    {400, 600, 400, 600, SCALING_SHARP, {0, 150, 400, 300}},
    {1280, 800, 2560, 1600, SCALING_SMOOTH, {213, 0, 2133, 1600}},  // HiDPI: in drawable pixels
    {1280, 800, 2560, 1600, SCALING_SHARP, {480, 200, 1600, 1200}},
    {0, 0, 0, 0, SCALING_SMOOTH, {0, 0, 800, 600}},                 // no window yet
    {1280, 800, 0, 0, SCALING_SHARP, {0, 0, 800, 600}},
};

} // namespace

TEST(FrameView, FrameIsCentredBetweenBarsAtTheRightScale) {
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " drawable " << c.drawableW << "x"
                                        << c.drawableH << (c.scaling ? " sharp" : " smooth"));
        FrameView v = kit::makeFrameView(c.windowW, c.windowH, c.drawableW, c.drawableH, 800, 600, c.scaling);
        EXPECT_EQ(v.rect.x, c.want.x);
        EXPECT_EQ(v.rect.y, c.want.y);
        EXPECT_EQ(v.rect.w, c.want.w);
        EXPECT_EQ(v.rect.h, c.want.h);
    }
}

TEST(FrameView, PointerLandsOnTheFramePixelAndIsClampedInTheBars) {
    struct Case {
        int windowW, windowH, drawableW, drawableH, scaling;
        int wx, wy, fx, fy;
    };
    const Case cases[] = {
        {800, 600, 800, 600, SCALING_SMOOTH, 0, 0, 0, 0},
        {800, 600, 800, 600, SCALING_SMOOTH, 799, 599, 799, 599},
        {1200, 900, 1200, 900, SCALING_SMOOTH, 1, 1, 1, 1},           // 1.5: window pixel 1's centre is frame 1.0
        {1200, 900, 1200, 900, SCALING_SMOOTH, 1199, 899, 799, 599},
        {1280, 800, 1280, 800, SCALING_SMOOTH, 106, 0, 0, 0},         // first column of the picture
        {1280, 800, 1280, 800, SCALING_SMOOTH, 640, 400, 400, 300},
        {1280, 800, 1280, 800, SCALING_SMOOTH, 105, 400, 0, 300},     // left bar
        {1280, 800, 1280, 800, SCALING_SMOOTH, 1200, 10, 799, 7},     // right bar
        {1920, 1080, 1920, 1080, SCALING_SMOOTH, 960, 834, 400, 463},
        {1024, 1024, 1024, 1024, SCALING_SMOOTH, 512, 20, 400, 0},    // top bar
        {1024, 1024, 1024, 1024, SCALING_SMOOTH, 512, 1000, 400, 599},// bottom bar
        {1920, 1080, 1920, 1080, SCALING_SHARP, 560, 240, 0, 0},
        {1920, 1080, 1920, 1080, SCALING_SHARP, 1359, 839, 799, 599},
        {1920, 1080, 1920, 1080, SCALING_SHARP, 559, 239, 0, 0},
        {1920, 1080, 1920, 1080, SCALING_SHARP, 1360, 840, 799, 599},
        {1600, 1200, 1600, 1200, SCALING_SHARP, 3, 5, 1, 2},
        {1280, 800, 1280, 800, SCALING_SMOOTH, -50, -50, 0, 0},       // outside the window (a held drag)
        {1280, 800, 1280, 800, SCALING_SMOOTH, 5000, 5000, 799, 599},
        {1280, 800, 2560, 1600, SCALING_SMOOTH, 640, 400, 400, 300},  // HiDPI
        {1280, 800, 2560, 1600, SCALING_SHARP, 240, 100, 0, 0},
        {1280, 800, 2560, 1600, SCALING_SHARP, 1039, 699, 799, 599},
        {400, 300, 400, 300, SCALING_SMOOTH, 399, 299, 799, 599},    // half size: the centre picks the odd pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " drawable " << c.drawableW << "x"
                                        << c.drawableH << (c.scaling ? " sharp" : " smooth") << " at " << c.wx
                                        << "," << c.wy);
        FrameView v = kit::makeFrameView(c.windowW, c.windowH, c.drawableW, c.drawableH, 800, 600, c.scaling);
        int fx = -1, fy = -1;
        kit::windowToFrame(v, c.wx, c.wy, &fx, &fy);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
}

// A warp puts the pointer on the window point that shows a frame pixel; reading it back gives that
// pixel whenever the frame is shown at least at its own size.
TEST(FrameView, WarpedPointerReadsBackTheSameFramePixel) {
    for (const ViewCase& c : kViews) {
        FrameView v = kit::makeFrameView(c.windowW, c.windowH, c.drawableW, c.drawableH, 800, 600, c.scaling);
        if (v.rect.w < 800 * v.drawableW / v.windowW) continue;
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " drawable " << c.drawableW << "x"
                                        << c.drawableH << (c.scaling ? " sharp" : " smooth"));
        int wrong = 0;
        for (int fy = 0; fy < 600; fy += 7)
            for (int fx = 0; fx < 800; fx += 3) {
                int wx = 0, wy = 0, bx = -1, by = -1;
                kit::frameToWindow(v, fx, fy, &wx, &wy);
                kit::windowToFrame(v, wx, wy, &bx, &by);
                wrong += bx != fx || by != fy;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FrameView, RememberedPlaceIsUsedOnlyWhereAScreenShowsItsTop) {
    const ViewRect two[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        ViewRect window;
        int screens;
        bool visible;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, 2, true},
        {{-700, 100, 800, 600}, 2, true},     // 100 points still on the screen
        {{-790, 100, 800, 600}, 2, false},    // 10 points: nothing to take hold of
        {{100, -10, 800, 600}, 2, false},     // top above the screen
        {{100, 1060, 800, 600}, 2, false},    // top strip cut by the bottom edge
        {{100, 1048, 800, 600}, 2, true},
        {{2200, 500, 800, 600}, 2, true},     // on the second screen
        {{2200, 1010, 800, 600}, 2, false},   // below the second screen's bottom
        {{2200, 500, 800, 600}, 1, false},    // that screen is gone
        {{3300, 100, 800, 600}, 2, false},
        {{100, 100, 800, 600}, 0, false},
        {{100, 100, 0, 0}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y << " screens " << c.screens);
        EXPECT_EQ(kit::windowPlaceVisible(c.window, two, c.screens), c.visible);
    }
}
