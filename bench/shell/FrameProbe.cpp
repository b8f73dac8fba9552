// Frames a running program shows, counted off the X server: the top-level window of the
// process is watched with the DAMAGE extension, and every put of at least `min pixels` into it
// (a preview frame; small repaints of buttons or text are left out) that comes more than 4 ms
// after the last one is a shown frame. A put into a window that another covers in part (a
// dialog over the live view) is reported as the rectangles of its visible part, one event
// each: their pixels count together. Over `seconds` it prints the frames shown, the process's
// CPU time (user + system, from /proc), the CPU per shown frame and the longest gap between two
// shown frames. With `f2 every ms` it presses F2 in the window that often (XTEST) and prints the
// longest gap between shown frames that spans a press, and how many frames were shown then.
//   frame_probe <pid> <seconds> [min pixels = 100000] [f2 every ms = 0] [options]
// Options:
//   --xserver PID      the X server's CPU over the same time as well, and the CPU per shown
//                      frame with it (the X server's share of a program that has a server of
//                      its own, or that runs alone on it);
//   --picture X,Y,W,H  where the picture lies in the window, and
//   --stamp WIDTH      that its frames carry the time they were made: a red bar whose left edge
//                      stands at the wall-clock milliseconds modulo (WIDTH - WIDTH/40), WIDTH
//                      being the width of the frame as made; after each shown frame the bar's
//                      row is read back and the delay from making to screen printed (median,
//                      90th and 95th percentile, largest);
//   --counter          with --stamp: the frames carry their number as well, a second red bar
//                      1/12 of the picture's height below the first, at the number modulo 39 in
//                      bar widths (WIDTH/40); the numbers read off two frames tell how many were
//                      made between them, however unevenly they came. Prints the frames made
//                      from the first reading to the last, those of them never shown (made less
//                      counted) and the readings that showed the same number again (a repaint
//                      counted as a frame, or a reading that came after the next frame);
//   --stills DIR       with F2: when each still's name is taken in DIR (an empty file of that
//                      name created: the window has its frame and hands it to the writer) and
//                      when it appears complete (its picture written and renamed or closed with
//                      data), and
//   --strip X,Y,W,H    when the window's thumbnail strip there is drawn after it (the still
//                      listed); printed as the time from the key, median and largest; and the
//                      time from the still's frame shown (the last frame drawn before its name
//                      was taken, or seen up to 15 ms after) to the still listed, which leaves out
//                      how long the key waited for its frame;
//   --f2-step MS       each press MS later after the one before than `f2 every ms` says, so that
//                      the presses of a run meet the camera's frames at every point of a frame
//                      interval (at 30 frames a second and F2 every 1000 ms they would all meet
//                      them at the same point, and one run would tell one wait for a frame);
//   --freeze X,Y,UX,UY instead of F2, a click at X,Y of the window (a button that freezes the
//                      live picture into a still view) and, half of `f2 every ms` later, one at
//                      UX,UY (a button that shows the live picture again). Prints the longest gap
//                      between shown frames from the last one before a freeze up to the still
//                      view's (the last frame shown before the unfreezing click), the longest
//                      from an unfreezing click to the live picture and within 0.5 s after it,
//                      the longest away from both, and the time from a freezing click to its
//                      still view shown.
// The DAMAGE and XTEST client calls are declared here and loaded at run time, so that the probe
// needs no development package of either.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// The DAMAGE notify event as libXdamage delivers it.
struct DamageNotify {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    XID damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};
constexpr int kReportRawRectangles = 0;

using QueryExtension = Bool (*)(Display*, int*, int*);
using CreateDamage = XID (*)(Display*, Drawable, int);
using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);

template <typename F> F Symbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        std::fprintf(stderr, "%s: %s not found\n", library, name);
        std::exit(2);
    }
    return reinterpret_cast<F>(symbol);
}

long ProcessCpuTicks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stol(field);
        if (i == 15)
            system = std::stol(field);
    }
    return user + system;
}

// The largest mapped window whose _NET_WM_PID is `pid`, searched below `w`.
void FindWindow(Display* d, Window w, long pid, Window& best, long& bestArea) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        XWindowAttributes a;
        if (count == 1 && static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid &&
            XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable &&
            static_cast<long>(a.width) * a.height > bestArea) {
            best = w;
            bestArea = static_cast<long>(a.width) * a.height;
        }
        XFree(data);
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            FindWindow(d, children[i], pid, best, bestArea);
        if (children)
            XFree(children);
    }
}

// x,y,w,h
bool ParseRect(const char* text, XRectangle& r) {
    int x, y, w, h;
    if (std::sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
        return false;
    r = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
         static_cast<unsigned short>(h)};
    return true;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

long long WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How much later than the still's name its frame may be seen drawn: the X server draws it at
// its own pace, and the next frame comes a frame interval (33 ms at 30 fps) later.
constexpr double kNamedSlackMs = 15;

// How far a stamp read off the screen may seem to lie after now (see where it is used).
constexpr long kStampSlackMs = 16;

// The left edge of the red stamp bar in one row of the picture, -1 when there is none: the time
// bar's band starts at 3/4 of the height, the counter's 1/12 of the height lower; each is 1/24
// of the height tall.
int StampEdge(Display* d, Window w, const XRectangle& picture, bool counterBand = false) {
    const int y = picture.y + picture.height * 3 / 4 + picture.height / 48 +
                  (counterBand ? picture.height / 12 : 0);
    XImage* row = XGetImage(d, w, picture.x, y, picture.width, 1, AllPlanes, ZPixmap);
    if (!row)
        return -1;
    int edge = -1;
    for (int x = 0; x < picture.width && edge < 0; ++x) {
        const unsigned long p = XGetPixel(row, x, 0);
        const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r > 200 && g < 60 && b < 60)
            edge = x;
    }
    XDestroyImage(row);
    return edge;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <pid> <seconds> [min pixels] [f2 every ms] [--xserver PID] "
                     "[--picture X,Y,W,H --stamp WIDTH] [--stills DIR --strip X,Y,W,H] "
                     "[--f2-step MS] [--freeze X,Y,UX,UY]\n",
                     argv[0]);
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const double seconds = std::atof(argv[2]);
    int positional = 0;
    long minPixels = 100000, f2Every = 0, f2Step = 0, xserver = 0, stampWidth = 0;
    bool counter = false;
    XRectangle picture{}, strip{};
    bool havePicture = false, haveStrip = false;
    int freezeAt[4] = {};
    bool freezing = false;
    std::string stillsDir;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = i + 1 < argc;
        if (a == "--xserver" && valued)
            xserver = std::atol(argv[++i]);
        else if (a == "--picture" && valued)
            havePicture = ParseRect(argv[++i], picture);
        else if (a == "--stamp" && valued)
            stampWidth = std::atol(argv[++i]);
        else if (a == "--counter")
            counter = true;
        else if (a == "--stills" && valued)
            stillsDir = argv[++i];
        else if (a == "--strip" && valued)
            haveStrip = ParseRect(argv[++i], strip);
        else if (a == "--f2-step" && valued)
            f2Step = std::atol(argv[++i]);
        else if (a == "--freeze" && valued)
            freezing = std::sscanf(argv[++i], "%d,%d,%d,%d", &freezeAt[0], &freezeAt[1],
                                   &freezeAt[2], &freezeAt[3]) == 4;
        else if (positional == 0 && ++positional)
            minPixels = std::atol(argv[i]);
        else if (positional == 1 && ++positional)
            f2Every = std::atol(argv[i]);
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const auto query = Symbol<QueryExtension>("libXdamage.so.1", "XDamageQueryExtension");
    const auto create = Symbol<CreateDamage>("libXdamage.so.1", "XDamageCreate");
    int damageEvent = 0, damageError = 0;
    if (!query(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no DAMAGE extension\n");
        return 2;
    }
    Window window = 0;
    long area = 0;
    FindWindow(d, DefaultRootWindow(d), pid, window, area);
    if (!window) {
        std::fprintf(stderr, "no mapped window of process %ld\n", pid);
        return 2;
    }
    create(d, window, kReportRawRectangles);
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
    KeyCode f2 = 0;
    if (f2Every > 0 && freezing) {
        fakeButton = Symbol<FakeButton>("libXtst.so.6", "XTestFakeButtonEvent");
        fakeMotion = Symbol<FakeMotion>("libXtst.so.6", "XTestFakeMotionEvent");
    } else if (f2Every > 0) {
        fakeKey = Symbol<FakeKey>("libXtst.so.6", "XTestFakeKeyEvent");
        f2 = XKeysymToKeycode(d, XK_F2);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    // A click at x,y of the window.
    auto click = [&](int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
        fakeMotion(d, DefaultScreen(d), rx, ry, 0);
        fakeButton(d, 1, True, 0);
        fakeButton(d, 1, False, 0);
        XFlush(d);
    };
    int notify = -1;
    if (!stillsDir.empty()) {
        notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify < 0 || inotify_add_watch(notify, stillsDir.c_str(),
                                            IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            std::fprintf(stderr, "cannot watch %s\n", stillsDir.c_str());
            return 2;
        }
    }
    XSync(d, False);
    // A damage object reports the whole window as damaged when it is made. That report is no
    // frame; counted, it would swallow a frame painted within the next few milliseconds (see
    // the merging of events below), so one start in ten at 30 frames a second read as missing
    // a frame. After XSync it is in the queue: dropped here, before the counting starts.
    for (XEvent e; XCheckTypedEvent(d, damageEvent, &e);) {
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto sinceStart = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const long ticks0 = ProcessCpuTicks(static_cast<int>(pid));
    const long serverTicks0 = xserver ? ProcessCpuTicks(static_cast<int>(xserver)) : 0;
    std::vector<double> frames;     // ms since start, as the events were read
    std::vector<double> presses;    // ms since start: F2, or the freezing clicks
    std::vector<double> unfreezes;  // ms since start: the unfreezing clicks
    std::vector<double> named;      // ms since start: a still's name taken in the folder
    std::vector<double> stills;     // ms since start: a still complete in the folder
    std::vector<double> stripDraws; // ms since start
    std::vector<double> delays;     // ms from making a frame to the screen
    // With --counter: the number of the last reading, the frames counted since, and what the
    // numbers tell of the frames in between.
    long lastNumber = -1;
    long countedSinceReading = 0, madeBetweenReadings = 0, countedBetweenReadings = 0, repeated = 0;
    Time lastStamp = 0;
    // The rectangles of one put come as a run of events, all but the last with `more` set.
    long runPixels = 0;
    Time runStamp = 0;
    bool inRun = false;
    auto nextPress = start + std::chrono::milliseconds(f2Every > 0 ? f2Every : 0);
    auto nextUnfreeze = Clock::time_point::max();
    const int fd = ConnectionNumber(d);
    const long stampCycle = stampWidth - stampWidth / 40;
    while (Clock::now() < end) {
        if (fakeKey && Clock::now() >= nextPress) {
            presses.push_back(sinceStart());
            fakeKey(d, f2, True, 0);
            fakeKey(d, f2, False, 0);
            XFlush(d);
            nextPress += std::chrono::milliseconds(f2Every + f2Step);
        }
        if (fakeButton && Clock::now() >= nextPress) {
            presses.push_back(sinceStart());
            click(freezeAt[0], freezeAt[1]);
            nextUnfreeze = Clock::now() + std::chrono::milliseconds(f2Every / 2);
            nextPress += std::chrono::milliseconds(f2Every + f2Step);
        }
        if (fakeButton && Clock::now() >= nextUnfreeze) {
            unfreezes.push_back(sinceStart());
            click(freezeAt[2], freezeAt[3]);
            nextUnfreeze = Clock::time_point::max();
        }
        bool shown = false;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != damageEvent)
                continue;
            const auto& n = reinterpret_cast<const DamageNotify&>(e);
            if (haveStrip && n.area.x < strip.x + strip.width &&
                strip.x < n.area.x + n.area.width && n.area.y < strip.y + strip.height &&
                strip.y < n.area.y + n.area.height)
                stripDraws.push_back(sinceStart());
            if (!inRun) {
                runPixels = 0;
                runStamp = n.timestamp;
            }
            runPixels += static_cast<long>(n.area.width) * n.area.height;
            inRun = n.more;
            if (inRun || runPixels < minPixels)
                continue;
            if (lastStamp != 0 && runStamp - lastStamp <= 4)
                continue;
            lastStamp = runStamp;
            frames.push_back(sinceStart());
            ++countedSinceReading;
            shown = true;
        }
        // The bar read back once after the frames that came together: what the screen shows now.
        if (shown && havePicture && stampCycle > 0) {
            const int edge = StampEdge(d, window, picture);
            if (edge >= 0) {
                const long made = static_cast<long>(
                    std::lround(static_cast<double>(edge) * stampWidth / picture.width));
                const long now = static_cast<long>(WallMs() % stampCycle);
                long delay = ((now - made) % stampCycle + stampCycle) % stampCycle;
                // A bar read a pixel or two further on than drawn (a picture shown smaller
                // than made, a smoothed edge) tells a time just after now: no delay.
                if (delay > stampCycle - kStampSlackMs)
                    delay = 0;
                delays.push_back(static_cast<double>(delay));
            }
            const int counterEdge = counter ? StampEdge(d, window, picture, true) : -1;
            if (counterEdge >= 0) {
                const long number =
                    std::lround(static_cast<double>(counterEdge) * 40 / picture.width) % 39;
                if (lastNumber >= 0) {
                    // Frames made from the last reading's to this one's. (A stall of 39 frames
                    // or more hides whole rounds: the count of frames shows it.)
                    const long madeBetween = ((number - lastNumber) % 39 + 39) % 39;
                    if (madeBetween == 0)
                        ++repeated;
                    madeBetweenReadings += madeBetween;
                    countedBetweenReadings += countedSinceReading;
                }
                lastNumber = number;
                countedSinceReading = 0;
            }
        }
        if (notify >= 0) {
            alignas(inotify_event) char buffer[4096];
            ssize_t len;
            while ((len = read(notify, buffer, sizeof buffer)) > 0)
                for (char* p = buffer; p < buffer + len;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(p);
                    const std::string name = ev->len ? ev->name : "";
                    p += sizeof(inotify_event) + ev->len;
                    if (name.rfind("Still_", 0) != 0 || name.find(".tmp") != std::string::npos)
                        continue;
                    if (ev->mask & IN_CREATE) {
                        named.push_back(sinceStart());
                        continue;
                    }
                    // The empty file that reserves the name is no still yet.
                    std::ifstream file(stillsDir + "/" + name, std::ios::ate | std::ios::binary);
                    if (file && file.tellg() > 0)
                        stills.push_back(sinceStart());
                }
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        if (notify >= 0)
            FD_SET(notify, &in);
        timeval wait{0, 2000};
        select(std::max(fd, notify) + 1, &in, nullptr, nullptr, &wait);
    }
    const long ticks = ProcessCpuTicks(static_cast<int>(pid)) - ticks0;
    const double cpuMs = 1000.0 * static_cast<double>(ticks) / sysconf(_SC_CLK_TCK);
    double longest = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        longest = std::max(longest, frames[i] - frames[i - 1]);
        // Gaps of more than one and a half frame intervals at 30 frames a second, for a look.
        if (frames[i] - frames[i - 1] > 50)
            std::fprintf(stderr, "gap %.1f ms from %.0f ms\n", frames[i] - frames[i - 1],
                         frames[i - 1]);
    }
    for (double press : presses)
        if (!freezing)
            std::fprintf(stderr, "F2 at %.0f ms\n", press);
    const double perFrame = frames.empty() ? 0.0 : cpuMs / static_cast<double>(frames.size());
    std::printf("frames %zu cpu_ms %.0f cpu_per_frame_ms %.3f longest_gap_ms %.1f", frames.size(),
                cpuMs, perFrame, longest);
    if (xserver) {
        const long serverTicks = ProcessCpuTicks(static_cast<int>(xserver)) - serverTicks0;
        const double serverMs = 1000.0 * static_cast<double>(serverTicks) / sysconf(_SC_CLK_TCK);
        std::printf(" xserver_cpu_ms %.0f cpu_per_frame_with_x_ms %.3f", serverMs,
                    frames.empty() ? 0.0 : (cpuMs + serverMs) / static_cast<double>(frames.size()));
    }
    if (havePicture && stampCycle > 0)
        std::printf(" delay_samples %zu delay_median_ms %.0f delay_p90_ms %.0f delay_p95_ms %.0f "
                    "delay_max_ms %.0f",
                    delays.size(), Percentile(delays, 0.5), Percentile(delays, 0.9),
                    Percentile(delays, 0.95), Percentile(delays, 1.0));
    if (havePicture && counter)
        std::printf(" frames_made %ld frames_missed %ld frames_repeated %ld", madeBetweenReadings,
                    std::max(0L, madeBetweenReadings - countedBetweenReadings), repeated);
    if (freezing && !presses.empty()) {
        // Each freeze up to its unfreezing click (the end of the run when none came).
        double aroundFreeze = 0, afterUnfreeze = 0, away = 0;
        std::vector<double> toStill, stillAfter(presses.size(), -1.0);
        for (size_t i = 0; i < presses.size(); ++i) {
            const double p = presses[i], u = i < unfreezes.size() ? unfreezes[i] : 1e300;
            double still = -1;
            for (size_t k = 1; k < frames.size(); ++k) {
                if (frames[k] > p && frames[k - 1] < p + 500 && frames[k] <= u)
                    aroundFreeze = std::max(aroundFreeze, frames[k] - frames[k - 1]);
                if (frames[k] > p && frames[k] <= u)
                    still = frames[k];
            }
            if (still >= 0) {
                toStill.push_back(still - p);
                stillAfter[i] = still - p;
            }
        }
        for (double u : unfreezes) {
            for (size_t k = 0; k < frames.size(); ++k)
                if (frames[k] > u) {
                    afterUnfreeze = std::max(afterUnfreeze, frames[k] - u);
                    break;
                }
            for (size_t k = 1; k < frames.size(); ++k)
                if (frames[k - 1] > u && frames[k - 1] < u + 500)
                    afterUnfreeze = std::max(afterUnfreeze, frames[k] - frames[k - 1]);
        }
        // The live picture's own gaps: none overlaps a freeze or the 0.5 s after its end.
        for (size_t k = 1; k < frames.size(); ++k) {
            bool near = false;
            for (size_t i = 0; i < presses.size() && !near; ++i) {
                const double u = i < unfreezes.size() ? unfreezes[i] : 1e300;
                near = frames[k] > presses[i] && frames[k - 1] < u + 500;
            }
            if (!near)
                away = std::max(away, frames[k] - frames[k - 1]);
        }
        for (size_t i = 0; i < presses.size(); ++i)
            std::fprintf(stderr, "freeze at %.0f ms, still shown %.1f ms after it\n", presses[i],
                         stillAfter[i]);
        std::printf(" freezes %zu longest_gap_around_freeze_ms %.1f longest_gap_after_unfreeze_ms "
                    "%.1f longest_gap_away_from_freeze_ms %.1f freeze_to_still_median_ms %.1f "
                    "freeze_to_still_max_ms %.1f",
                    presses.size(), aroundFreeze, afterUnfreeze, away, Percentile(toStill, 0.5),
                    Percentile(toStill, 1.0));
    } else if (!presses.empty()) {
        // The gap between the last frame shown before a press and the first one after it, or
        // any gap starting within 0.5 s after it: what an F2 may hold up.
        double aroundF2 = 0;
        for (double press : presses)
            for (size_t i = 1; i < frames.size(); ++i)
                if (frames[i] > press && frames[i - 1] < press + 500)
                    aroundF2 = std::max(aroundF2, frames[i] - frames[i - 1]);
        // Gaps that span no press and start no sooner than 0.5 s after one: the preview's own.
        double awayFromF2 = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            bool near = false;
            for (double press : presses)
                near = near || (frames[i] > press && frames[i - 1] < press + 500);
            if (!near)
                awayFromF2 = std::max(awayFromF2, frames[i] - frames[i - 1]);
        }
        std::printf(
            " f2_presses %zu longest_gap_around_f2_ms %.1f longest_gap_away_from_f2_ms %.1f",
            presses.size(), aroundF2, awayFromF2);
        if (notify >= 0) {
            // Each press's still: the first complete still after it, before the next press; and
            // the first drawing of the strip after that still.
            // The first stills of a run apart from the later ones: what a still pays once.
            std::vector<double> toFile, toListed, laterToListed, frameToListed;
            double firstListed = -1, secondListed = -1;
            // The longest gap that overlaps a still's way from its key to the strip (or to its
            // file, when the strip is not watched): what the still's own work may hold up.
            double duringStill = 0;
            auto gapsDuring = [&](double from, double to) {
                for (size_t k = 1; k < frames.size(); ++k)
                    if (frames[k] > from && frames[k - 1] < to)
                        duringStill = std::max(duringStill, frames[k] - frames[k - 1]);
            };
            for (size_t i = 0; i < presses.size(); ++i) {
                const double next = i + 1 < presses.size() ? presses[i + 1] : 1e300;
                auto within = [&](double t) { return t > presses[i] && t < next; };
                auto file = std::find_if(stills.begin(), stills.end(), within);
                if (file == stills.end())
                    continue;
                auto name = std::find_if(named.begin(), named.end(), within);
                toFile.push_back(*file - presses[i]);
                auto listed = std::find_if(stripDraws.begin(), stripDraws.end(),
                                           [&](double t) { return t >= *file && t < next; });
                if (haveStrip && listed != stripDraws.end()) {
                    const double took = *listed - presses[i];
                    toListed.push_back(took);
                    (i == 0   ? firstListed
                     : i == 1 ? secondListed
                              : laterToListed.emplace_back()) = took;
                }
                // The frame the still holds: the window paints a frame before it hands it over
                // for a still, so it is the last frame shown after the key and before its name
                // was taken (seen up to kNamedSlackMs later).
                double shown = -1.0;
                for (double t : frames)
                    if (t > presses[i] && name != named.end() && t <= *name + kNamedSlackMs)
                        shown = t - presses[i];
                if (haveStrip && listed != stripDraws.end() && shown >= 0)
                    frameToListed.push_back(*listed - presses[i] - shown);
                gapsDuring(presses[i], haveStrip && listed != stripDraws.end() ? *listed : *file);
                std::fprintf(stderr,
                             "still %zu: named %.1f ms file %.1f ms listed %.1f ms after the key"
                             " (its frame shown %.1f ms after it)\n",
                             i, name != named.end() ? *name - presses[i] : -1.0, *file - presses[i],
                             listed != stripDraws.end() ? *listed - presses[i] : -1.0, shown);
            }
            std::printf(" stills %zu longest_gap_during_still_ms %.1f key_to_file_median_ms %.1f"
                        " key_to_file_max_ms %.1f",
                        toFile.size(), duringStill, Percentile(toFile, 0.5),
                        Percentile(toFile, 1.0));
            if (haveStrip)
                std::printf(" key_to_listed_median_ms %.1f key_to_listed_max_ms %.1f"
                            " key_to_listed_first_ms %.1f second_ms %.1f later_median_ms %.1f"
                            " later_max_ms %.1f frame_to_listed_median_ms %.1f"
                            " frame_to_listed_max_ms %.1f",
                            Percentile(toListed, 0.5), Percentile(toListed, 1.0), firstListed,
                            secondListed, Percentile(laterToListed, 0.5),
                            Percentile(laterToListed, 1.0), Percentile(frameToListed, 0.5),
                            Percentile(frameToListed, 1.0));
        }
    }
    std::printf("\n");
    XCloseDisplay(d);
    return 0;
}
