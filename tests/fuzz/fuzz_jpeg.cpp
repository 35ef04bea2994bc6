// JPEG streams at every scale: a whole bitmap or false with a message and the bitmap
// unchanged; a decoded bitmap encodes and decodes again at its size.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "FuzzSupport.h"
#include "foundation/JpegCodec.h"

using namespace zyl;

namespace {

struct HeaderErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Frames of more than a few million pixels are left out: within the decoder's limits they
// decode (slowly) by design, and the tests hold the limits themselves.
bool FrameSmallEnough(const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  HeaderErrors err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<HeaderErrors*>(c->err)->jump, 1); };
  err.pub.emit_message = [](j_common_ptr, int) {};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return true;  // the decoder refuses it itself
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const bool small = uint64_t(cinfo.image_width) * cinfo.image_height <= (uint64_t(4) << 20);
  jpeg_destroy_decompress(&cinfo);
  return small;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto scale = static_cast<TJpegScale>(data[0] & 3);
  if (!FrameSmallEnough(data + 1, size - 1)) return 0;
  TBitmap b(3, 2, pf8bit);
  b.ScanLine(1)[2] = 99;
  std::string error;
  if (!DecodeJpeg(data + 1, size - 1, b, scale, &error)) {
    FUZZ_CHECK(!error.empty(), "a refusal has a message");
    FUZZ_CHECK(b.Width() == 3 && b.Height() == 2 && b.ScanLine(1)[2] == 99,
               "a refused stream leaves the bitmap as it was");
    return 0;
  }
  FUZZ_CHECK(b.Width() > 0 && b.Height() > 0, "a decoded image has pixels");
  volatile uint8_t sink = 0;
  for (int r = 0; r < b.Height(); ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) sink = sink ^ b.ScanLine(r)[i];
  if (static_cast<size_t>(b.Width()) * b.Height() <= (1u << 20)) {
    std::vector<uint8_t> out;
    FUZZ_CHECK(EncodeJpeg(b, 75, out), "a decoded image encodes");
    TBitmap back;
    FUZZ_CHECK(DecodeJpeg(out.data(), out.size(), back, jsFullSize), "an encoded image decodes");
    FUZZ_CHECK(back.Width() == b.Width() && back.Height() == b.Height(), "decoded again at its size");
  }
  return 0;
}
