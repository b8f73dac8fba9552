// The road of a still picture of the main window: the last frame the frame callback copied,
// with the finished live measurements, the guide shapes and the switched-on overlays burnt in,
// saved as a "Still_" picture in the picture folder, as the export picture "10000.bmp" or as a
// recording's first-frame picture; and the still hand-over that runs it for each still. A
// hand-over takes what its still is made of as values (StillScene) and its name, and hands
// them to the still writer, which composes, encodes and writes the still and whose word lists
// it; export and recording pictures are composed and written at once, as their callers need
// them.
//
// Everything here runs on the UI thread.
#pragma once

#include "shell/SnapshotNames.h"
#include "shell/StillWriter.h"

#include "capture/TimedSeries.h"

#include "imaging/DibImage.h"

#include "platform/mfc/AfxWin.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted by the still writer when written stills wait to be listed.
#define WM_APP_STILL_WRITTEN (WM_APP + 16)

// What the still road shares with the live measuring and the strip, one per main window.
struct StillState {
    // 1 while live measuring waits for a frozen frame: the next still is kept, not saved.
    std::atomic<int> freezeRequest{0};
    // The frozen still live measuring measures on; null when none.
    std::unique_ptr<CDibImage> frozen;
    // The magnification text of the last still, for its file name: empty unless a number.
    WCHAR zoomText[24]{};
    // The snapshot name built by the last composition (the last one written, once listed).
    WCHAR lastSnapshotPath[MAX_PATH]{};
};

class StillRoad {
public:
    StillRoad(CWnd& window, StillState& state) : m_window(window), m_state(state) {}
    StillRoad(const StillRoad&) = delete;
    StillRoad& operator=(const StillRoad&) = delete;

    // Composes the last copied frame with the live measurements and overlays into a picture:
    // mode 0 a snapshot in the picture folder, 1 the export picture, 2 a recording's thumbnail
    // beside its AVI file; any other mode composes and saves nothing. `bits` holds the rows
    // g_frameInfo describes (g_frameBuffer itself is read under g_frameLock). While a freeze is
    // requested the frame becomes the frozen still instead and the result is 0. 1 when the
    // picture was written (or, for another mode, composed); 0 when there is no frame or the
    // file could not be written. A picture composed whose file could not be written sets
    // `notWritten` (when given) to why, in the system's words (empty when it gave none); it is
    // left as it was otherwise.
    int Save(BYTE* bits, DWORD byteSize, int mode,
             std::optional<std::u16string>* notWritten = nullptr);
    // The still hand-over `number` (the frame callback's count, `source` the StillAsk bits of
    // the requests it answers): a snapshot of the frame the grabber copied for it (the copy
    // itself, taken from the grabber) with `magnification` in its name, handed to the still
    // writer. The still answers the timed capture's picture this
    // hand-over was made for, if there is one; while live measuring waits for a frozen frame,
    // the frame becomes it and that picture asks for the next frame. A hand-over that asks for
    // nothing and answers no timed picture, found with no freeze waiting, answered a freeze
    // that an earlier frame became: it makes no picture.
    void Hand(WPARAM source, LPARAM number, const CString& magnification);
    // A timed capture's picture (`series` empty for none): the next frame becomes a still, as
    // for the Camera command. The picture asked before it that no frame was handed over for
    // missed its time and is answered so (one frame never serves two of a series' pictures);
    // one whose frame was handed over meanwhile is answered with that frame.
    void RequestTimed(const TimedSeriesRef& series);
    // The series is over: its picture that no frame was handed over for is let go, and its
    // request with it unless the device's button or live measuring's freeze waits for the same
    // frame, so that no picture comes after the series. A picture whose frame was handed over
    // is answered with it, inside the series, which waits for its answer. 1 when a picture was
    // let go, else 0.
    int LetGoTimed(const TimedSeriesRef& series);
    // Lists each written still (and makes the shutter sound while a Camera command asked for
    // it; restarts the graph, unless `shutDown`, after a still of the device's button or during
    // a recording) or reports its failure; a timed capture's still is told to its series, which
    // says a failure for the whole series.
    void TakeWritten(bool shutDown);
    // Waits until every still handed over is written, then takes them as above.
    void Finish(bool shutDown);
    // Looks through the picture folder for the next still's number off the UI thread, so that
    // the first still after the start or a change of the picture folder or format does not
    // hold up the preview.
    void WarmNumbering();
    // The same, and readies the still writer for stills of the capture size into the picture
    // folder, so that the first still costs no more than later ones: called when the graph
    // starts or its size, the picture folder or the format changes.
    void Warm();
    SnapshotNumbering& Numbering() { return m_numbering; }
    // Lists the last snapshot in the thumbnail strip; set when the strip is bound.
    void SetLister(std::function<void()> list) { m_listSnapshot = std::move(list); }
    StillState& State() { return m_state; }

private:
    struct Composed;
    bool Take(BYTE* bits, DWORD byteSize, bool handOver, StillScene& scene, Composed& out);
    void Place(int mode, Composed& out);
    bool Freeze(BYTE* bits, DWORD byteSize);
    bool ReserveSnapshotName(const SYSTEMTIME& now, long long& number, bool& named);
    int Finished(const Composed& still, bool written, int mode, const TimedSeriesRef& series = {});
    // Whether hand-over `handOver` was made for a timed capture's picture (of a series or of
    // none).
    bool TimedPictureDue(unsigned long long handOver) const;
    // The timed capture's picture hand-over `handOver` was made for, taken off the waiting ones.
    TimedSeriesRef TimedPictureFor(unsigned long long handOver);

    CWnd& m_window;
    StillState& m_state;
    SnapshotNumbering m_numbering;         // the picture folder's numbers, kept between stills
    std::unique_ptr<StillWriter> m_writer; // made with the first still
    std::function<void()> m_listSnapshot;
    // The timed capture's pictures waiting for their frames, oldest first, each with the
    // hand-overs counted when it was asked (RequestTimedSnapshot): all but the last have a
    // hand-over on its way to the window.
    struct TimedPicture {
        TimedSeriesRef series;
        unsigned long long asked = 0;
    };
    std::vector<TimedPicture> m_timed;
};
