/*
 * Recognises known objects among measured 3D points that carry a class and a score. Two texts, the
 * positions and the model database, are parsed as Python literals into plain C++ values. A search
 * then assigns positions to model points of the same class, pruned by comparing distances, and a
 * rigid fit rates the complete assignments. Core accepts the best ones so that no position serves
 * two objects, sorts them and makes the first its child reference. One step counter runs through
 * the search of all models and bounds the whole run.
 */
#include "tools/geometry3d/Combine3D.h"

#include <pybind11/embed.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "scripting/PyHostInternal.h"
#include "scripting/ZylPythonEngine.h"

namespace zyl {

using namespace geo3d;

namespace geo3d {

// Least-squares rigid fit without scaling: both sets are moved to their centroids, the rotation
// comes from the SVD of their 3×3 covariance, and the translation carries one centroid onto the
// other. Points pair up by index and a surplus in the longer list is ignored. Fewer than three
// pairs, or pairs on one line, leave the rotation undetermined, and the SVD then yields one of
// many that fit equally well.
M43f LandmarkTransform(const std::vector<XYZf>& source, const std::vector<XYZf>& target, float& rms) {
  const size_t n = std::min(source.size(), target.size());
  cv::Vec3d cs(0, 0, 0), ct(0, 0, 0);
  for (size_t i = 0; i < n; ++i) {
    cs += cv::Vec3d(source[i].x, source[i].y, source[i].z);
    ct += cv::Vec3d(target[i].x, target[i].y, target[i].z);
  }
  if (n) cs /= static_cast<double>(n), ct /= static_cast<double>(n);
  cv::Matx33d H = cv::Matx33d::zeros();
  for (size_t i = 0; i < n; ++i) {
    const cv::Vec3d a = cv::Vec3d(source[i].x, source[i].y, source[i].z) - cs;
    const cv::Vec3d b = cv::Vec3d(target[i].x, target[i].y, target[i].z) - ct;
    H += a * b.t();
  }
  // Column form b = R·a: R = V·diag(1, 1, det)·Uᵀ of H = U·S·Vᵀ.
  cv::Mat w, u, vt;
  cv::SVD::compute(cv::Mat(H), w, u, vt);
  const cv::Matx33d U(u), V(cv::Mat(vt.t()));
  // A negative determinant means the best orthogonal matrix is a mirror image. Flipping the axis
  // of the smallest singular value, the last one, gives the best proper rotation instead.
  const double det = cv::determinant(V * U.t()) < 0 ? -1 : 1;
  const cv::Matx33d R = V * cv::Matx33d(1, 0, 0, 0, 1, 0, 0, 0, det) * U.t();
  const cv::Vec3d t = ct - R * cs;
  // Row form: p·Rᵀ + t.
  M43f pose{};
  // The indices are swapped on purpose: R works on column vectors, the pose on row vectors.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) pose.m[3 * r + c] = static_cast<float>(R(c, r));
  pose.m[9] = static_cast<float>(t[0]), pose.m[10] = static_cast<float>(t[1]), pose.m[11] = static_cast<float>(t[2]);
  double sum = 0;
  // Measured with the finished float pose, so the figure belongs to what callers receive. Two
  // pairs that miss by 3 and 4 give √(25/2) ≈ 3.54.
  for (size_t i = 0; i < n; ++i) sum += SqrDistXYZf(TransformXYZfM43f(source[i], pose), target[i]);
  rms = n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
  return pose;
}

}  // namespace geo3d

namespace {

namespace py = pybind11;

// Serves measured positions and model points alike; a model point keeps the score 0.
struct TMatchPoint {
  XYZf Point{0, 0, 0};
  std::string Class;
  float Score = 0;
};

// Dist2 and Tolerance are filled only above the diagonal, at l·m + k with l < k, and must be read
// with the smaller index first.
struct TModel {
  int Id = 0;
  std::string Name;
  std::vector<TMatchPoint> Points;
  std::vector<float> Dist2, Tolerance;  // m × m: squared distance, tolerance on it
  XYZf Pick{0, 0, 0}, PickAngles{0, 0, 0};
};

// Points into Core's model list, which therefore must not change while candidates exist. The
// search leaves Rms and Transform at zero; the fit fills them in later.
struct TCandidate {
  const TModel* Model;
  std::vector<int> Assigned;  // a position per model point, −1 unmatched
  int Matched = 0;
  float Rms = 0;
  M43f Transform{};
};

// Points holds the measured positions, not the model's, and Angles is in radians.
struct TRecognised {
  int Id = 0, Matched = 0;
  std::vector<XYZf> Points;
  float Rms = 0;
  M43f Pose{};
  XYZf Pick{0, 0, 0}, Angles{0, 0, 0};
};

// Conversion goes through Python's float(), so integers and numeric strings work as well. The
// finite test is needed because a literal such as 1e999 parses as infinity.
float Number(const py::handle& o, const char* what) {
  const double v = py::float_(py::reinterpret_borrow<py::object>(o)).cast<double>();
  if (!std::isfinite(v)) throw std::invalid_argument(std::string(what) + " is not a finite number");
  return static_cast<float>(v);
}

XYZf Triple(const py::handle& o, const char* what) {
  const py::sequence s = py::reinterpret_borrow<py::sequence>(o);
  if (py::len(s) != 3) throw std::invalid_argument(std::string(what) + " needs three numbers");
  return {Number(s[0], what), Number(s[1], what), Number(s[2], what)};
}

// The text as a Python literal, never as an expression.
py::list Literal(const std::string& text) {
  py::object value = py::module_::import("ast").attr("literal_eval")(text);
  // A string is a sequence too and has to be refused by name. A lone dictionary in parentheses is
  // no tuple and fails as well; a single entry needs the trailing comma, "({...},)".
  if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value))
    throw std::invalid_argument("The text is no sequence of dictionaries");
  return py::list(value);
}

std::vector<TMatchPoint> ReadPositions(const std::string& text) {
  std::vector<TMatchPoint> out;
  for (py::handle d : Literal(text)) {
    TMatchPoint p;
    p.Point = Triple(d["point"], "\"point\"");
    p.Class = py::str(d["class"]).cast<std::string>();
    p.Score = Number(d["score"], "\"score\"");
    out.push_back(p);
  }
  return out;
}

std::vector<TModel> ReadDatabase(const std::string& text, float maxRms) {
  std::vector<TModel> out;
  for (py::handle d : Literal(text)) {
    const py::object count = d["PNT_cnt"];
    const long long m = count.cast<long long>();
    // Checked before the loop, so an absurd count is refused before any point is read.
    if (m < 1 || m > TCombine3D::kMaxModelPoints)
      throw std::invalid_argument("\"PNT_cnt\" must be from 1 to " + std::to_string(TCombine3D::kMaxModelPoints));
    TModel model;
    model.Id = d["Product_ID"].cast<int>();
    model.Name = py::str(d["Product_Name"]).cast<std::string>();
    model.Pick = {Number(d["Pickup_X"], "\"Pickup_X\""), Number(d["Pickup_Y"], "\"Pickup_Y\""),
                  Number(d["Pickup_Z"], "\"Pickup_Z\"")};
    // These keys differ from the position keys only in the case of the last letter: "Pickup_X" is
    // a coordinate, "Pickup_x" an angle.
    model.PickAngles = {Number(d["Pickup_x"], "\"Pickup_x\""), Number(d["Pickup_y"], "\"Pickup_y\""),
                        Number(d["Pickup_z"], "\"Pickup_z\"")};
    for (long long k = 1; k <= m; ++k) {
      const std::string n = std::to_string(k);
      TMatchPoint p;
      p.Class = py::str(d[py::str("Class_" + n)]).cast<std::string>();
      p.Point = {Number(d[py::str("PNT_" + n + "_x")], "a model point"), Number(d[py::str("PNT_" + n + "_y")], "a model point"),
                 Number(d[py::str("PNT_" + n + "_z")], "a model point")};
      model.Points.push_back(p);
    }
    const size_t mm = model.Points.size();
    model.Dist2.assign(mm * mm, 0);
    model.Tolerance.assign(mm * mm, 0);
    for (size_t l = 0; l < mm; ++l)
      for (size_t k = l + 1; k < mm; ++k) {
        const float d2 = SqrDistXYZf(model.Points[l].Point, model.Points[k].Point);
        model.Dist2[l * mm + k] = d2;
        // The tolerance applies to squared distances, where an error e in a length d shows as
        // about 2·d·e, so 12·maxRms·d allows roughly 6·maxRms in length. With maxRms 1 and d = 50
        // it is 600 around 2500, which admits lengths from about 43.6 to 55.7.
        model.Tolerance[l * mm + k] = 12 * maxRms * std::sqrt(d2);
      }
    out.push_back(std::move(model));
  }
  return out;
}

// Runs the body under the interpreter lock. T should be a plain C++ type, because the result
// outlives the lock. Python errors are converted here, while C++ exceptions from the body pass
// through unchanged.
template <class T>
T WithPython(const std::function<T()>& body) {
  // Comes before the lock, which can only be acquired in an initialised interpreter.
  GetPythonEngine();
  py::gil_scoped_acquire gil;
  try {
    return body();
  } catch (py::error_already_set& e) {
    // Puts the error back into Python's error indicator, where it can be picked up while the lock
    // is still held.
    e.restore();
    throw TakePythonError();
  }
}

// Every assignment of positions to the model points (an odometer over the class lists, the
// first model point fastest, each list from its last entry down), the candidates in that
// order.  A partial assignment that breaks a distance is not walked further: the assignments
// under it are counted as examined, and would all fail.
class TAssignmentSearch {
 public:
  // `steps` counts the steps of the whole search, over every model.
  TAssignmentSearch(const TModel& model, const std::vector<TMatchPoint>& positions,
                    const std::vector<const std::vector<int>*>& lists, int minCount, uint64_t& steps)
      : model_(model), positions_(positions), lists_(lists), minCount_(minCount), at_(lists.size(), -1), steps_(steps) {}

  // Starts at the last model point, so the recursion is deepest at the first one and that one
  // changes fastest. Candidates are appended to those of earlier models.
  void Run(std::vector<TCandidate>& out) {
    out_ = &out;
    Walk(static_cast<int>(lists_.size()) - 1, 0);
  }
  uint64_t Examined = 0;

 private:
  // Model points k … 0 are still open.
  void Walk(int k, int matched) {
    // The limit ends the run with an exception, so a search that is too large gives no partial
    // result.
    if (++steps_ > TCombine3D::kMaxSearchSteps) throw std::runtime_error(kTooLarge);
    if (k < 0) {
      ++Examined;
      if (matched >= minCount_) {
        if (out_->size() >= TCombine3D::kMaxCandidates) throw std::runtime_error(kTooLarge);
        TCandidate c{&model_, at_, matched, 0, {}};
        out_->push_back(std::move(c));
      }
      return;
    }
    const std::vector<int>& list = *lists_[k];
    // Index 0 holds −1, so leaving the model point unmatched is tried last. That choice skips the
    // distance test and does not raise the match count.
    for (int e = static_cast<int>(list.size()) - 1; e >= 0; --e) {
      at_[k] = list[e];
      if (at_[k] >= 0 && !Fits(k)) {
        // Keeps the count equal to that of a full enumeration: if point 2 fails and the lists
        // below it have 3 and 4 entries, 12 assignments are added.
        Examined += Below(k);
        continue;
      }
      Walk(k - 1, matched + (at_[k] >= 0 ? 1 : 0));
    }
    at_[k] = -1;
  }
  // Model point k against the matched points above it.
  bool Fits(int k) const {
    const size_t m = model_.Points.size();
    // Only points above k are compared, since those below are still open; this also keeps the
    // smaller index first, as the distance table requires.
    for (size_t l = k + 1; l < m; ++l) {
      if (at_[l] < 0) continue;
      const float d2 = SqrDistXYZf(positions_[at_[k]].Point, positions_[at_[l]].Point);
      const size_t i = static_cast<size_t>(k) * m + l;
      if (std::fabs(d2 - model_.Dist2[i]) > model_.Tolerance[i]) return false;
    }
    return true;
  }
  // The assignments of the model points below k.
  uint64_t Below(int k) const {
    uint64_t n = 1;
    for (int j = 0; j < k; ++j) n *= lists_[j]->size();
    return n;
  }
  // The model, the positions and the lists are held by reference or pointer and must outlive the
  // search.
  const TModel& model_;
  const std::vector<TMatchPoint>& positions_;
  std::vector<const std::vector<int>*> lists_;
  int minCount_;
  std::vector<int> at_;
  std::vector<TCandidate>* out_ = nullptr;
  uint64_t& steps_;
  static constexpr const char* kTooLarge = "The object search needs too many steps: fewer positions per class, please";
};

}  // namespace

void TCombine3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Quick = AddDynBool(true, "Quick");
  MinPointCount = AddDynInt(4, "MinPointCount", true);
  MaxRMS = AddDynFloat("MaxRMS", true, 1);
  // 0 sorts by the pick point's z, 1 by its x, and other values keep the order in which objects
  // were accepted.
  SortType = AddDynInt(0, "SortType", true);
  InvSort = AddDynBool(false, "InvSort");
  Database = Positions = TVectorPointItem{};
  AddFloatResult("ObjectCount", "ObjectCount", 0, "");
  AddFloatResult("PointCount", "PointCount", 0, "");
  AddFloatResult("CombinationsCount", "CombinationsCount", 0, "");
  AddFloatResult("CandidateCount", "CandidateCount", 0, "");
  AddFloatResult("ResultCount", "ResultCount", 0, "");
  AddTextResult("AllResults", "AllResults", "");
  OverlayItems().AddItem("IdentifiedMark", true, kYellow);
  OverlayItems().AddItem("Description", true, kCyan);
  DeclareAxisItems();
}

void TCombine3D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  // Cleared before reading, so links from an earlier load cannot carry over.
  Database = Positions = TVectorPointItem{};
  ReadTextRef(store, section, "Database", "DatabaseItem", Database);
  ReadTextRef(store, section, "Positions", "PositionsItem", Positions);
}

void TCombine3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  WriteTextRef(store, section, "Database", "DatabaseItem", Database);
  WriteTextRef(store, section, "Positions", "PositionsItem", Positions);
}

// The two text links are kept apart from the base class's links, so they have to be added here and
// in ForgetTool.
bool TCombine3D::DependsOn(const TCustomCheckerTool* tool) const {
  return TGeometry3DTool::DependsOn(tool) || (tool && (Database.Tool == tool || Positions.Tool == tool));
}

void TCombine3D::ForgetTool(const TCustomCheckerTool* tool) {
  TGeometry3DTool::ForgetTool(tool);
  if (Database.Tool == tool) Database = TVectorPointItem{};
  if (Positions.Tool == tool) Positions = TVectorPointItem{};
}

bool TCombine3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  std::string text;
  if (!Resolved(Positions) || !GetReferencedText(Positions, text)) return false;
  std::vector<TMatchPoint> positions = WithPython<std::vector<TMatchPoint>>([&] { return ReadPositions(text); });
  SetFloatValue("PointCount", static_cast<double>(positions.size()));
  // Must come before the class lists are built: from here on positions are known by their index in
  // this order, and sorting again would break the assignments.
  std::stable_sort(positions.begin(), positions.end(),
                   [](const TMatchPoint& a, const TMatchPoint& b) { return a.Score > b.Score; });
  if (!Resolved(Database) || !GetReferencedText(Database, text)) return false;
  const float maxRms = MaxRMS->Value();
  const std::vector<TModel> models = WithPython<std::vector<TModel>>([&] { return ReadDatabase(text, maxRms); });
  SetFloatValue("ObjectCount", static_cast<double>(models.size()));
  size_t mMax = 0;
  for (const TModel& m : models) mMax = std::max(mMax, m.Points.size());

  // Class lists: −1, then the positions of the class ascending; one −1-only list for the rest.
  std::vector<std::string> classes;
  std::vector<std::vector<int>> classLists;
  // Classes A, B, A give the lists {−1, 0, 2} for A and {−1, 1} for B.
  for (size_t i = 0; i < positions.size(); ++i) {
    const auto it = std::find(classes.begin(), classes.end(), positions[i].Class);
    if (it == classes.end()) {
      classes.push_back(positions[i].Class);
      classLists.push_back({-1, static_cast<int>(i)});
    } else {
      classLists[static_cast<size_t>(it - classes.begin())].push_back(static_cast<int>(i));
    }
  }
  const std::vector<int> none{-1};

  const int minCount = MinPointCount->Value();
  uint64_t combinations = 0, steps = 0;
  std::vector<TCandidate> candidates;
  for (const TModel& model : models) {
    std::vector<const std::vector<int>*> lists;
    int seen = 0;
    for (const TMatchPoint& p : model.Points) {
      const auto it = std::find(classes.begin(), classes.end(), p.Class);
      lists.push_back(it == classes.end() ? &none : &classLists[static_cast<size_t>(it - classes.begin())]);
      seen += lists.back()->size() > 1 ? 1 : 0;
    }
    // A list longer than one means the class was seen, so this count is the most points the model
    // could match. With three such points and a minimum of four the search is skipped, and its
    // combinations are not counted.
    if (seen < minCount) continue;
    TAssignmentSearch search(model, positions, lists, minCount, steps);
    search.Run(candidates);
    combinations += search.Examined;
  }
  SetFloatValue("CombinationsCount", static_cast<double>(combinations));

  for (TCandidate& c : candidates) {
    std::vector<XYZf> src, dst;
    for (size_t k = 0; k < c.Assigned.size(); ++k)
      if (c.Assigned[k] >= 0) {
        src.push_back(c.Model->Points[k].Point);
        dst.push_back(positions[c.Assigned[k]].Point);
      }
    c.Transform = LandmarkTransform(src, dst, c.Rms);
  }

  // Most matched points first, then lowest RMS; no position in two objects.
  std::vector<TRecognised> found;
  std::vector<bool> used(positions.size(), false);
  // The lower bound of 1 keeps out empty assignments even if the minimum is set to 0.
  for (int c = static_cast<int>(mMax); c >= std::max(minCount, 1); --c) {
    std::vector<const TCandidate*> group;
    for (const TCandidate& k : candidates)
      if (k.Matched == c) group.push_back(&k);
    std::stable_sort(group.begin(), group.end(), [](const TCandidate* a, const TCandidate* b) { return a->Rms < b->Rms; });
    for (const TCandidate* k : group) {
      if (k->Rms > maxRms) continue;
      bool free = true;
      // A full match usually brings its own subsets along as candidates. If five positions are
      // taken by a five-point match, a four-point candidate using any of them is dropped here,
      // which works because larger counts go first.
      for (int a : k->Assigned) free = free && (a < 0 || !used[a]);
      if (!free) continue;
      TRecognised r;
      r.Id = k->Model->Id;
      r.Matched = c;
      r.Rms = k->Rms;
      for (int a : k->Assigned)
        if (a >= 0) {
          used[a] = true;
          r.Points.push_back(positions[a].Point);
        }
      const M43f pick = MakeM43f(RotationM33fXYZ(k->Model->PickAngles, false), k->Model->Pick);
      // Row-vector order: the pick pose within the model comes first, then the fit that carries
      // the model onto the measured points.
      r.Pose = MulM43f(pick, k->Transform);
      r.Pick = PoseOrigin(r.Pose);
      // The pose's rotation holds the model's pick rotation already.
      r.Angles = EulerAnglesFromM33f(PoseRotation(r.Pose), false);
      found.push_back(std::move(r));
    }
  }
  const int sort = SortType->Value();
  if (sort == 0 || sort == 1) {
    const bool inv = InvSort->Value();
    std::stable_sort(found.begin(), found.end(), [sort, inv](const TRecognised& a, const TRecognised& b) {
      const float va = sort == 0 ? a.Pick.z : a.Pick.x, vb = sort == 0 ? b.Pick.z : b.Pick.x;
      // The default order is descending, so the largest coordinate comes first; InvSort makes it
      // ascending.
      return inv ? va < vb : va > vb;
    });
  }
  if (!found.empty()) {
    // Depends on the sort above, since the first object becomes the reference for later tools. Its
    // pose is relative to this tool's reference and is chained with it here.
    ChildReference3D = MulM43f(found.front().Pose, GetReference3D());
    UpdateReferenceFrom3D(*this, false);
  }
  SetFloatValue("CandidateCount", static_cast<double>(candidates.size()));
  SetFloatValue("ResultCount", static_cast<double>(found.size()));

  std::string all = "(";
  for (size_t i = 0; i < found.size(); ++i) {
    const TRecognised& r = found[i];
    if (DrawsInImage()) {
      // Each matched position: its marker and the object's description beside it.
      const std::string text =
          FormatLocal(" Match %d, Id=%d, Pts=%d, RMS=%.2f", static_cast<int>(i) + 1, r.Id, r.Matched, r.Rms);
      for (XYZf p : r.Points) {
        const XYf pix = Point3DToPix(*this, ArrState, p);
        AddOverlayPolygon({pix}, "IdentifiedMark", 5, 1, 1, 5, false);
        AddOverlayText(pix, "Description", text);
      }
      DrawAxes2D();
    }
    // Rounding noise never prints as "-0.00".
    const auto tidy = [](float v) { return std::fabs(v) < 0.005f ? 0.f : v; };
    const XYZf deg = RadToDegXYZf(r.Angles);
    // The comma after each entry keeps a single result a tuple when the text is read as a Python
    // literal; no results give "()".
    all += "{" +
           FormatInvariant("\"id\":%d,\"pickpoint\":(%.2f,%.2f,%.2f),\"angles\":(%.2f,%.2f,%.2f),\"points\":%d,\"rms\":%.2f",
                           r.Id, tidy(r.Pick.x), tidy(r.Pick.y), tidy(r.Pick.z), tidy(deg.x), tidy(deg.y), tidy(deg.z),
                           r.Matched, r.Rms) +
           "},";
  }
  if (!found.empty()) Draw3DAxes({30, 30, 30}, true);
  SetStringValue("AllResults", all + ")");
  // Finding nothing fails the run, but the counts and the empty result text have been set by then.
  return !found.empty();
}

}  // namespace zyl
