/*
 * Defines the single table that describes the library's element types, and the ways to search it
 * by name or by index. The table is constant, and both lookups return pointers into it rather than
 * copies, so one type has one address and code elsewhere can compare types by pointer. Row order
 * has to follow TypeIndex, because the constants in the header reach rows by position.
 */
#include "platform/kravik/KravikTypes.h"

#include <cstring>

namespace kravik {

namespace {
// One-letter names keep each table row on one line; the unnamed namespace confines them to this
// source file.
constexpr ElemKind A = ElemKind::Array, P = ElemKind::Pointer, S = ElemKind::Signed,
                   U = ElemKind::Unsigned, F = ElemKind::Float, B = ElemKind::Bits, R = ElemKind::Record;
}

// Reorders the arguments into the descriptor's field order: name, size in bytes, index, kind,
// number of components, bytes per component. The row for "int" becomes {"int", 4, ti_int, S, 1,
// 4}.
#define K_T(idx, nm, sz, kind, comps, csz) {nm, static_cast<uint32_t>(sz), idx, kind, comps, csz}
// Takes the size from the record itself, while the component count and width are written by hand
// and must be kept in step with the struct. "XYZf" says 3 floats of 4 bytes, and "RGB" says 4
// unsigned bytes. Blob and BlobSlice give 0 and 0, as kind R has no uniform components to count.
#define K_R(idx, nm, T, kind, comps, csz) K_T(idx, nm, sizeof(T), kind, comps, csz)

// "long" and "ulong" keep their 32-bit width so files and records stay the same on every host.
const TypeDescriptor kTypeTable[kTypeCount] = {
    K_T(ti_arr, "arr", sizeof(void*), A, 1, sizeof(void*)),
    K_T(ti_ptr, "ptr", sizeof(void*), P, 1, sizeof(void*)),
    K_T(ti_char, "char", 1, S, 1, 1),
    K_T(ti_short, "short", 2, S, 1, 2),
    K_T(ti_int, "int", 4, S, 1, 4),
    K_T(ti_long, "long", 4, S, 1, 4),
    K_T(ti_uchar, "uchar", 1, U, 1, 1),
    K_T(ti_ushort, "ushort", 2, U, 1, 2),
    K_T(ti_uint, "uint", 4, U, 1, 4),
    K_T(ti_ulong, "ulong", 4, U, 1, 4),
    K_T(ti_int8, "int8", 1, S, 1, 1),
    K_T(ti_int16, "int16", 2, S, 1, 2),
    K_T(ti_int32, "int32", 4, S, 1, 4),
    K_T(ti_int64, "int64", 8, S, 1, 8),
    K_T(ti_uint8, "uint8", 1, U, 1, 1),
    K_T(ti_uint16, "uint16", 2, U, 1, 2),
    K_T(ti_uint32, "uint32", 4, U, 1, 4),
    K_T(ti_uint64, "uint64", 8, U, 1, 8),
    K_T(ti_bits, "bits", 4, B, 1, 4),
    K_T(ti_fix, "fix", 4, S, 1, 4),
    K_T(ti_float, "float", 4, F, 1, 4),
    K_T(ti_double, "double", 8, F, 1, 8),
    K_T(ti_ldouble, "ldouble", sizeof(long double), F, 1, sizeof(long double)),
    K_T(ti_float32, "float32", 4, F, 1, 4),
    K_T(ti_float64, "float64", 8, F, 1, 8),
    K_R(ti_XYi, "XYi", XYi, S, 2, 4),
    K_R(ti_XYZi, "XYZi", XYZi, S, 3, 4),
    K_R(ti_XYZWi, "XYZWi", XYZWi, S, 4, 4),
    K_R(ti_XYf, "XYf", XYf, F, 2, 4),
    K_R(ti_XYZf, "XYZf", XYZf, F, 3, 4),
    K_R(ti_XYZWf, "XYZWf", XYZWf, F, 4, 4),
    K_R(ti_XYZWVf, "XYZWVf", XYZWVf, F, 5, 4),
    K_R(ti_XYd, "XYd", XYd, F, 2, 8),
    K_R(ti_XYZd, "XYZd", XYZd, F, 3, 8),
    K_R(ti_XYZWd, "XYZWd", XYZWd, F, 4, 8),
    K_R(ti_XYZWVd, "XYZWVd", XYZWVd, F, 5, 8),
    K_R(ti_XYx, "XYx", XYx, F, 2, sizeof(long double)),
    K_R(ti_XYZx, "XYZx", XYZx, F, 3, sizeof(long double)),
    K_R(ti_XYZWx, "XYZWx", XYZWx, F, 4, sizeof(long double)),
    K_R(ti_RGB, "RGB", RGB, U, 4, 1),
    K_R(ti_HSI, "HSI", HSI, U, 4, 1),
    K_R(ti_RGBf, "RGBf", RGBf, F, 3, 4),
    K_R(ti_HSIf, "HSIf", HSIf, F, 3, 4),
    K_R(ti_RGBx, "RGBx", RGBx, F, 3, sizeof(long double)),
    K_R(ti_HSIx, "HSIx", HSIx, F, 3, sizeof(long double)),
    K_R(ti_M22f, "M22f", M22f, F, 4, 4),
    K_R(ti_M33f, "M33f", M33f, F, 9, 4),
    K_R(ti_M43f, "M43f", M43f, F, 12, 4),
    K_R(ti_M44f, "M44f", M44f, F, 16, 4),
    K_R(ti_M22d, "M22d", M22d, F, 4, 8),
    K_R(ti_M33d, "M33d", M33d, F, 9, 8),
    K_R(ti_M43d, "M43d", M43d, F, 12, 8),
    K_R(ti_M44d, "M44d", M44d, F, 16, 8),
    K_R(ti_Pose3f, "Pose3f", Pose3f, F, 12, 4),
    K_R(ti_Pose3d, "Pose3d", Pose3d, F, 12, 8),
    K_R(ti_Box1i, "Box1i", Box1i, S, 2, 4),
    K_R(ti_Box2i, "Box2i", Box2i, S, 4, 4),
    K_R(ti_Box3i, "Box3i", Box3i, S, 6, 4),
    K_R(ti_Box1f, "Box1f", Box1f, F, 2, 4),
    K_R(ti_Box2f, "Box2f", Box2f, F, 4, 4),
    K_R(ti_Box3f, "Box3f", Box3f, F, 6, 4),
    K_R(ti_Box1d, "Box1d", Box1d, F, 2, 8),
    K_R(ti_Box2d, "Box2d", Box2d, F, 4, 8),
    K_R(ti_Box3d, "Box3d", Box3d, F, 6, 8),
    K_R(ti_Box1x, "Box1x", Box1x, F, 2, sizeof(long double)),
    K_R(ti_Box2x, "Box2x", Box2x, F, 4, sizeof(long double)),
    K_R(ti_Box3x, "Box3x", Box3x, F, 6, sizeof(long double)),
    K_R(ti_Lin2i, "Lin2i", Lin2i, S, 4, 4),
    K_R(ti_Lin3i, "Lin3i", Lin3i, S, 6, 4),
    K_R(ti_Lin2f, "Lin2f", Lin2f, F, 4, 4),
    K_R(ti_Lin3f, "Lin3f", Lin3f, F, 6, 4),
    K_R(ti_Lin2d, "Lin2d", Lin2d, F, 4, 8),
    K_R(ti_Lin3d, "Lin3d", Lin3d, F, 6, 8),
    K_R(ti_Lin2x, "Lin2x", Lin2x, F, 4, sizeof(long double)),
    K_R(ti_Lin3x, "Lin3x", Lin3x, F, 6, sizeof(long double)),
    K_R(ti_Cir2f, "Cir2f", Cir2f, F, 3, 4),
    K_R(ti_Cir3f, "Cir3f", Cir3f, F, 4, 4),
    K_R(ti_Cir2d, "Cir2d", Cir2d, F, 3, 8),
    K_R(ti_Cir3d, "Cir3d", Cir3d, F, 4, 8),
    K_R(ti_Blob, "Blob", Blob, R, 0, 0),
    K_R(ti_BlobSlice, "BlobSlice", BlobSlice, R, 0, 0),
};

#undef K_T
#undef K_R

// Scans the rows in order for an exact, case-sensitive match; a null or unknown name gives null.
// "int" and "int32" have the same layout but are separate rows, so they yield different pointers.
TypeDesc getTypeDescriptor(const char* name) {
  if (!name) return nullptr;
  // The reference matters: with a copy, the returned address would be that of a dead local. Each
  // row needs a name, since strcmp can't take null.
  for (const auto& d : kTypeTable)
    if (std::strcmp(d.name, name) == 0) return &d;
  return nullptr;
}

int typeCount() { return kTypeCount; }

// Valid indices run from 0 to kTypeCount - 1: 80 gives BlobSlice, while -1 and 81 give null.
TypeDesc typeAt(int i) { return i >= 0 && i < kTypeCount ? &kTypeTable[i] : nullptr; }

}  // namespace kravik
