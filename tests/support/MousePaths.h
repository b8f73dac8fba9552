// The ways an operator's mouse can go over a window, as the messages the window receives: each
// path a short series of presses, moves, releases, double clicks and wheel turns around one
// client point. Tests send every path to a view in a state (no tool chosen yet, say) and
// check what each leaves behind.
#pragma once

#include "platform/win/window/WinUser.h"

#include "tests/support/Pump.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace ms::test {

struct MouseStep {
    UINT message;
    WPARAM keys;    // MK_ flags held; for WM_MOUSEWHEEL the wheel's turn goes in the high word
    int dx, dy;     // from the path's point
    short turn = 0; // WM_MOUSEWHEEL only
};

struct MousePath {
    const char* name;
    std::vector<MouseStep> steps;
};

inline const std::vector<MousePath>& MousePaths() {
    static const std::vector<MousePath> paths = {
        {"move", {{WM_MOUSEMOVE, 0, 0, 0}, {WM_MOUSEMOVE, 0, 7, 5}}},
        {"left click",
         {{WM_MOUSEMOVE, 0, 0, 0}, {WM_LBUTTONDOWN, MK_LBUTTON, 0, 0}, {WM_LBUTTONUP, 0, 0, 0}}},
        {"left drag",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0},
          {WM_MOUSEMOVE, MK_LBUTTON, 20, 15},
          {WM_MOUSEMOVE, MK_LBUTTON, 40, 30},
          {WM_LBUTTONUP, 0, 40, 30}}},
        {"left double click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0},
          {WM_LBUTTONUP, 0, 0, 0},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 0},
          {WM_LBUTTONUP, 0, 0, 0}}},
        {"right click", {{WM_RBUTTONDOWN, MK_RBUTTON, 0, 0}, {WM_RBUTTONUP, 0, 0, 0}}},
        {"right drag",
         {{WM_RBUTTONDOWN, MK_RBUTTON, 0, 0},
          {WM_MOUSEMOVE, MK_RBUTTON, 20, 15},
          {WM_RBUTTONUP, 0, 20, 15}}},
        {"right double click",
         {{WM_RBUTTONDOWN, MK_RBUTTON, 0, 0},
          {WM_RBUTTONUP, 0, 0, 0},
          {WM_RBUTTONDBLCLK, MK_RBUTTON, 0, 0},
          {WM_RBUTTONUP, 0, 0, 0}}},
        {"both buttons",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0},
          {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0, 0},
          {WM_LBUTTONUP, MK_RBUTTON, 0, 0},
          {WM_RBUTTONUP, 0, 0, 0}}},
        {"wheel",
         {{WM_MOUSEWHEEL, 0, 0, 0, WHEEL_DELTA},
          {WM_MOUSEWHEEL, 0, 0, 0, -WHEEL_DELTA},
          {WM_MOUSEWHEEL, MK_CONTROL, 0, 0, -3 * WHEEL_DELTA}}},
    };
    return paths;
}

// Sends the path's steps to `window` around client point `at`; the wheel's point is in screen
// coordinates, as the wheel message carries it.
inline void SendMousePath(HWND window, const MousePath& path, POINT at) {
    for (const MouseStep& s : path.steps) {
        POINT p{at.x + s.dx, at.y + s.dy};
        WPARAM wp = s.keys;
        if (s.message == WM_MOUSEWHEEL) {
            ::ClientToScreen(window, &p);
            wp = MAKEWPARAM(static_cast<WORD>(s.keys), static_cast<WORD>(s.turn));
        }
        ::SendMessage(window, s.message, wp,
                      MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
}

// The points the paths start at over a view whose picture covers `picture` of its `client`
// (client coordinates): the picture's middle, its first and its last pixel, and a point beside
// it where the client leaves room.
inline std::vector<POINT> PointsOverPicture(const RECT& picture, const RECT& client) {
    std::vector<POINT> points = {
        POINT{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2},
        POINT{picture.left, picture.top}, POINT{picture.right - 1, picture.bottom - 1}};
    if (client.right > picture.right + 60)
        points.push_back(POINT{picture.right + 40, picture.top + 10});
    return points;
}

// Sends every path to `window` at each of `points`; after each the window holds no mouse
// capture and no confinement of the cursor, and `check` looks at what else must stay.
inline void SendEveryMousePath(HWND window, const std::vector<POINT>& points,
                               const std::function<void()>& check) {
    for (const MousePath& path : MousePaths())
        for (const POINT at : points) {
            SCOPED_TRACE(testing::Message() << path.name << " at " << at.x << "," << at.y);
            SendMousePath(window, path, at);
            Pump();
            EXPECT_NE(::GetCapture(), window);
            RECT clip{};
            ::GetClipCursor(&clip);
            EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
            check();
        }
}

} // namespace ms::test
