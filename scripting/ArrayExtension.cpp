/*
 * Lets arrays cross between the array library and Python as objects of an embedded module.
 * LoadArrayExtension binds two entry points and imports the module; until they are bound,
 * PyArrFromArr and PyArrAsArr raise a script error. Going out, an array is copied into
 * GlobalArrState and the Python object frees that copy. Coming in, an Arr lends its own array,
 * while another buffer object is read into a new one. BufferOf exposes an array's memory in place,
 * and two helpers translate between element types and buffer format letters.
 */
#include "scripting/ArrayExtension.h"

#include <pybind11/embed.h>

#include <atomic>
#include <cstring>

#include "foundation/ArrBinding.h"
#include "scripting/PyHostInternal.h"
#include "scripting/ScriptPyConvert.h"

#define ZYL_CAT3_(a, b, c) a##b##c
// The extra level expands the arguments before they are pasted; pasting at once would glue the
// words PY_MAJOR_VERSION instead of their numbers. Python 3.11 gives pyKravik311. ZYL_STR needs
// its second level for the same reason.
#define ZYL_CAT3(a, b, c) ZYL_CAT3_(a, b, c)
#define ZYL_ARR_MODULE ZYL_CAT3(pyKravik, PY_MAJOR_VERSION, PY_MINOR_VERSION)
#define ZYL_STR_(a) #a
#define ZYL_STR(a) ZYL_STR_(a)

namespace zyl {
namespace {

// An array owned by a Python object: kept in the global state, freed with the object.
class TPyArr {
 public:
  explicit TPyArr(void* a) : arr_(a) {}
  ~TPyArr() {
    if (arr_) _delArr(GlobalArrState, arr_);
  }
  // A copy would hold the same pointer, and both destructors would then delete one array.
  TPyArr(const TPyArr&) = delete;
  TPyArr& operator=(const TPyArr&) = delete;
  void* arr() const { return arr_; }

 private:
  void* arr_;
};

using FromArrFn = py::object (*)(void*);
using AsArrFn = void* (*)(py::handle);

// Both stay null until LoadArrayExtension binds them. They are atomic because loading, unloading
// and calls may come from different threads.
std::atomic<FromArrFn> gFromArr{nullptr};
std::atomic<AsArrFn> gAsArr{nullptr};

// A copy of the array, kept in the global state.
void* KeptCopy(void* a) {
  // keep() carries the finished copy past this scope; a failed clone or data copy throws before
  // reaching it.
  ArrScope scope(GlobalArrState);
  void* b = _cloneArr(GlobalArrState, a);
  if (!b || !_copyArrData(GlobalArrState, a, b)) throw EArrError(_errStr(GlobalArrState) ? _errStr(GlobalArrState) : "array copy failed");
  return scope.keep(b);
}

// The letter goes by kind and byte size, so a signed element of 4 bytes gives 'i' and a float of 8
// gives 'd'. Zero means there is no matching letter, and BufferOf refuses such a type.
char FormatChar(ElemKind kind, int size) {
  switch (kind) {
    case ElemKind::Signed: return size == 1 ? 'b' : size == 2 ? 'h' : size == 4 ? 'i' : size == 8 ? 'q' : 0;
    case ElemKind::Unsigned: return size == 1 ? 'B' : size == 2 ? 'H' : size == 4 ? 'I' : size == 8 ? 'Q' : 0;
    case ElemKind::Float: return size == 4 ? 'f' : size == 8 ? 'd' : 0;
    default: return 0;
  }
}

TypeDesc TypeOfFormat(const std::string& f, ssize_t itemSize) {
  // Only the last character decides, so a prefixed format such as "<d" is read as 'd'.
  char c = f.empty() ? 0 : f.back();
  switch (c) {
    case 'b': return ElementTypeTable[ti_int8];
    case 'B': return ElementTypeTable[ti_uint8];
    case 'h': return ElementTypeTable[ti_int16];
    case 'H': return ElementTypeTable[ti_uint16];
    case 'i': return ElementTypeTable[ti_int32];
    case 'I': return ElementTypeTable[ti_uint32];
    // The width of 'l' differs between platforms (4 bytes on 64-bit Windows, 8 on 64-bit Linux),
    // so the item size picks the type.
    case 'l': case 'q': return itemSize == 8 ? ElementTypeTable[ti_int64] : ElementTypeTable[ti_int32];
    case 'L': case 'Q': return itemSize == 8 ? ElementTypeTable[ti_uint64] : ElementTypeTable[ti_uint32];
    case 'f': return ElementTypeTable[ti_float];
    case 'd': return ElementTypeTable[ti_double];
    default: return nullptr;
  }
}

// Describes the array's memory without copying it, so writes through the buffer change the array
// itself. An element of several components adds a last dimension: a vector of 10 elements with two
// 4-byte floats each gets shape (10, 2) and strides (8, 4).
py::buffer_info BufferOf(TPyArr& p) {
  void* a = p.arr();
  TypeDesc t = arrType(a);
  char fc = FormatChar(t->kind, t->componentSize);
  if (!fc || t->components == 0) throw py::buffer_error(std::string("Array type ") + t->name + " has no buffer form");
  std::string format(1, fc);
  ssize_t es = static_cast<ssize_t>(t->size), cs = t->componentSize;
  std::vector<ssize_t> shape, strides;
  void* data = nullptr;
  if (isMatr(a)) {
    shape = {arrRows(a), arrCols(a)};
    // Rows are matrStep bytes apart, which need not equal the columns times the element size.
    strides = {static_cast<ssize_t>(matrStep(a)), es};
    data = arrRows(a) > 0 ? matrRow<char>(a, 0) : nullptr;
  } else {
    shape = {vecLen(a)};
    strides = {es};
    data = a;
  }
  if (t->components > 1) {
    shape.push_back(t->components);
    strides.push_back(cs);
  }
  // A matrix without rows has no first row to point at, so the array's own address keeps the
  // pointer non-null.
  if (!data) data = a;
  return py::buffer_info(data, cs, format, static_cast<ssize_t>(shape.size()), shape, strides, false);
}

// A new array of the buffer's numbers (1 or 2 dimensions, a trailing third dimension
// becomes nothing more than columns of a flat matrix is refused).
void* ArrFromBuffer(py::buffer b) {
  py::buffer_info info = b.request();
  TypeDesc t = TypeOfFormat(info.format, info.itemsize);
  // The size check also refuses repeated formats: "3f" ends in 'f' but has items of 12 bytes, not
  // 4.
  if (!t || static_cast<ssize_t>(t->size) != info.itemsize) throw py::type_error("unsupported buffer element format " + info.format);
  if (info.ndim == 1) {
    void* v = NewVecAlign(GlobalArrState, t, static_cast<int>(info.shape[0]));
    if (!v) throw EArrError("array allocation failed");
    // Elements are copied one by one because the source may have gaps: every second double of an
    // array has a stride of 16 bytes, while the new vector is packed at 8.
    for (ssize_t i = 0; i < info.shape[0]; ++i)
      std::memcpy(static_cast<char*>(v) + i * info.itemsize, static_cast<char*>(info.ptr) + i * info.strides[0],
                  static_cast<size_t>(info.itemsize));
    return v;
  }
  if (info.ndim == 2) {
    void* m = NewMatrAlign(GlobalArrState, t, static_cast<int>(info.shape[0]), static_cast<int>(info.shape[1]));
    if (!m) throw EArrError("array allocation failed");
    for (ssize_t r = 0; r < info.shape[0]; ++r)
      for (ssize_t c = 0; c < info.shape[1]; ++c)
        std::memcpy(matrRow<char>(m, static_cast<int>(r)) + c * info.itemsize,
                    static_cast<char*>(info.ptr) + r * info.strides[0] + c * info.strides[1],
                    static_cast<size_t>(info.itemsize));
    return m;
  }
  throw py::type_error("only 1- and 2-dimensional buffers convert to arrays");
}

py::object FromArrImpl(void* a) {
  if (!isArr(a)) throw py::value_error("not a valid array");
  void* copy = KeptCopy(a);
  // Python owns the new TPyArr, whose destructor frees the copy. Changes made from Python
  // therefore do not reach the array that was passed in.
  return py::cast(new TPyArr(copy), py::return_value_policy::take_ownership);
}

// Ownership differs by branch: an Arr gives its own array, valid only while that Python object
// lives, while a buffer gives a new array not yet kept. Null means that the object is neither.
void* AsArrImpl(py::handle o) {
  if (py::isinstance<TPyArr>(o)) return o.cast<TPyArr&>().arr();
  if (PyObject_CheckBuffer(o.ptr())) return ArrFromBuffer(py::reinterpret_borrow<py::buffer>(o));
  return nullptr;
}

std::string TypeName(void* a) { return arrType(a)->name; }

}  // namespace

PYBIND11_EMBEDDED_MODULE(ZYL_ARR_MODULE, m) {
  py::class_<TPyArr>(m, "Arr", py::buffer_protocol())
      .def(py::init([](py::buffer b) {
        ArrScope scope(GlobalArrState);
        return new TPyArr(scope.keep(ArrFromBuffer(b)));
      }))
      .def_buffer(&BufferOf)
      .def_property_readonly("type", [](TPyArr& p) { return TypeName(p.arr()); })
      .def_property_readonly("isMatrix", [](TPyArr& p) { return isMatr(p.arr()); })
      .def_property_readonly("rows", [](TPyArr& p) { return isMatr(p.arr()) ? arrRows(p.arr()) : vecLen(p.arr()); })
      .def_property_readonly("cols", [](TPyArr& p) { return isMatr(p.arr()) ? arrCols(p.arr()) : 1; })
      .def("__len__", [](TPyArr& p) { return isMatr(p.arr()) ? arrRows(p.arr()) : vecLen(p.arr()); })
      .def("__repr__", [](TPyArr& p) {
        void* a = p.arr();
        return isMatr(a) ? "<Arr " + TypeName(a) + " " + std::to_string(arrRows(a)) + "x" + std::to_string(arrCols(a)) + ">"
                         : "<Arr " + TypeName(a) + " [" + std::to_string(vecLen(a)) + "]>";
      });
}

std::string ArrayExtensionName(const std::string& version) {
  static const char* const kOld[][2] = {{"2.4", "pyKravik24"}, {"2.5", "pyKravik25"}, {"2.6", "pyKravik26"}, {"2.7", "pyKravik27"}};
  for (auto& row : kOld)
    if (version == row[0]) return row[1];
  // A version outside the table gets a name only when it equals the interpreter this code was
  // built with.
  std::string own = std::to_string(PY_MAJOR_VERSION) + "." + std::to_string(PY_MINOR_VERSION);
  return version == own ? ZYL_STR(ZYL_ARR_MODULE) : "";
}

bool LoadArrayExtension() {
  if (gFromArr && gAsArr) return true;
  TZylPythonEngine& engine = GetPythonEngine();
  std::string name = ArrayExtensionName(engine.RegistryVersion());
  // The extension is built in: its entry points bind when the name is this build's one.
  if (name == ZYL_STR(ZYL_ARR_MODULE)) {
    gFromArr = &FromArrImpl;
    gAsArr = &AsArrImpl;
  }
  // The import also runs when nothing was bound above, with plain "pyKravik" for an unknown
  // version; the result then stays false even if the import succeeds.
  engine.ExecString("import " + (name.empty() ? std::string("pyKravik") : name), "<array extension>");
  return gFromArr && gAsArr;
}

bool ArrayExtensionLoaded() { return gFromArr && gAsArr; }

bool UnloadArrayExtension() {
  gFromArr = nullptr;
  gAsArr = nullptr;
  return true;
}

py::object PyArrFromArr(void* array) {
  // Reading the pointer once means an unload between the check and the call cannot turn it null.
  FromArrFn f = gFromArr;
  if (!f) ThrowScriptError("Array extension not loaded");
  return f(array);
}

void* PyArrAsArr(py::handle obj) {
  AsArrFn f = gAsArr;
  if (!f) ThrowScriptError("Array extension not loaded");
  return f(obj);
}

}  // namespace zyl
