// Wavenor's PNG snapshots, decoded, encoded and written off the user-interface thread, as
// Tessary's stills are (shell/StillWriter.h): the window takes the frame as the camera sent it
// (its JPEG bytes, a copy; nothing decoded) and the snapshot's name, and hands them over; one
// thread of the writer's own decodes each picture whole, encodes it as PNG under a temporary name
// and renames it when complete, one snapshot after another in the order given, and tells the
// window by a posted message that results wait. The window takes them with Take and lists,
// sounds or reports each, so F2 never holds up the live view for an encoder or the disk; the
// writer also makes the picture's thumbnail for the file list, which then draws the new
// snapshot without reading and decoding its file on the UI thread.
//
// A snapshot's name is claimed before it is handed over (an empty file of the window's, see
// kit/TimeNamedFile.h), so a second snapshot within the same second gets a name of its own;
// the picture replaces that empty file, which goes when the picture cannot be written. Nothing
// handed over is lost: the destructor writes what is still queued before it ends its thread.
//
// The frozen frame of the measuring tools goes the same way: the writer also reads the written
// file back into the picture the still view shows and measures (keepPicture), so that neither
// the encoding nor that reading holds up the live view.
#pragma once

#include "capture/TimedSeries.h"
#include "media/ThumbnailStripCore.h"

#include "imaging/DibImage.h"

#include "platform/win/WinTypes.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wifi {

// The JPEG picture `jpeg` decoded whole and written to `path` as a PNG, under a temporary name
// renamed when complete: false, and no file, when it cannot be decoded or written;
// ms::LastErrorReason then says why the system refused the file ("No space left on device"),
// if it did. With
// `thumbnail`, the written picture's thumbnail covering `thumbnailSize` goes there too, as the
// file list would decode it from the file. Any thread.
bool WritePngSnapshot(const std::vector<BYTE>& jpeg, const std::u16string& path,
                      SIZE thumbnailSize = {}, ThumbPicture* thumbnail = nullptr);

class SnapshotWriter {
public:
    struct Snapshot {
        std::vector<BYTE> jpeg; // the frame as the camera sent it
        std::u16string path;
        bool claimed = false;     // `path` is an empty file of the caller's, removed on failure
        SIZE thumbnailSize{};     // the file list's slot, for its thumbnail; empty for none
        bool keepPicture = false; // read the written file back into `picture`
        TimedSeriesRef series;    // the timed capture it was taken for, told how it ended
        bool written = false;     // the result, once written
        std::u16string reason;    // why it could not be written, in the system's words, if known
        ThumbPicture thumbnail;   // once written, when thumbnailSize was given
        // Once written, with keepPicture: the file as a PNG loaded from it, which is what a
        // view that loads the file itself would show; null when it cannot be read back.
        std::unique_ptr<CDibImage> picture;
    };

    // `window` receives `message` (no parameters) whenever a result waits to be taken.
    SnapshotWriter(HWND window, UINT message);
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;
    ~SnapshotWriter();

    void Write(Snapshot snapshot);
    // Returns once every snapshot handed over so far is written and waits to be taken.
    void Wait();
    // The snapshots written (or failed) since the last call, oldest first.
    std::vector<Snapshot> Take();

    // Tests: runs on the writer's thread before each snapshot is decoded.
    static inline std::function<void(const Snapshot&)> beforeWriteForTests;

private:
    void Run();

    HWND window_;
    UINT message_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;    // a snapshot was queued, or the writer ends
    std::condition_variable settled_; // a snapshot was written
    std::deque<Snapshot> queue_;      // guarded by mutex_
    std::vector<Snapshot> done_;      // guarded by mutex_
    std::u16string writing_;          // guarded by mutex_: the path being written, if any
    bool ending_ = false;             // guarded by mutex_
    std::thread thread_;
};

} // namespace wifi
