// The library's element types as constants, in the order of its type table.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// One more than the last enumerator, ti_BlobSlice, which is 80. A new type needs this count, an
// enumerator and a table row changed together: a surplus row fails to compile, but a forgotten one
// leaves a zeroed entry with a null name.
constexpr int kTypeCount = 81;
// Declared extern so that every source file shares one table; a const array would otherwise be
// private to each file, and descriptor addresses would no longer be unique.
extern const TypeDescriptor kTypeTable[kTypeCount];

// The values are row numbers in kTypeTable, counted from 0, so ti_arr is 0 and ti_XYi is 25.
// Inserting a type in the middle shifts the ones after it, and the rows must move the same way.
enum TypeIndex : int {
  ti_arr, ti_ptr, ti_char, ti_short, ti_int, ti_long, ti_uchar, ti_ushort, ti_uint, ti_ulong,
  ti_int8, ti_int16, ti_int32, ti_int64, ti_uint8, ti_uint16, ti_uint32, ti_uint64, ti_bits, ti_fix,
  ti_float, ti_double, ti_ldouble, ti_float32, ti_float64, ti_XYi, ti_XYZi, ti_XYZWi, ti_XYf, ti_XYZf,
  ti_XYZWf, ti_XYZWVf, ti_XYd, ti_XYZd, ti_XYZWd, ti_XYZWVd, ti_XYx, ti_XYZx, ti_XYZWx, ti_RGB,
  ti_HSI, ti_RGBf, ti_HSIf, ti_RGBx, ti_HSIx, ti_M22f, ti_M33f, ti_M43f, ti_M44f, ti_M22d,
  ti_M33d, ti_M43d, ti_M44d, ti_Pose3f, ti_Pose3d, ti_Box1i, ti_Box2i, ti_Box3i, ti_Box1f, ti_Box2f,
  ti_Box3f, ti_Box1d, ti_Box2d, ti_Box3d, ti_Box1x, ti_Box2x, ti_Box3x, ti_Lin2i, ti_Lin3i, ti_Lin2f,
  ti_Lin3f, ti_Lin2d, ti_Lin3d, ti_Lin2x, ti_Lin3x, ti_Cir2f, ti_Cir3f, ti_Cir2d, ti_Cir3d, ti_Blob,
  ti_BlobSlice
};

namespace t {
// These constants are addresses of table rows, fixed without running any code, so they can be used
// during static initialization. Types are tested by comparing pointers, as in arrType(a) ==
// t::arr.
inline constexpr TypeDesc arr = &kTypeTable[ti_arr];
inline constexpr TypeDesc ptr = &kTypeTable[ti_ptr];
// Capitalized where the plain type name is a C++ keyword.
inline constexpr TypeDesc Char = &kTypeTable[ti_char];
inline constexpr TypeDesc Short = &kTypeTable[ti_short];
inline constexpr TypeDesc Int = &kTypeTable[ti_int];
inline constexpr TypeDesc UInt = &kTypeTable[ti_uint];
inline constexpr TypeDesc int8 = &kTypeTable[ti_int8];
inline constexpr TypeDesc int16 = &kTypeTable[ti_int16];
// Not equal to t::Int although both are 4-byte signed: a check against one rejects an array made
// with the other.
inline constexpr TypeDesc int32 = &kTypeTable[ti_int32];
inline constexpr TypeDesc uint8 = &kTypeTable[ti_uint8];
inline constexpr TypeDesc uint16 = &kTypeTable[ti_uint16];
inline constexpr TypeDesc uint32 = &kTypeTable[ti_uint32];
inline constexpr TypeDesc bits = &kTypeTable[ti_bits];
inline constexpr TypeDesc Float = &kTypeTable[ti_float];
inline constexpr TypeDesc Double = &kTypeTable[ti_double];
inline constexpr TypeDesc XYi = &kTypeTable[ti_XYi];
inline constexpr TypeDesc XYZi = &kTypeTable[ti_XYZi];
inline constexpr TypeDesc XYf = &kTypeTable[ti_XYf];
inline constexpr TypeDesc XYZf = &kTypeTable[ti_XYZf];
inline constexpr TypeDesc XYZWf = &kTypeTable[ti_XYZWf];
inline constexpr TypeDesc XYZWVf = &kTypeTable[ti_XYZWVf];
inline constexpr TypeDesc XYd = &kTypeTable[ti_XYd];
inline constexpr TypeDesc XYZd = &kTypeTable[ti_XYZd];
inline constexpr TypeDesc RGB = &kTypeTable[ti_RGB];
inline constexpr TypeDesc HSI = &kTypeTable[ti_HSI];
inline constexpr TypeDesc M33f = &kTypeTable[ti_M33f];
inline constexpr TypeDesc M43f = &kTypeTable[ti_M43f];
inline constexpr TypeDesc M44f = &kTypeTable[ti_M44f];
inline constexpr TypeDesc Pose3f = &kTypeTable[ti_Pose3f];
inline constexpr TypeDesc Box1i = &kTypeTable[ti_Box1i];
inline constexpr TypeDesc Box2i = &kTypeTable[ti_Box2i];
inline constexpr TypeDesc Box1f = &kTypeTable[ti_Box1f];
inline constexpr TypeDesc Box2f = &kTypeTable[ti_Box2f];
inline constexpr TypeDesc Lin2f = &kTypeTable[ti_Lin2f];
inline constexpr TypeDesc Lin3f = &kTypeTable[ti_Lin3f];
inline constexpr TypeDesc Cir2f = &kTypeTable[ti_Cir2f];
inline constexpr TypeDesc Cir3f = &kTypeTable[ti_Cir3f];
inline constexpr TypeDesc Blob = &kTypeTable[ti_Blob];
// Types without a constant here, such as ti_int64 or ti_Box3f, are still reachable through their
// index in the table.
inline constexpr TypeDesc BlobSlice = &kTypeTable[ti_BlobSlice];
}  // namespace t

}  // namespace kravik
