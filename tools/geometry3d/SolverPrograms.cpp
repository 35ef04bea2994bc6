/*
 * Runs two embedded Python programs, a pose solver and a camera calibration, and converts their
 * answers to C++ structures. Load executes a program's text in a module of its own and keeps that
 * module; Interface calls the module's factory for an object to work with. SolveMonoPose and
 * RunCamCal check their numbers first, then do all Python work inside Run, which holds the
 * interpreter lock and translates Python errors. A program must have loaded once before it can be
 * solved with.
 */
#include "tools/geometry3d/SolverPrograms.h"

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include <cmath>
#include <stdexcept>

#include "scripting/PyHostInternal.h"
#include "scripting/ZylPythonEngine.h"

namespace zyl::geo3d {

extern const char* const kPoseSolverProgram;
extern const char* const kCamCalProgram;

namespace {

namespace py = pybind11;

struct TProgram {
  const char* Name;     // of its module
  const char* Factory;
  const char* Text;
  // Replaces Text when not empty, but only at the next load; a program already loaded needs a
  // forced one.
  std::string Override;
  bool Loaded = false;
  // Counted before the text is executed, so loads that fail in it count too.
  int Loads = 0;
  PyObject* Module = nullptr;  // held for the process, like the interpreter
};

// The static is built on the first call, so the state is ready whenever another function asks for
// it.
TProgram& PoseProgram() {
  static TProgram p{"zyl_pose_solver", "createMonoPose", kPoseSolverProgram, {}};
  return p;
}
TProgram& CamCalProgram() {
  static TProgram p{"zyl_camera_calibration", "createMonoCamCal", kCamCalProgram, {}};
  return p;
}

void Load(TProgram& program, bool force) {
  if (program.Loaded && !force) return;
  GetPythonEngine();
  py::gil_scoped_acquire gil;
  try {
    // A new module object gives each load empty globals, so nothing defined by an earlier text
    // remains.
    py::object module = py::module_::import("types").attr("ModuleType")(program.Name);
    py::dict globals = module.attr("__dict__");
    ++program.Loads;
    py::exec(program.Override.empty() ? std::string(program.Text) : program.Override, globals);
    // The result is dropped; the call is made so that a missing package shows up at load time and
    // not at the first solve.
    globals[program.Factory]();  // imports numpy and scipy
    // The old module is released only after the new one has worked. If a forced load fails, the
    // old module stays usable through Interface, while Loaded turns false and the next unforced
    // Load tries again.
    if (program.Module) Py_DECREF(program.Module);
    program.Module = module.release().ptr();
    program.Loaded = true;
  } catch (py::error_already_set& e) {
    program.Loaded = false;
    // Puts the error back into the interpreter, where TakePythonError picks it up.
    e.restore();
    TakePythonError();  // the traceback on the console
  }
}

// The program's interface object; raises when the program never loaded.
py::object Interface(TProgram& program) {
  if (!program.Module)
    throw EPythonError(std::string("The ") + program.Name +
                       " program is not loaded (numpy and scipy must be installed for the interpreter)");
  // Borrowing adds a reference of its own, so the one held in Module is not used up.
  return py::reinterpret_borrow<py::object>(program.Module).attr(program.Factory)();
}

void CheckFinite(double v) {
  if (!std::isfinite(v)) throw std::invalid_argument("The solver's input holds a number that is not finite");
}

// The lock is taken before the body starts and outlives it, so the Python objects made inside are
// released under it. T must therefore be a plain C++ result: a Python object returned from here
// would outlive the lock.
template <class T>
T Run(const std::function<T()>& body) {
  GetPythonEngine();
  py::gil_scoped_acquire gil;
  try {
    return body();
  } catch (py::error_already_set& e) {
    e.restore();
    throw TakePythonError();
  }
}

// Reads a flat sequence only. Iterating a matrix yields its rows, which is why callers flatten
// first.
std::vector<double> Doubles(const py::handle& o) {
  std::vector<double> v;
  for (py::handle x : py::iter(o)) v.push_back(x.cast<double>());
  return v;
}

}  // namespace

void LoadPoseSolverScript(bool force) { Load(PoseProgram(), force); }
void LoadCamCalScript(bool force) { Load(CamCalProgram(), force); }
bool PoseSolverLoaded() { return PoseProgram().Loaded; }
bool CamCalLoaded() { return CamCalProgram().Loaded; }
int PoseSolverLoads() { return PoseProgram().Loads; }
int CamCalLoads() { return CamCalProgram().Loads; }
void SetPoseSolverTextForTest(const std::string& text) { PoseProgram().Override = text; }

TPoseSolution SolveMonoPose(const std::vector<XYZd>& p, const std::vector<XYd>& q, bool coplanar, bool checkOK) {
  for (const XYZd& v : p) CheckFinite(v.x), CheckFinite(v.y), CheckFinite(v.z);
  for (const XYd& v : q) CheckFinite(v.x), CheckFinite(v.y);
  return Run<TPoseSolution>([&] {
    py::list pl, ql;
    for (const XYZd& v : p) pl.append(py::make_tuple(v.x, v.y, v.z));
    for (const XYd& v : q) ql.append(py::make_tuple(v.x, v.y));
    py::object pose = Interface(PoseProgram()).attr("TessarinMonoPose")(py::tuple(pl), py::tuple(ql), coplanar);
    TPoseSolution s;
    s.OK = pose.attr("tuple_OK")()[py::int_(0)].cast<int>() != 0;
    s.Message = pose.attr("tuple_msg")()[py::int_(0)].cast<std::string>();
    // With checkOK a failed solve returns only OK and Message, and the pose and Rms keep their
    // initial values. Without it the pose is read whatever OK says.
    if (checkOK && !s.OK) return s;
    const std::vector<double> t = Doubles(pose.attr("tuple_t")()), M = Doubles(pose.attr("tuple_M")());
    s.Rms = pose.attr("tuple_rms")()[py::int_(0)].cast<double>();
    // The sizes are checked before the copies, which would otherwise run past the fixed arrays t
    // and M.
    if (t.size() != 3 || M.size() != 9) throw EPythonError("The pose solver answered a pose of the wrong size");
    std::copy(t.begin(), t.end(), s.t);
    std::copy(M.begin(), M.end(), s.M);
    return s;
  });
}

TCamCalResult RunCamCal(const TCamCalInput& in, int distortionGrid) {
  for (const XYd& v : in.Grid) CheckFinite(v.x), CheckFinite(v.y);
  for (const auto& image : in.Points)
    for (const XYd& v : image) CheckFinite(v.x), CheckFinite(v.y);
  return Run<TCamCalResult>([&] {
    py::list grid, points, indices;
    for (const XYd& v : in.Grid) grid.append(py::make_tuple(v.x, v.y));
    for (const auto& image : in.Points) {
      py::list l;
      for (const XYd& v : image) l.append(py::make_tuple(v.x, v.y));
      points.append(py::tuple(l));
    }
    for (const auto& image : in.Indices) indices.append(py::tuple(py::cast(image)));
    py::object cal = Interface(CamCalProgram())
                         .attr("TessarinCalibrate3D")(py::tuple(grid), py::tuple(points), py::tuple(indices), in.Model,
                                                      in.Rows, in.Columns);
    py::module_ np = py::module_::import("numpy");
    TCamCalResult r;
    const std::vector<double> F = Doubles(cal.attr("F").attr("f")), D = Doubles(cal.attr("D").attr("d"));
    std::copy(F.begin(), F.begin() + 5, r.F);
    std::copy(D.begin(), D.begin() + 5, r.D);
    r.Rms = cal.attr("rms").cast<double>();
    const py::list M = cal.attr("M"), T = cal.attr("t");
    for (size_t k = 0; k < in.Points.size(); ++k) {
      // Each pose is stored as twelve numbers: the nine of the matrix row by row, then the
      // translation from index 9.
      const std::vector<double> m = Doubles(M[k].attr("flatten")()), t = Doubles(T[k]);
      M43d pose{};
      std::copy(m.begin(), m.begin() + 9, pose.m);
      std::copy(t.begin(), t.begin() + 3, pose.m + 9);
      r.Poses.push_back(pose);
    }
    py::object size = cal.attr("imSize");
    // Takes a box with a margin of one image size on each side back through F: an imSize of
    // (100,80) gives the corners (-100,-80) and (200,160).
    py::object box = cal.attr("F").attr("inv")(np.attr("array")(py::make_tuple(size * py::float_(-1.0), size * py::float_(2.0))));
    const std::vector<double> b = Doubles(box.attr("flatten")());
    r.DistortedRange = {{static_cast<float>(b[0]), static_cast<float>(b[1])},
                        {static_cast<float>(b[2]), static_cast<float>(b[3])}};
    // Maps the origin into the image, steps by one in both directions and goes back through F and
    // D; the coordinates reached are the pixel size.
    py::object F0 = cal.attr("F")(np.attr("array")(py::make_tuple(py::make_tuple(0, 0))));
    py::object ps = cal.attr("D").attr("inv")(cal.attr("F").attr("inv")(F0 + np.attr("array")(py::make_tuple(1, 1))));
    const std::vector<double> pix = Doubles(ps.attr("flat"));
    r.PixelSize = {pix[0], pix[1]};
    const std::vector<double> phys = Doubles(cal.attr("F").attr("getPhysParam")());
    std::copy(phys.begin(), phys.begin() + 5, r.Phys);
    const py::list res = cal.attr("residualVectors")();
    for (size_t k = 0; k < in.Points.size(); ++k) {
      // Flattened, the residuals hold two numbers per point in the order of the input, so point 3
      // reads e[6] and e[7]. Each line starts at the measured point and has the residual as its
      // direction.
      const std::vector<double> e = Doubles(res[k].attr("flatten")());
      std::vector<Lin2f> lines;
      for (size_t j = 0; j < in.Points[k].size(); ++j)
        lines.push_back({{static_cast<float>(in.Points[k][j].x), static_cast<float>(in.Points[k][j].y)},
                         {static_cast<float>(e[2 * j]), static_cast<float>(e[2 * j + 1])}});
      r.Residuals.push_back(std::move(lines));
    }
    const py::tuple dist = cal.attr("distortionVectors")(distortionGrid);
    const std::vector<double> g = Doubles(dist[0].attr("flatten")()), o = Doubles(dist[1].attr("flatten")());
    // Testing j + 1 avoids wrapping below zero on an empty answer and skips an unpaired last
    // number. o is read at the same indices, so it must be as long as g.
    for (size_t j = 0; j + 1 < g.size(); j += 2)
      r.Distortion.push_back({{static_cast<float>(g[j]), static_cast<float>(g[j + 1])},
                              {static_cast<float>(o[j]), static_cast<float>(o[j + 1])}});
    return r;
  });
}

}  // namespace zyl::geo3d
