/*
 * Constructs a line at right angles to a referenced base line, standing at a point chosen by Type.
 * Start and LengthValue place and scale it, and Relative decides whether the length counts in base
 * line lengths or in units. Execute computes in local coordinates, draws both lines, stores the
 * mapped line and publishes a system at the start of the normal, turned along it. ExternalPoint is
 * read, written and used only for Type 3, and DependsOn follows the same rule.
 */
#include "tools/geometry/NormalLine.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/XInifile.h"

namespace zyl {

using namespace geometry;

void TNormalLine::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(BaseLine, TRefKind::Line);
  TrackRef(ExternalPoint, TRefKind::Point);
  Relative = true;
  Type = 0;
  Start = AddDynFloat("Start", true, 0.0f);
  LengthValue = AddDynFloat("Length", true, 1.0f);
  AddLineExResult("Value", "Value", 2, "");
  OverlayItems().AddItem("BaseLine", true, 0xFF0000);
  OverlayItems().AddItem("NormalLine", true, 0x00FF00);
  DefineAxesOverlayItems(false, false, false);
}

void TNormalLine::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  BaseLine = ExternalPoint = TVectorPointItem{};
  ReadLineRef(store, section, "LineTool", "Parameter", BaseLine, false);
  Start->Read(store, section);
  LengthValue->Read(store, section);
  Relative = store.ReadBool(section, "Relative", true);
  // The number is kept without a range check, and WriteConfig stores it back as it was read.
  Type = store.ReadInteger(section, "Type", 0);
  if (Type == 3) ReadPointRef(store, section, "ExternalTool", "ExternalToolParameter", ExternalPoint, false);
}

void TNormalLine::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "LineTool", "Parameter", BaseLine);
  Start->Write(store, section);
  LengthValue->Write(store, section);
  store.WriteBool(section, "Relative", Relative);
  store.WriteInteger(section, "Type", Type);
  if (Type == 3) WritePointRef(store, section, "ExternalTool", "ExternalToolParameter", ExternalPoint);
}

bool TNormalLine::DependsOn(const TCustomCheckerTool* tool) const {
  if (!tool) return false;
  if (Type != 3 && ExternalPoint.Tool == tool) {
    // The external point counts only while it is in use.
    if (TVisualCheckerTool::DependsOn(tool) || BaseLine.Tool == tool) return true;
    return false;
  }
  return TGeometryTool::DependsOn(tool);
}

bool TNormalLine::Execute(void* image) {
  ClearDrawing();
  // The image is only tested; nothing in the geometry below reads from it.
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return Finish(false);
  }
  return Finish(RunFrame(false, [this] {
    if (!RefReady(BaseLine)) return false;
    Lin2f B{};
    if (!GetReferencedLine(BaseLine, B) || !Finite(B) || (B.d.x == 0 && B.d.y == 0)) return InvalidInput();
    const double start = Start->Value(), length = LengthValue->Value();
    if (!std::isfinite(start) || !std::isfinite(length)) return InvalidInput();
    // A zero length would leave the normal without a direction for the angle below.
    if (length == 0) return false;
    // The base direction turned by a quarter, with the same length: (10, 0) becomes (0, 10).
    XYf n{-B.d.y, B.d.x};
    XYf s = B.p;
    switch (Type) {
      case 1: s = {B.p.x + B.d.x / 2, B.p.y + B.d.y / 2}; break;
      case 2: s = {B.p.x + B.d.x, B.p.y + B.d.y}; break;
      case 3: {
        if (!RefReady(ExternalPoint)) return InvalidInput();
        if (!GetReferencedPoint(ExternalPoint, s) || !Finite(s)) return InvalidInput();
        break;
      }
      default: break;  // 0, and stored values outside 0..3: the base line's start
    }
    // The division is sound because a zero base direction was refused above.
    if (!Relative) {
      const double l = Length(n);
      n = {static_cast<float>(n.x / l), static_cast<float>(n.y / l)};
    }
    // Start counts in multiples of the normal's length, so -0.5 centres it on s. With s (0, 0), n
    // (0, 10), length 0.5 and start 1, the normal begins at (0, 5) and has direction (0, 5).
    // Without Relative, n is (0, 1) and the direction is (0, 0.5).
    const Lin2f N{{static_cast<float>(s.x + start * length * n.x), static_cast<float>(s.y + start * length * n.y)},
                  {static_cast<float>(length * n.x), static_cast<float>(length * n.y)}};
    // Large factors can overflow when narrowed to float, so the line is checked before it is
    // drawn.
    if (!Finite(N)) return InvalidInput();
    DrawLine(B, "BaseLine");
    DrawLine(N, "NormalLine");
    const Lin2f R = LocalToResultLine(*this, ArrState, N);
    if (!Finite(R)) return InvalidInput();
    SetLineExValue("Value", R);
    PublishSystem(N.p, std::atan2(static_cast<double>(N.d.y), static_cast<double>(N.d.x)));
    return true;
  }));
}

}  // namespace zyl
