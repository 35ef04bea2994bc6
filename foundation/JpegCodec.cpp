/*
 * Converts JPEG streams in memory to TBitmap and back through libjpeg. Both directions install the
 * same error manager, whose fatal handler stores a message and jumps back to the setjmp in the
 * running function, which destroys the libjpeg object and returns false. Decoding reads the
 * header, chooses gray, BGR or CMYK output, checks the frame against size limits, then fills a
 * private bitmap row by row and hands it over only when complete. Encoding passes rows straight to
 * the library where it understands their layout and otherwise converts them pixel by pixel first.
 */
#include "foundation/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>

#include <jpeglib.h>

namespace zyl {

namespace {

struct ErrorMgr {
  // Must stay the first member: the handlers receive a pointer to it through cinfo->err and cast
  // that to ErrorMgr.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

void OnError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  // libjpeg requires error_exit not to return, so control goes back to the setjmp of the function
  // that owns cinfo.
  std::longjmp(e->jump, 1);
}

// Warnings (a cut-short stream, corrupt data) make the image incomplete: remember them.
void OnMessage(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
  // Negative levels are warnings, others are trace output and are dropped. Only the first warning
  // is formatted, so its text survives later ones.
  if (level < 0 && e->warnings++ == 0) (*cinfo->err->format_message)(cinfo, e->message);
}

void InitErrors(ErrorMgr& e) {
  // Fills in all the default handlers, so it has to run before the two overrides below.
  jpeg_std_error(&e.pub);
  e.pub.error_exit = OnError;
  e.pub.emit_message = OnMessage;
  e.message[0] = 0;
  e.warnings = 0;
}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// One pixel of any supported format as blue, green, red.
void PixelBGR(const TBitmap& b, const uint8_t* line, int c, uint8_t* out) {
  auto fromPalette = [&](unsigned index) {
    const TPalette* p = b.Palette();
    if (p && index < p->entries.size()) {
      out[0] = p->entries[index].peBlue;
      out[1] = p->entries[index].peGreen;
      out[2] = p->entries[index].peRed;
    } else {
      // With no palette, or an index beyond its end, the index becomes a gray spread over 0 to
      // 255: 1-bit 1 gives 255, 4-bit 15 gives 15 * 17 = 255, and 8-bit stays as it is.
      unsigned v = b.PixelFormat() == pf1bit ? index * 255 : b.PixelFormat() == pf4bit ? index * 17 : index;
      out[0] = out[1] = out[2] = static_cast<uint8_t>(v);
    }
  };
  switch (b.PixelFormat()) {
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
    case pf1bit: fromPalette((line[c >> 3] >> (7 - (c & 7))) & 1); break;
    case pf4bit: fromPalette((line[c >> 1] >> (c & 1 ? 0 : 4)) & 15); break;
    case pf8bit: fromPalette(line[c]); break;
    case pf15bit: {
      unsigned v = line[2 * c] | (line[2 * c + 1] << 8);
      // Scales 5 bits to the full byte range, rounding down: 31 gives 255 and 16 gives 4080 / 31 =
      // 131.
      out[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
      out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
      out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
      break;
    }
    case pf16bit: {
      unsigned v = line[2 * c] | (line[2 * c + 1] << 8);
      out[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
      out[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
      out[2] = static_cast<uint8_t>(((v >> 11) & 31) * 255 / 31);
      break;
    }
    case pf24bit: std::memcpy(out, line + 3 * c, 3); break;
    default: std::memcpy(out, line + 4 * c, 3); break;
  }
}

// What libjpeg may allocate for one image: its whole-image coefficient buffers (progressive
// and multi-scan files) for the largest bitmap at full size.  More is refused, not swapped.
constexpr long kJpegMemoryLimit = 2L << 30;

// A Huffman-coded image spends at least one bit on every block of a component it holds, so a
// frame with more blocks than that cannot be complete: refuse it before libjpeg sizes its
// buffers to the frame.  Arithmetic coding has no such floor.
bool FrameFitsData(const jpeg_decompress_struct& cinfo, size_t size) {
  if (cinfo.arith_code || cinfo.num_components <= 0) return true;
  uint64_t fewest = UINT64_MAX;
  for (int c = 0; c < cinfo.num_components; ++c) {
    // The component with the fewest blocks gives a bound that holds whichever components the data
    // carries. At one bit per block, a gray 8000 x 8000 frame has 1000 x 1000 blocks and needs at
    // least 125000 bytes.
    const jpeg_component_info& ci = cinfo.comp_info[c];
    fewest = std::min<uint64_t>(fewest, uint64_t(ci.width_in_blocks) * ci.height_in_blocks);
  }
  return fewest / 8 <= size;
}

// CMYK samples as blue, green, red; Adobe files store them inverted.
void CmykToBgr(const uint8_t* in, uint8_t* out, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    // After this step 255 means no ink in either convention, so the products below serve both.
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Yellow ink absorbs blue, magenta green and cyan red, and black dims all three. Adding 127
    // rounds to nearest: y = 200, k = 128 gives 25727 / 255 = 100.
    out[0] = static_cast<uint8_t>((y * k + 127) / 255);
    out[1] = static_cast<uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, TBitmap& bitmap, TJpegScale scale, std::string* error) {
  if (!data || size < 4) {
    SetError(error, "Not a JPEG image");
    return false;
  }
  // Held on the heap: only the pointers live in this frame across the longjmp.
  auto holder = std::make_unique<TBitmap>();
  TBitmap& b = *holder;
  auto cmykRow = std::make_unique<std::vector<uint8_t>>();
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  InitErrors(err);
  cinfo.err = &err.pub;
  // Reached a second time, with a nonzero value, when OnError jumps.
  if (setjmp(err.jump)) {
    SetError(error, err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The memory manager exists only once jpeg_create_decompress has run.
  cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  // Each step of the scale halves both sides: a value of 2 gives 1/4. Values past jsEighth are
  // clamped to it.
  cinfo.scale_denom = 1u << static_cast<unsigned>(scale > jsEighth ? jsEighth : scale);
  const bool gray = cinfo.num_components == 1;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but neither into BGR, so those files are decoded as CMYK and
  // converted here row by row.
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // The frame is checked before libjpeg allocates anything for it.
  jpeg_calc_output_dimensions(&cinfo);
  const TPixelFormat pf = gray ? pf8bit : pf24bit;
  // The first two tests keep the casts to int from going negative.
  if (cinfo.output_width > 0x7FFFFFFFu || cinfo.output_height > 0x7FFFFFFFu ||
      !BitmapSizeFits(pf, static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height))) {
    SetError(error, "Bitmap too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!FrameFitsData(cinfo, size)) {
    SetError(error, "Premature end of JPEG file");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // Exceptions are caught here because cinfo has no destructor and must be released by hand.
  try {
    b.SetPixelFormat(pf);
    b.SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (cmyk) cmykRow->resize(size_t(cinfo.output_width) * 4);
  } catch (const EBitmapError& e) {
    SetError(error, e.what());
    jpeg_destroy_decompress(&cinfo);
    return false;
  } catch (const std::bad_alloc&) {
    SetError(error, "Out of memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (gray) b.SetPalette(CreateGrayPalette());
  const bool inverted = cinfo.saw_Adobe_marker;
  // A warning already makes the image incomplete: stop rather than decode the rest.
  while (cinfo.output_scanline < cinfo.output_height && !err.warnings) {
    uint8_t* line = b.ScanLine(static_cast<int>(cinfo.output_scanline));
    JSAMPROW row = cmyk ? cmykRow->data() : line;
    if (jpeg_read_scanlines(&cinfo, &row, 1) == 1 && cmyk)
      CmykToBgr(cmykRow->data(), line, cinfo.output_width, inverted);
  }
  // Finishing before all rows are read is a fatal error in libjpeg, so it is skipped after a
  // warning. It can itself meet a warning while reading to the end of the stream, hence the second
  // test below.
  if (!err.warnings) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (err.warnings) {
    SetError(error, err.message);
    return false;
  }
  bitmap.TBitmap::Assign(b);
  return true;
}

bool EncodeJpeg(const TBitmap& bitmap, int quality, std::vector<uint8_t>& out, std::string* error) {
  if (bitmap.Empty()) {
    SetError(error, "Empty bitmap");
    return false;
  }
  const TPixelFormat pf = bitmap.PixelFormat();
  if (pf == pfDevice || pf == pfCustom) {
    SetError(error, "Unsupported pixel format");
    return false;
  }
  const int q = quality < 0 ? 0 : quality > 100 ? 100 : quality;
  const bool gray = pf == pf8bit;
  const bool grayPalette = !bitmap.Palette() || IsGrayPalette(bitmap.Palette());
  const int w = bitmap.Width();
  // Wide enough for three bytes per pixel; a gray row uses only the first w bytes.
  std::vector<uint8_t> rowBuf(static_cast<size_t>(w) * 3);

  struct Dest {
    unsigned char* mem = nullptr;
    unsigned long size = 0;
  };
  auto dest = std::make_unique<Dest>();  // written by the library only, read after a longjmp
  jpeg_compress_struct cinfo;
  ErrorMgr err;
  InitErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    SetError(error, err.message);
    jpeg_destroy_compress(&cinfo);
    std::free(dest->mem);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &dest->mem, &dest->size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  if (gray) {
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
  } else if (pf == pf32bit) {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
  } else {
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
  }
  // The defaults depend on in_color_space, so it is set first, and the quality after them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, q, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* line = bitmap.ScanLine(static_cast<int>(cinfo.next_scanline));
    JSAMPROW row;
    // These layouts match what the library was told to expect, so the scan line is passed without
    // a copy. The cast is needed only because the API takes a non-const pointer.
    if ((gray && grayPalette) || pf == pf24bit || pf == pf32bit) {
      row = const_cast<JSAMPROW>(line);
    } else {
      for (int c = 0; c < w; ++c) {
        uint8_t bgr[3];
        PixelBGR(bitmap, line, c, bgr);
        // The weights sum to 256, so white stays 255 and pure red gives (255 * 77 + 128) >> 8 =
        // 77.
        if (gray)  // a coloured palette: its luminance
          rowBuf[c] = static_cast<uint8_t>((bgr[0] * 29 + bgr[1] * 150 + bgr[2] * 77 + 128) >> 8);
        else
          std::memcpy(&rowBuf[3 * static_cast<size_t>(c)], bgr, 3);
      }
      row = rowBuf.data();
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The buffer address and length are final only after jpeg_finish_compress has flushed the
  // stream.
  out.assign(dest->mem, dest->mem + dest->size);
  jpeg_destroy_compress(&cinfo);
  std::free(dest->mem);
  return true;
}

}  // namespace zyl
