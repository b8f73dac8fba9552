// A bound on the scans of one JPEG picture, for every decoder of pictures from outside: stills
// and thumbnails, the frames of a recording, a camera's frames. A progressive picture is decoded
// scan by scan, each one over the whole picture, and the format sets no bound on their number:
// a crafted file of a few megabytes with thousands of tiny scans keeps libjpeg busy for tens of
// seconds while the picture is no larger than any other. Cameras and encoders write one scan
// (baseline) up to about a dozen (libjpeg's own progression writes ten, six in grey), so a
// picture with more than kMaxScans is taken for what it is, damage or an attack, and refused as
// a corrupt one is: the decoder fails with an error of its own, through the error manager's
// error_exit. Header-only over libjpeg, so that the image library's AVI code, which links no
// platform library, shares it.
#pragma once

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace ms::jpeg {

// Far above what any camera or encoder writes, and low enough that the largest picture we
// decode (8192 x 8192) reaches it within a second or so.
constexpr int kMaxScans = 100;

// libjpeg calls the progress monitor before each piece of input it consumes, so a scan is
// looked at before any of its data is decoded.
class ScanLimit {
public:
    // Makes this limit `cinfo`'s progress monitor and gives its error manager (already set) the
    // message the refusal reports. It must outlive the decompressor's use.
    void Attach(jpeg_decompress_struct& cinfo) {
        m_monitor.progress_monitor = &Monitor;
        cinfo.progress = &m_monitor;
        cinfo.err->addon_message_table = kMessages;
        cinfo.err->first_addon_message = kTooManyScans;
        cinfo.err->last_addon_message = kTooManyScans;
    }

private:
    static constexpr int kTooManyScans = 1000; // past libjpeg's own message codes
    static constexpr const char* kMessages[] = {"Progressive JPEG has more than %d scans", nullptr};
    static void Monitor(j_common_ptr common) {
        if (!common->is_decompressor)
            return;
        auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
        if (cinfo->input_scan_number > kMaxScans) {
            common->err->msg_code = kTooManyScans;
            common->err->msg_parm.i[0] = kMaxScans;
            (*common->err->error_exit)(common);
        }
    }
    jpeg_progress_mgr m_monitor{};
};

} // namespace ms::jpeg
