// libjpeg's error glue. libjpeg reports a fatal error through error_exit, which must not
// return: here it jumps back to the setjmp of the coding function, with only libjpeg's C
// frames in between (so the code after setjmp may hold only trivially destructible
// locals). Warnings are not printed: damaged data decodes as far as it can. Header only;
// whoever includes it links libjpeg.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

struct JpegErrorJump {
  jpeg_error_mgr manager;  // first, so that libjpeg's err pointer is this object's address
  std::jmp_buf jump;
  // When set, the fatal error's text is formatted here first (JMSG_LENGTH_MAX bytes).
  char* message = nullptr;
};

// Makes `error` the error manager of `info`; call it before jpeg_create_compress or
// jpeg_create_decompress, and setjmp(error.jump) before the first libjpeg call that can fail.
inline void UseJpegErrorJump(j_common_ptr info, JpegErrorJump& error) {
  info->err = jpeg_std_error(&error.manager);
  error.manager.error_exit = [](j_common_ptr failed) {
    auto* self = reinterpret_cast<JpegErrorJump*>(failed->err);
    if (self->message) (*failed->err->format_message)(failed, self->message);
    std::longjmp(self->jump, 1);
  };
  error.manager.output_message = [](j_common_ptr) {};
}
