// Plain value records shared by the array library and its callers.
// Their component order and widths are the element layout of the matching element types.
#pragma once

#include <cstdint>

namespace kravik {

struct XYi { int32_t x, y; };
struct XYZi { int32_t x, y, z; };
struct XYZWi { int32_t x, y, z, w; };
struct XYf { float x, y; };
struct XYZf { float x, y, z; };
struct XYZWf { float x, y, z, w; };
struct XYZWVf { float x, y, z, w, v; };
struct XYd { double x, y; };
struct XYZd { double x, y, z; };
struct XYZWd { double x, y, z, w; };
struct XYZWVd { double x, y, z, w, v; };
struct XYx { long double x, y; };
struct XYZx { long double x, y, z; };
struct XYZWx { long double x, y, z, w; };

// Colour pixels: byte order blue, green, red, fourth (0 when made from 24-bit pixels).
struct RGB { uint8_t b, g, r, a; };
// Hue, saturation, intensity, fourth byte.
struct HSI { uint8_t h, s, i, a; };
struct RGBf { float r, g, b; };
struct HSIf { float h, s, i; };
struct RGBx { long double r, g, b; };
struct HSIx { long double h, s, i; };

struct M22f { float m[4]; };
struct M33f { float m[9]; };    // row-major, entry [i][j] is m[3i+j]
struct M43f { float m[12]; };   // rows 0..2 rotation, row 3 translation
struct M44f { float m[16]; };
struct M22d { double m[4]; };
struct M33d { double m[9]; };
struct M43d { double m[12]; };
struct M44d { double m[16]; };

// Rigid pose: p' = p·R + t.
struct Pose3f { M33f r; XYZf t; };
struct Pose3d { M33d r; XYZd t; };

struct Box1i { int32_t min, max; };
struct Box2i { XYi min, max; };
struct Box3i { XYZi min, max; };
struct Box1f { float min, max; };
struct Box2f { XYf min, max; };
struct Box3f { XYZf min, max; };
struct Box1d { double min, max; };
struct Box2d { XYd min, max; };
struct Box3d { XYZd min, max; };
struct Box1x { long double min, max; };
struct Box2x { XYx min, max; };
struct Box3x { XYZx min, max; };

// Lines and segments: start p, direction d, end p + d.
struct Lin2i { XYi p, d; };
struct Lin3i { XYZi p, d; };
struct Lin2f { XYf p, d; };
struct Lin3f { XYZf p, d; };
struct Lin2d { XYd p, d; };
struct Lin3d { XYZd p, d; };
struct Lin2x { XYx p, d; };
struct Lin3x { XYZx p, d; };

struct Cir2f { float x, y, r; };
struct Cir3f { float x, y, z, r; };
struct Cir2d { double x, y, r; };
struct Cir3d { double x, y, z, r; };

// Run-length blobs.  A "BlobSlice" element is one column run [start, end) of one row.
// A blob is a ring of strips; a strip starts at a row and holds one run per consecutive
// row.  The strips of a blob set live in the tail of its "Blob" vector, so the vector is
// the whole set: freeing it (or its scope closing) frees the strips too, and a copied
// "Blob" record stays valid while the vector it came from lives.
struct BlobSlice {
  int32_t start;  // first column
  int32_t end;    // column after the last
};

struct BlobStrip {
  BlobStrip* next;   // next strip of the ring (the first one again after the last)
  int32_t row;       // row of runs[0]
  int32_t count;     // number of runs (rows)
  BlobSlice* runs;   // runs[k] is the run of row row + k
};

struct Blob {
  BlobStrip* strips;  // words 0-1: ring of strips in raster order, null for an empty blob
  int32_t id;         // word 2: position in the set it was made in
  int32_t holes;      // word 3: hole count
  Box2i box;          // words 4-7: first row, first column, row end, column end (ends exclusive)
  int32_t area;       // word 8: pixel count
  int32_t flags;      // word 9
};

}  // namespace kravik

static_assert(sizeof(kravik::Blob) == 40, "a Blob element is 40 bytes");
