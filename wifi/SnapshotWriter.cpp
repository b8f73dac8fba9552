#include "wifi/SnapshotWriter.h"

#include "wifi/StreamJpeg.h"

#include "imaging/DibImage.h"

#include "platform/win/core/Files.h"
#include "platform/win/core/Handle.h"
#include "platform/win/window/WinUser.h"

#include <cerrno>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace wifi {

namespace {

// The writer thread's niceness: below the stream's and the window's threads.
constexpr int kBackgroundNice = 10;

} // namespace

bool WritePngSnapshot(const std::vector<BYTE>& jpeg, const std::u16string& path, SIZE thumbnailSize,
                      ThumbPicture* thumbnail) {
    std::vector<BYTE> bgr;
    int width = 0, height = 0;
    JpegFrameDecoder decoder;
    CDibImage image;
    if (!decoder.DecodeWhole(jpeg.data(), jpeg.size(), bgr, width, height) ||
        !image.CreateFromBuffer(bgr.data(), static_cast<DWORD>(width), static_cast<DWORD>(height),
                                24, static_cast<DWORD>(width) * 3, true)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // Written under a temporary name and renamed when whole: a failure leaves no file.
    ms::ReplacingFile file(path);
    if (!file.Stream())
        return false;
    errno = 0;
    if (!image.Encode(file.Stream(), DIBIMAGE_TYPE_PNG) || std::ftell(file.Stream()) <= 0) {
        // The ReplacingFile removes the temporary file.
        ms::SetLastErrorOfFailedEncode(file.Stream());
        return false;
    }
    if (!file.Commit())
        return false;
    if (thumbnail && thumbnailSize.cx > 0 && thumbnailSize.cy > 0)
        ReduceThumbnail(image, thumbnailSize.cx, thumbnailSize.cy, *thumbnail);
    return true;
}

SnapshotWriter::SnapshotWriter(HWND window, UINT message) : window_(window), message_(message) {
    thread_ = std::thread([this] { Run(); });
}

SnapshotWriter::~SnapshotWriter() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    // Snapshots written but never taken stay in their files; only the window's word is missing.
    thread_.join();
}

void SnapshotWriter::Write(Snapshot snapshot) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(snapshot));
    }
    wake_.notify_all();
}

void SnapshotWriter::Wait() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return queue_.empty() && writing_.empty(); });
}

std::vector<SnapshotWriter::Snapshot> SnapshotWriter::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

void SnapshotWriter::Run() {
    pthread_setname_np(pthread_self(), "wifi-snapshots");
    // A snapshot may take a moment longer; the live view's threads may not: on a busy machine
    // the encoder gives way to them.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
    std::unique_lock lock(mutex_);
    for (;;) {
        // What is queued is written even when the writer ends.
        wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        Snapshot snapshot = std::move(queue_.front());
        queue_.pop_front();
        writing_ = snapshot.path;
        lock.unlock();
        if (beforeWriteForTests)
            beforeWriteForTests(snapshot);
        snapshot.written = WritePngSnapshot(snapshot.jpeg, snapshot.path, snapshot.thumbnailSize,
                                            &snapshot.thumbnail);
        if (!snapshot.written) {
            snapshot.reason = ms::LastErrorReason();
            if (snapshot.claimed)
                DeleteFile(snapshot.path.c_str());
        }
        if (snapshot.written && snapshot.keepPicture) {
            auto picture = std::make_unique<CDibImage>(snapshot.path.c_str(), DIBIMAGE_TYPE_PNG);
            if (picture->IsValid() && picture->GetWidth() > 0 && picture->GetHeight() > 0)
                snapshot.picture = std::move(picture);
        }
        std::vector<BYTE>().swap(snapshot.jpeg);
        lock.lock();
        writing_.clear();
        done_.push_back(std::move(snapshot));
        settled_.notify_all();
        // Posted under the lock: the window's Take after it finds this snapshot.
        if (window_)
            PostMessage(window_, message_, 0, 0);
    }
}

} // namespace wifi
