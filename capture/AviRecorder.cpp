#include "capture/AviRecorder.h"

#include "capture/RecorderSettingDlg.h"

#include "imaging/AviWriter.h"
#include "imaging/PictureFit.h"

#include "platform/capture/Backend.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/WinUser.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

std::atomic<int> g_recording{0};
std::atomic<int> g_recordFrameCount{0};
WCHAR g_aviPath[MAX_PATH];

namespace {

Q_LOGGING_CATEGORY(lcRecord, "ms.capture.record")

// A jump of the sample times larger than this (or backwards) is a clock that started again
// (the capture was stopped and run again: a change of size, a still), not a camera that
// stalled: the time that passed meanwhile by the wall clock is filled instead, when it is
// not larger than this either; otherwise the frame takes the next slot.
constexpr double kLargestGapSeconds = 60.0;
// Sample times a hair before their slot still take it (times sum in floating point).
constexpr double kSlotTolerance = 1e-3;
constexpr int kJpegQuality = 85;

// What the streaming thread and the user-interface thread share, under g_aviLock.
struct Recording {
    std::unique_ptr<ms::avi::AviWriter> writer; // null when no writer exists
    std::string path;
    bool paced = false; // the first frame set the clock
    double firstTime = 0, lastTime = 0;
    ULONGLONG lastTick = 0;       // the wall clock (GetTickCount64) when lastTime's frame came
    double frameLimit = HUGE_VAL; // the most frames the video takes
    std::string error;            // why the last open or the writer failed
    std::vector<BYTE> fitted;     // a frame of another size fitted into the video's size
};

std::mutex g_aviLock;
Recording g_avi;
// Set on the user-interface thread while no writer exists; read under g_aviLock.
HWND g_failureWindow = nullptr;
UINT g_failureMessage = 0;

} // namespace

int OpenAviWriter(int limitSeconds) {
    const std::string path = ms::ToUtf8(g_aviPath);
    ms::avi::AviWriter::Format format;
    format.width = kAviWidth;
    format.height = kAviHeight;
    format.framesPerSecond = static_cast<int>(kAviFramesPerSecond);
    format.codec =
        g_recordCompress ? ms::avi::AviWriter::Codec::Mjpeg : ms::avi::AviWriter::Codec::Dib24;
    format.jpegQuality = kJpegQuality;
    // Created outside the lock: no frame can need it yet.
    auto writer = std::make_unique<ms::avi::AviWriter>();
    std::string error;
    if (path.empty() || !writer->Open(path, format)) {
        error = path.empty() ? std::string("no file name") : writer->Error();
        qCWarning(lcRecord) << "record: cannot create" << path.c_str() << error.c_str();
        writer.reset();
    }
    std::lock_guard lock(g_aviLock);
    g_avi.writer = std::move(writer);
    g_avi.path = path;
    g_avi.paced = false;
    g_avi.frameLimit = limitSeconds > 0 ? limitSeconds * kAviFramesPerSecond : HUGE_VAL;
    g_avi.error = error;
    return g_avi.writer ? 1 : 0;
}

int WriteAviFrame(long length, const BYTE* rows, int width, int height, double sampleTime) {
    if (!rows || width <= 0 || height <= 0)
        return 0;
    const long stride = ms::capture::Rgb24Stride(width);
    if (static_cast<long long>(length) < static_cast<long long>(stride) * height)
        return 0;
    const ULONGLONG tick = GetTickCount64();
    std::lock_guard lock(g_aviLock);
    ms::avi::AviWriter* writer = g_avi.writer.get();
    if (!writer || !writer->IsOpen())
        return 0;
    const long written = writer->Frames();
    // A video at its length limit takes no more frames, however late the recording is stopped.
    const double limit = g_avi.frameLimit;
    if (written >= limit)
        return 0;
    if (!g_avi.paced) {
        g_avi.paced = true;
        g_avi.firstTime = sampleTime;
    } else if (sampleTime < g_avi.lastTime || sampleTime - g_avi.lastTime > kLargestGapSeconds) {
        // The capture ran again: its time meanwhile belongs to the recording as a camera's
        // stall does, so the video stays as long as the recording ran. The frame takes the
        // next slot at least.
        const double nextSlot = written / kAviFramesPerSecond;
        const double gap = (tick >= g_avi.lastTick ? tick - g_avi.lastTick : 0) / 1000.0;
        const double at = gap <= kLargestGapSeconds ? g_avi.lastTime - g_avi.firstTime + gap : 0;
        g_avi.firstTime = sampleTime - std::max(at, nextSlot);
    }
    g_avi.lastTime = sampleTime;
    g_avi.lastTick = tick;
    // Slots 0 .. due-1 have begun by this frame's time.
    const double due =
        std::floor((sampleTime - g_avi.firstTime) * kAviFramesPerSecond + kSlotTolerance) + 1;
    if (due <= static_cast<double>(written))
        return 0; // before its slot
    // The missed slots before this frame's own (slot due-1) repeat the last frame, up to the
    // limit; the frame itself goes in when its slot is within it.
    int frames = 0;
    for (double slot = static_cast<double>(written);
         slot < std::min(due - 1, limit) && writer->RepeatFrame(); ++slot)
        ++frames;
    if (due <= limit && !writer->Failed()) {
        // A frame of another size (the operator changed the capture size during the
        // recording) goes in fitted into the video's size.
        const bool own = width == kAviWidth && height == kAviHeight;
        if (!own)
            ms::imaging::FitPicture(rows, width, height, kAviWidth, kAviHeight, g_avi.fitted);
        if (own ? writer->WriteFrame(rows, length, stride)
                : writer->WriteFrame(g_avi.fitted.data(), static_cast<long>(g_avi.fitted.size()),
                                     ms::capture::Rgb24Stride(kAviWidth)))
            ++frames;
    }
    if (writer->Failed()) {
        // Finish the file now with what was written whole; the owner of the recording learns
        // why from GetAviWriterError and stops it.
        writer->Close();
        g_avi.error = writer->Error();
        qCWarning(lcRecord) << "record: writing" << g_avi.path.c_str()
                            << "failed:" << g_avi.error.c_str();
        // Once: the writer, now closed, takes no further frame.
        if (g_failureWindow)
            PostMessage(g_failureWindow, g_failureMessage, 0, 0);
    }
    return frames;
}

int CloseAviWriter(WCHAR* thumbnail, double* seconds) {
    std::unique_ptr<ms::avi::AviWriter> writer;
    std::string path;
    std::vector<BYTE> fitted; // freed outside the lock
    {
        std::lock_guard lock(g_aviLock);
        writer = std::move(g_avi.writer);
        path = g_avi.path;
        fitted.swap(g_avi.fitted);
    }
    if (thumbnail)
        swprintf(thumbnail, MAX_PATH, u"%s%s", g_aviPath, u".bmp");
    if (!writer)
        return 0;
    // Finishing the file (its index) happens outside the lock: the streaming thread already
    // finds no writer.
    if (writer->IsOpen() && !writer->Close()) {
        std::lock_guard lock(g_aviLock);
        g_avi.error = writer->Error();
        qCWarning(lcRecord) << "record: closing" << path.c_str()
                            << "failed:" << g_avi.error.c_str();
    }
    if (writer->Frames() == 0) {
        // Nothing to play (a write that failed at once, or a recording stopped before its
        // first frame came): neither the file nor its picture stays to be listed.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(path + ".bmp", ec);
        return 0;
    }
    if (seconds)
        *seconds = writer->Frames() / kAviFramesPerSecond;
    return 1;
}

int IsAviWriterOpen() {
    std::lock_guard lock(g_aviLock);
    return g_avi.writer ? 1 : 0;
}

int GetAviWriterError(WCHAR* reason, int count) {
    std::lock_guard lock(g_aviLock);
    if (g_avi.error.empty())
        return 0;
    if (reason && count > 0)
        ms::CopyBounded(reason, static_cast<size_t>(count), ms::FromUtf8(g_avi.error));
    return 1;
}

void SetAviFailureNotice(HWND window, UINT message) {
    std::lock_guard lock(g_aviLock);
    g_failureWindow = window;
    g_failureMessage = message;
}
