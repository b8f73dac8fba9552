// libjpeg's error handling for a decompressor that must survive bad frames: an error jumps
// back to the caller's setjmp (libjpeg's default would end the process), and corrupt-data
// warnings are counted (num_warnings) to be looked at after the picture; nothing is printed.
// JpegDecompressor is such a decompressor, kept for a whole stream so that its tables and
// buffers are allocated once; a frame of more scans than any camera writes fails in it
// (JpegScanLimit.h).
#pragma once

#include "platform/capture/JpegScanLimit.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace ms::capture {

struct JpegErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;

    // Makes this trap `cinfo`'s error manager; the trap must outlive the decompressor.
    void Attach(jpeg_decompress_struct& cinfo) {
        cinfo.err = jpeg_std_error(&mgr);
        mgr.error_exit = OnError;
        mgr.emit_message = OnMessage;
    }

private:
    static void OnError(j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegErrorTrap*>(c->err)->jump, 1);
    }
    static void OnMessage(j_common_ptr c, int level) {
        if (level < 0)
            ++c->err->num_warnings;
    }
};

// A decompressor with its trap and its row pointers; it does not move (libjpeg holds the trap's
// address), so it lives behind a pointer.
struct JpegDecompressor {
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap err{};
    ms::jpeg::ScanLimit scans{};
    std::vector<JSAMPROW> rows;
    bool created = false;

    JpegDecompressor() {
        err.Attach(cinfo);
        if (setjmp(err.jump) == 0) {
            jpeg_create_decompress(&cinfo);
            scans.Attach(cinfo); // kept from frame to frame, as the error manager is
            created = true;
        }
    }
    ~JpegDecompressor() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;
};

} // namespace ms::capture
