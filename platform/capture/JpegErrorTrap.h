// libjpeg's error handling for a decompressor that must survive bad frames: an error jumps
// back to the caller's setjmp (libjpeg's default would end the process), and corrupt-data
// warnings are counted (num_warnings) to be looked at after the picture; nothing is printed.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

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

} // namespace ms::capture
