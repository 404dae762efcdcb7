// frame_view.h — where the frame sits in a window of any size, and how window points map to frame
// pixels. Plain arithmetic, no SDL, so the rules can be checked without a display.
#pragma once

namespace kit {

struct ViewRect {
    int x, y, w, h;
};

// A window's size in screen points, its drawable size in pixels (larger on HiDPI screens), the
// frame's size, and the rectangle of the drawable that shows the frame.
struct FrameView {
    int windowW, windowH;
    int drawableW, drawableH;
    int frameW, frameH;
    ViewRect rect;
};

// The frame keeps its shape, centred, with bars on the two sides (pillarbox) or above and below
// (letterbox). Smooth (0): as large as fits. Sharp (1): the largest whole multiple that fits, or
// as large as fits when even the frame's own size does not. An empty window or drawable shows the
// frame at its own size at the top-left.
FrameView makeFrameView(int windowW, int windowH, int drawableW, int drawableH, int frameW, int frameH,
                        int scaling);

// The frame pixel under a window point; points in the bars or outside the window are clamped to the
// frame's nearest edge pixel.
void windowToFrame(const FrameView& view, int wx, int wy, int* fx, int* fy);

// The window point that shows the centre of a frame pixel (clamped to the frame first).
void frameToWindow(const FrameView& view, int fx, int fy, int* wx, int* wy);

// True when a window at (x, y) of w x h shows its top strip on one of the screens, well enough to
// be grabbed and moved: a remembered place is used only then.
bool windowPlaceVisible(const ViewRect& window, const ViewRect* screens, int screenCount);

}  // namespace kit
