// The composing, encoding and writing of stills, off the user-interface thread: the main
// window takes what a still is made of as values (the frame, copies of the live measurements
// and guides, the overlays: a StillScene) and hands it over with the file's name; one thread of
// the writer's own composes, encodes and writes the stills one after another, in the order
// given, and tells the window by a posted message that results wait. The window takes them with
// Take and lists, sounds or reports each, so the UI thread never waits for the compositor, an
// encoder or the disk and the preview keeps showing every frame meanwhile. Nothing handed over
// is lost: the destructor writes what is still queued before it ends its thread.
// The temporary files of stills that an earlier, killed run left half written, and the names
// it took for stills it never wrote (empty files), are removed once per picture folder, before
// the first still written into it, so that a still's cost does not grow with the pictures the
// folder holds.
// The first still costs what later ones cost: the writer keeps its composed picture from one
// still to the next (the encoders read its 32-bit rows as they are, with no 24-bit copy), and
// Warm, called when the graph starts or the picture folder changes, has its thread clear the
// folder and compose and encode a black still of the capture size ahead, which is written
// nowhere: the pages of its picture and of the frame grabber's copy, the encoder and the
// overlays' fonts are then in use when the operator's first still comes.
#pragma once

#include "shell/StillPicture.h"

#include "capture/TimedSeries.h"

#include "platform/win/WinTypes.h"
#include "platform/win/core/TempFiles.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Writes `bitmap`, a picture ComposeStill made, to `path` as a JPEG of quality 90 when `jpeg` is
// true, else as a 24-bit BMP; its 32-bit rows are encoded as they are, into the bytes the
// picture read into a 24-bit CDibImage and saved would give. False for another kind of bitmap
// or when the file cannot be written; ms::LastErrorReason then says why the system refused the
// file ("No space left on device"), if it did. `stale` as for ms::ReplacingFile. Any thread.
bool WriteStillPicture(HBITMAP bitmap, const std::u16string& path, bool jpeg,
                       ms::StaleTemps stale = ms::StaleTemps::RemoveOnCommit);

// Where a still goes, and what its name's numbering needs back once it is written.
struct StillTarget {
    std::u16string path; // the file to write; empty for nowhere
    bool jpeg = false;
    bool reserved = false; // path is an empty file of the window's, taken for this still
    long long number = 0;  // its sequence number in the picture folder
    std::u16string folder; // the picture folder and format the number was taken in
    int format = 0;
};

class StillWriter {
public:
    struct Still {
        // What to compose; once composed its frame's rows go back to the frame grabber for the
        // next still's copy, and the rest is let go.
        std::unique_ptr<StillScene> scene;
        StillTarget target;    // reserved beforehand
        WPARAM source = 0;     // as the hand-over's wParam
        bool shutter = false;  // a written still plays the shutter sound
        TimedSeriesRef series; // the timed capture it was taken for, told how it ended
        bool written = false;  // the result, once written
        std::u16string reason; // why it could not be written, in the system's words, if known
    };

    // `window` receives `message` (no parameters) whenever a result waits to be taken.
    StillWriter(HWND window, UINT message);
    StillWriter(const StillWriter&) = delete;
    StillWriter& operator=(const StillWriter&) = delete;
    ~StillWriter();

    void Write(Still still);
    // Readies the writer for stills into `folder` of `scene`'s size, on its thread and before
    // the next still it takes: the folder is cleared as before its first still, and a still
    // of the scene (its frame black; the switched-on overlays and the drawing context count) is
    // composed and encoded into memory, its frame's rows then given to the frame grabber for the
    // next still's copy. A later Warm replaces one not yet begun. Nothing is posted for it.
    void Warm(std::u16string folder, std::unique_ptr<StillScene> scene);
    // Returns once every still handed over so far is written and waits to be taken.
    void Wait();
    // The stills written since the last call, oldest first.
    std::vector<Still> Take();

    // Tests: runs on the writer's thread before each still is composed.
    static inline std::function<void(const Still&)> beforeWriteForTests;

private:
    struct Warming {
        std::u16string folder;
        std::unique_ptr<StillScene> scene;
    };
    void Run();
    void Sweep(std::u16string folder);
    void Prepare(Warming warming);
    HBITMAP Compose(const StillScene& scene);

    HWND window_;
    UINT message_;
    std::mutex mutex_;
    std::condition_variable wake_;     // a still was queued, or the writer ends
    std::condition_variable settled_;  // a still was written
    std::deque<Still> queue_;          // guarded by mutex_
    std::unique_ptr<Warming> warming_; // guarded by mutex_: a Warm not yet begun
    std::vector<Still> done_;          // guarded by mutex_
    bool busy_ = false;                // guarded by mutex_: a still is being written
    bool ending_ = false;              // guarded by mutex_
    std::set<std::u16string> swept_;   // the writer thread's: folders cleared of stale temps
    // The writer thread's: the last still composed, kept for the next still of the same size.
    HBITMAP canvas_ = nullptr;
    std::thread thread_;
};
