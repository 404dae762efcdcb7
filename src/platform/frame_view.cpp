// frame_view.cpp — the frame's rectangle in the window and the pointer's way back into the frame.
#include "platform/frame_view.h"

#include <algorithm>
#include <cmath>

namespace kit {

FrameView makeFrameView(int windowW, int windowH, int drawableW, int drawableH, int frameW, int frameH,
                        int scaling) {
    FrameView v{windowW, windowH, drawableW, drawableH, frameW, frameH, {0, 0, frameW, frameH}};
    if (windowW <= 0 || windowH <= 0 || drawableW <= 0 || drawableH <= 0 || frameW <= 0 || frameH <= 0) {
        // Nothing to fit into: one drawable pixel per window point and per frame pixel.
        v.windowW = v.drawableW = std::max(frameW, 1);
        v.windowH = v.drawableH = std::max(frameH, 1);
        return v;
    }
    int whole = std::min(drawableW / frameW, drawableH / frameH);
    int w = 0, h = 0;
    if (scaling == 1 && whole >= 1) {
        w = frameW * whole;
        h = frameH * whole;
    } else {
        double s = std::min(double(drawableW) / frameW, double(drawableH) / frameH);
        w = std::clamp(int(std::lround(frameW * s)), 1, drawableW);
        h = std::clamp(int(std::lround(frameH * s)), 1, drawableH);
    }
    v.rect = ViewRect{(drawableW - w) / 2, (drawableH - h) / 2, w, h};
    return v;
}

void windowToFrame(const FrameView& v, int wx, int wy, int* fx, int* fy) {
    // The centre of the window point, in drawable pixels, then in frame pixels.
    double dx = (wx + 0.5) * v.drawableW / v.windowW;
    double dy = (wy + 0.5) * v.drawableH / v.windowH;
    double x = std::floor((dx - v.rect.x) * v.frameW / v.rect.w);
    double y = std::floor((dy - v.rect.y) * v.frameH / v.rect.h);
    if (fx) *fx = int(std::clamp(x, 0.0, double(v.frameW - 1)));
    if (fy) *fy = int(std::clamp(y, 0.0, double(v.frameH - 1)));
}

void frameToWindow(const FrameView& v, int fx, int fy, int* wx, int* wy) {
    fx = std::clamp(fx, 0, v.frameW - 1);
    fy = std::clamp(fy, 0, v.frameH - 1);
    double dx = v.rect.x + (fx + 0.5) * v.rect.w / v.frameW;
    double dy = v.rect.y + (fy + 0.5) * v.rect.h / v.frameH;
    if (wx) *wx = int(std::floor(dx * v.windowW / v.drawableW));
    if (wy) *wy = int(std::floor(dy * v.windowH / v.drawableH));
}

bool windowPlaceVisible(const ViewRect& window, const ViewRect* screens, int screenCount) {
    if (window.w <= 0 || window.h <= 0) return false;
    // The top strip, where a window manager puts the handle to drag the window by.
    int stripH = std::min(window.h, 32), needW = std::min(window.w, 64);
    for (int i = 0; i < screenCount; i++) {
        const ViewRect& s = screens[i];
        long left = std::max<long>(window.x, s.x), right = std::min<long>(long(window.x) + window.w, long(s.x) + s.w);
        long top = std::max<long>(window.y, s.y), bottom = std::min<long>(long(window.y) + stripH, long(s.y) + s.h);
        if (right - left >= needW && bottom - top >= stripH) return true;
    }
    return false;
}

}  // namespace kit
