#include "capture/TimedSnapshot.h"

#include "capture/GrabberCallbacks.h"
#include "measure/Units.h"

#include <mutex>

unsigned long long RequestTimedSnapshot() {
    return RaiseStillRequest(0);
}

unsigned long long WithdrawTimedSnapshot(unsigned long long asked, bool keep) {
    std::lock_guard lock(g_frameLock);
    // A request that asks for anything (the button's, the Camera command's) is not the
    // series' alone: it stays for the frame its requester waits for.
    if (g_handOvers == asked && !keep && g_snapshotAsks.load() == 0)
        g_snapshotRequest = 0;
    return g_handOvers;
}

TimedCaptureProfile TessaryTimedCapture() {
    TimedCaptureProfile profile;
    profile.intervalSeconds = 3;
    profile.frameCount = 8;
    profile.requestMessage = WM_APP_TIMED_SNAPSHOT;
    profile.overMessage = WM_APP_TIMED_SERIES_OVER;
    profile.estimateHundredths = [](int frameCount) {
        long long frameBytes;
        {
            std::lock_guard lock(g_frameLock);
            frameBytes = g_streamInfo.biSizeImage;
        }
        const long long unit = g_has1600x1200 ? 1920000 : 1310720;
        return static_cast<long long>(frameCount) * frameBytes * 100 / unit;
    };
    return profile;
}
