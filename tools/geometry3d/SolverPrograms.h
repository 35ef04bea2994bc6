// The two solver programs (Python 3 with numpy and scipy, embedded at build time) and their
// loaders.  Each program runs in a module of its own, never in the interpreter's __main__:
// user scripts can neither clobber its names nor see them, and nothing of a call is left
// behind when it fails.  Data passes as values, never as program text.  Everything here runs
// with the interpreter lock taken for the call; a Python error prints its traceback on the
// console and raises EPythonError with the error's text.
#pragma once

#include <string>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl::geo3d {

// Loads the program unless it is loaded and `force` is false: its text runs in its module,
// then one interface object is made and dropped (which imports numpy and scipy).  A failure
// leaves it unloaded (the next call tries again) and reports nothing but the traceback.
void LoadPoseSolverScript(bool force);
void LoadCamCalScript(bool force);
bool PoseSolverLoaded();
bool CamCalLoaded();
// Times a program's text has run (for tests of the loaders).
int PoseSolverLoads();
int CamCalLoads();
// Tests: the text the next load of the pose solver runs (empty: the embedded one).
void SetPoseSolverTextForTest(const std::string& text);

// The pose solver: n ≥ 4 object points and their normalised image points.  With checkOK
// false the pose is read whatever the solver said (a failed start then raises, as reading
// a pose that was never set does); with it true a failure answers OK false and its message.
struct TPoseSolution {
  bool OK = false;
  std::string Message;
  double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows
  double t[3] = {0, 0, 0};
  double Rms = 0;
};
TPoseSolution SolveMonoPose(const std::vector<XYZd>& p, const std::vector<XYd>& q, bool coplanar, bool checkOK);

// The camera calibration program.
struct TCamCalInput {
  std::vector<XYd> Grid;                     // target points (x along rows, y along columns)
  std::vector<std::vector<XYd>> Points;      // per image: observed corners (pixels)
  std::vector<std::vector<int>> Indices;     // per image: grid index of each corner
  std::string Model = "F32D32";              // focal model text then distortion model text
  int Rows = 0, Columns = 0;                 // image size
};
struct TCamCalResult {
  double F[5] = {}, D[5] = {};
  double Rms = 0;
  std::vector<M43d> Poses;                   // per image: rotation rows 0..2, translation row 3
  Box2f DistortedRange{};                    // F⁻¹ of (−w, −h) and (2w, 2h)
  XYd PixelSize{0, 0};                       // D⁻¹(F⁻¹(F(0, 0) + (1, 1)))
  double Phys[5] = {};                       // f, a, s, u0, v0
  std::vector<std::vector<Lin2f>> Residuals; // per image: start at the corner, residual
  std::vector<Lin2f> Distortion;             // start at a grid pixel, offset to its undistorted pixel
};
TCamCalResult RunCamCal(const TCamCalInput& input, int distortionGrid = 11);

}  // namespace zyl::geo3d
