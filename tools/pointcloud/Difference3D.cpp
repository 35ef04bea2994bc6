/*
 * Turns the distances between an ordered point cloud and an STL model into an 8-bit image with the
 * cloud's rows and columns. Core moves a copy of the points into the model's own coordinates,
 * because the library loads the file without the pose, and DistanceGrey then turns each distance
 * into a grey value. The STL file is read twice: ReadStlVertexLines parses it as text for the
 * drawing alone, and the library loads it for the measure. A file the text reader refuses
 * therefore loses its drawing, but the run goes on.
 */
#include "tools/pointcloud/Difference3D.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "foundation/OutsideInput.h"
#include "foundation/Poses.h"
#include "foundation/XBitmap.h"
#include "platform/plenumo/PlenumoBinding.h"
#include "tools/pointcloud/PointSubsets.h"

namespace zyl {

using namespace geo3d;

namespace pc3d {

// Triangles are filled only after every vertex line has passed, so a failure at any line leaves
// the list empty.
bool ReadStlVertexLines(const std::string& path, std::vector<std::array<XYZf, 3>>& triangles) {
  triangles.clear();
  std::ifstream in(path);
  if (!in) return false;
  std::vector<XYZf> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("vertex") == std::string::npos) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t b = 0;
    for (;;) {
      const size_t e = line.find(' ', b);
      fields.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
      if (e == std::string::npos) break;
      b = e + 1;
    }
    // Fields are counted from the end, so leading blanks and the keyword do not matter: "vertex 1
    // 2 3" gives four fields and k = 0 reads index 1. A blank after z makes the last field empty,
    // and the file is refused.
    if (fields.size() < 3) return false;
    float xyz[3];
    for (int k = 0; k < 3; ++k) {
      std::string f = fields[fields.size() - 3 + k];
      for (char& c : f)
        if (c == ',') c = '.';
      std::istringstream ss(f);
      ss.imbue(std::locale::classic());
      double d;
      // The number must use up its whole field: "1.5" reaches the end of the stream, "1.5mm" does
      // not and fails.
      if (f.empty() || !(ss >> d) || !ss.eof() || !std::isfinite(d)) return false;
      xyz[k] = static_cast<float>(d);
    }
    v.push_back({xyz[0], xyz[1], xyz[2]});
  }
  if (v.empty() || v.size() % 3 != 0) return false;
  for (size_t i = 0; i < v.size(); i += 3) triangles.push_back({v[i], v[i + 1], v[i + 2]});
  return true;
}

uint8_t DistanceGrey(float w, float maxDiff) {
  // The negated comparison also catches NaN, which must not reach the cast to an integer.
  if (!(w >= 0)) return 0;
  if (w > maxDiff) return 255;
  // With maxDiff 1 a distance of 0.5 gives 127.5, stored as 128. maxDiff must be above 0, which
  // Core checks first.
  return static_cast<uint8_t>(std::nearbyint(w * 255.0 / maxDiff));  // halves to even
}

}  // namespace pc3d

void TDifference3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Subset = AddDynInt(0, "Subset", true);
  STLFile = AddDynString("", "STLFile", false);
  Center = AddDynXYZf({0, 0, 0}, "Center", true);
  Angle = AddDynXYZf({0, 0, 0}, "Angle", true);
  MaxDiff = AddDynFloat("MaxDiff", true, 1);
  Destination = AddDynString("", "Destination", false);
  ViewConfigXML = AddDynString("", "ViewConfigXML", false);
  OverlayItems().AddItem("Model", true, 0x0000FF);
  OverlayItems().AddItem("Normals", false, kYellow);
}

M43f TDifference3D::ModelPose() const {
  return MakeM43f(RotationM33fXYZ(DegToRadXYZf(Angle->Value()), false), Center->Value());
}

bool TDifference3D::Core() {
  Checker().SetImage(Destination->Value(), nullptr);
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) return InvalidInput();
  if (!(MaxDiff->Value() > 0)) return InvalidSetting("MaxDiff must be above 0");
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsPointCloud(cloud, true, true)) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  // The model file lies in the configuration's folder, like every file a setting names.
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, STLFile->Value(), path, &why))
    return InvalidSetting("STLFile " + why);
  const void* subset = nullptr;
  // Handle 0 leaves subset null for the whole cloud; an unknown handle ends the run instead of
  // falling back to all points.
  if (const int h = Subset->Value(); h != 0) {
    subset = subsets::Find(h);
    if (!subset) {
      SetStatusText(subsets::UnknownText(h));
      return false;
    }
  }
  // Pm places the model for the drawing; its inverse takes the cloud points to the model for the
  // measure.
  const M43f Pm = ModelPose(), toModel = InvertM43f(Pm);
  std::vector<std::array<XYZf, 3>> tris;
  if (pc3d::ReadStlVertexLines(path, tris)) {
    for (const auto& t : tris) {
      const XYZf a = TransformXYZfM43f(t[0], Pm), b = TransformXYZfM43f(t[1], Pm), c = TransformXYZfM43f(t[2], Pm);
      ScenePolyline({a, b, c}, "Model", true, true);
      // The normal follows the vertex order and is drawn one unit long from the triangle's
      // centroid.
      const XYZf n = UnitXYZf(CrossXYZf(SubXYZf(b, a), SubXYZf(c, b)));
      const XYZf m = ScaleXYZf(AddXYZf(AddXYZf(a, b), c), 1.0f / 3);
      ScenePolyline({m, AddXYZf(m, n)}, "Normals", false, true);
    }
  }
  const int rows = MatrRows(cloud), cols = MatrCols(cloud);
  void* moved = NewMatrAlign(ArrState, kravik::t::XYZWVf, rows, cols);
  if (!moved) return false;
  for (int r = 0; r < rows; ++r) {
    const XYZWVf* src = matrRow<XYZWVf>(cloud, r);
    XYZWVf* dst = matrRow<XYZWVf>(moved, r);
    for (int c = 0; c < cols; ++c) {
      const XYZf q = TransformXYZfM43f({src[c].x, src[c].y, src[c].z}, toModel);
      // Each point keeps its row and column, so a subset chosen on the original cloud still
      // selects the same points in the copy.
      dst[c] = {q.x, q.y, q.z, src[c].w, src[c].v};
    }
  }
  access.Release();
  plenumo::TDiff3D* instance = nullptr;
  Check(Plenumo->Diff3D_LoadFromSTL(ArrState, path.c_str(), &instance));
  // The instance goes whatever the measure does.
  const auto del = [this](plenumo::TDiff3D* i) { Plenumo->Diff3D_DeleteInstance(ArrState, i); };
  std::unique_ptr<plenumo::TDiff3D, decltype(del)> held(instance, del);
  void* dist = nullptr;
  Check(Plenumo->Diff3D_CalculateDifferenceTriangles(ArrState, held.get(), moved, subset, &dist));
  held.reset();
  void* out = NewMatrAlign(ArrState, kravik::t::uint8, rows, cols);
  if (!out || !dist) return false;
  const float maxDiff = MaxDiff->Value();
  for (int r = 0; r < rows; ++r) {
    const float* d = matrRow<float>(dist, r);
    uint8_t* o = matrRow<uint8_t>(out, r);
    for (int c = 0; c < cols; ++c) o[c] = pc3d::DistanceGrey(d[c], maxDiff);
  }
  std::unique_ptr<TBitmap> bmp = ArrayToBitmap(out);
  return bmp && Checker().SetImage(Destination->Value(), std::move(bmp));
}

}  // namespace zyl
