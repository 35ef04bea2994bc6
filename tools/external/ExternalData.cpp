/*
 * Keeps a configurable list of named, typed values and publishes each one as a result of the tool.
 * Values come in as text through SetItemValue, whether from the initial value, the stored
 * configuration or a reset, and go out as text through GetItemValueText. The item name ties
 * everything together: it is the key of the result, of the overlay item and of the configuration
 * section. Execute measures nothing; it draws the current values and, if ChildRef names a point,
 * line or circle, places the child system there.
 */
#include "tools/external/ExternalData.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/LinesPlanes.h"
#include "foundation/OrderedSections.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"
#include "tools/external/ExternalCommon.h"

namespace zyl {

namespace {

// These numbers are stored as "Type" in the configuration and also serve as result kinds, so
// existing ones must not be renumbered. IsExternalDataType relies on tScalar being the first and
// tSphere the last.
enum : int { tScalar = 0, tPoint, tLine, tText, tLogic, tPoint3D, tLine3D, tCircle, tSphere };

// Must agree with the drawing cases in Execute. A sphere has a position but is not drawn, so it
// gets no overlay item.
bool HasOverlay(int type) {
  return type == tPoint || type == tLine || type == tPoint3D || type == tLine3D || type == tCircle;
}

// Fifteen significant digits keep a stored number practically unchanged: 1234567 stays "1234567",
// where GFloat gives "1.23457e+06".
std::string PlainFloat(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string GFloat(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

int TExternalDataItemList::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->Name == name) return i;
  return -1;
}

// The pointer belongs to the list. Items are held by unique_ptr, so it stays good while others are
// added and ends when its item is removed.
TExternalDataItem* TExternalDataItemList::Find(const std::string& name) {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

// ReadConfig uses this when an item has no stored initial value, so each form must be one that
// SetItemValue can parse for the type. Text, like an unknown type, starts empty.
std::string ExternalDataDefaultText(int type) {
  switch (type) {
    case tScalar:
    case tLogic:
      return "0";
    case tPoint:
      return "(0;0)";
    case tLine:
      return "{(0;0)(0;0)}";
    case tPoint3D:
      return "(0;0;0)";
    case tLine3D:
      return "{(0;0;0)(0;0;0)}";
    case tCircle:
      return "(0;0)(0)";
    case tSphere:
      return "(0;0;0)(0)";
    default:
      return "";
  }
}

bool IsExternalDataType(int type) { return type >= tScalar && type <= tSphere; }

void TExternalData::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  Results().SparseParameters = false;
  KeepResults = true;
  external::DefaultValueFlags(InitValueOnReset, Persistant, TransferPaste);
  items_.Clear();
  ChildRef.clear();
  // The handler looks at InitValueOnReset when a reset happens, so a later change of the switch
  // takes effect without installing it again.
  OnInspectionReset = [this](TChecker*) {
    if (!InitValueOnReset) return;
    for (int i = 0; i < items_.Count(); ++i) {
      // Caught for each item, so one initial value that cannot be parsed does not keep the others
      // from being reset.
      try {
        SetItemValue(items_.Item(i), items_.Item(i).InitValue);
      } catch (const std::exception& e) {
        ReportError(std::string("EXCEPTION: ") + e.what());
      }
    }
  };
}

// Names must be unique because results, overlay items and configuration sections are all found by
// them.
bool TExternalData::CheckItemName(const std::string& name) const {
  return IsValidName(name) && items_.IndexOf(name) < 0;
}

// Name and type must both match; a result of the same name but another type does not count.
bool TExternalData::HasItemResult(const TExternalDataItem& item) const {
  return Results().IndexOfKind(item.Name, item.Type) >= 0;
}

// Takes over the item in any case; a rejected one is destroyed on return. Rejected are a null
// item, a bad or repeated name and an unknown type.
bool TExternalData::AddItem(std::unique_ptr<TExternalDataItem> item, bool setValue) {
  if (!item || !CheckItemName(item->Name) || !IsExternalDataType(item->Type)) return false;
  // Taken before the move. The item itself stays where it is on the heap, so the reference holds
  // after the list has taken over the pointer.
  TExternalDataItem& it = *item;
  items_.Add(std::move(item));
  // A result that is already there is kept with its value. SetItems depends on this when it
  // rebuilds the list.
  if (!HasItemResult(it)) AddResultOfType(it.Name, it.Name, it.Type, 2, "", true);
  if (setValue) SetItemValue(it, it.InitValue);
  if (HasOverlay(it.Type) && !OverlayItems().FindDeclared(it.Name)) OverlayItems().AddItem(it.Name, true, DefaultOverlayColor());
  return true;
}

// Replaces the whole list. Items are added without setting a value, so one that keeps its name and
// type also keeps its current value. Items that AddItem rejects are left out, such as the second
// of two with the same name.
void TExternalData::SetItems(std::vector<std::unique_ptr<TExternalDataItem>> items) {
  items_.Clear();
  for (auto& it : items) AddItem(std::move(it), false);
  // Puts the results in the order of the items. An item can take up several result places, so pos
  // moves on by its component count: after a first item with n components the second one goes to
  // place n.
  int pos = 0;
  for (int i = 0; i < items_.Count(); ++i) {
    const TExternalDataItem& it = items_.Item(i);
    MoveResult(it.Name, it.Type, pos);
    pos += ValueTypeComponentCount(it.Type);
  }
  if (ChildRef.size() && items_.IndexOf(ChildRef) < 0) ChildRef.clear();
  // Overlay items of items no longer in the list go.
  for (int i = OverlayItems().Count() - 1; i >= 0; --i) {
    const std::string name = OverlayItems().GetItemName(i);
    // An overlay name may carry a suffix after a dot. "P1.x" is cut to "P1" and kept as long as
    // item P1 exists; a name without a dot is compared whole.
    if (items_.IndexOf(name) < 0 && items_.IndexOf(name.substr(0, name.find('.'))) < 0)
      OverlayItems().DeleteItem(name);
  }
}

// Creates the result first if it is missing, then parses the text according to the type. Logic
// values are numbers and share the scalar path. The callers that feed in stored or initial texts
// catch exceptions, so a text that fails to parse is reported there.
void TExternalData::SetItemValue(const TExternalDataItem& item, const std::string& text) {
  if (!HasItemResult(item)) AddResultOfType(item.Name, item.Name, item.Type, 2, "", true);
  const std::string& n = item.Name;
  switch (item.Type) {
    case tScalar:
    case tLogic:
      SetFloatValue(n, StrToFloatAnySeparator(text), true);
      break;
    case tPoint:
      SetPointValue(n, StrToXYf(text), true);
      break;
    case tLine:
      SetLineValue(n, StrToLin2f(text), true);
      break;
    case tText:
      SetStringValue(n, text, true);
      break;
    case tPoint3D:
      SetPoint3DValue(n, StrToXYZf(text), true);
      break;
    case tLine3D:
      SetLine3DValue(n, StrToLin3f(text), true);
      break;
    case tCircle:
      SetCircleValue(n, StrToCir2f(text), true);
      break;
    case tSphere:
      SetSphere3DValue(n, StrToCir3f(text), true);
      break;
    default:
      break;
  }
}

// digits applies to the geometric types only. Scalars and logic values come out with the six
// significant digits of GFloat, and text is returned as it is.
bool TExternalData::GetItemValueText(const TExternalDataItem& item, int digits, std::string& text) const {
  const std::string& n = item.Name;
  bool valid = false;
  switch (item.Type) {
    case tScalar:
    case tLogic: {
      double v = 0;
      if (!GetFloatValue(n, v, valid)) return false;
      text = GFloat(v);
      return true;
    }
    case tPoint: {
      XYf p{};
      if (!GetPointValue(n, p, valid)) return false;
      text = XYfToStr(p, digits);
      return true;
    }
    case tLine: {
      Lin2f l{};
      if (!GetLineValue(n, l, valid)) return false;
      text = Lin2fToStr(l, digits);
      return true;
    }
    case tText:
      return GetStringValue(n, text, valid);
    case tPoint3D: {
      XYZf p{};
      if (!GetPoint3DValue(n, p, valid)) return false;
      text = XYZfToStr(p, digits);
      return true;
    }
    case tLine3D: {
      Lin3f l{};
      if (!GetLine3DValue(n, l, valid)) return false;
      text = Lin3fToStr(l, digits);
      return true;
    }
    case tCircle: {
      Cir2f c{};
      if (!GetCircleValue(n, c, valid)) return false;
      text = Cir2fToStr(c, digits);
      return true;
    }
    case tSphere: {
      Cir3f c{};
      if (!GetSphere3DValue(n, c, valid)) return false;
      text = Cir3fToStr(c, digits);
      return true;
    }
    default:
      return false;
  }
}

void TExternalData::ReadConfig(IXInifile& store, const std::string& section) {
  const std::string data = section + ".Data";
  // Only variant 0 defines the list. The other variants keep the items in place and read just
  // their settings and values.
  if (VariantIndex() == 0) {
    items_.Clear();
    for (int i = OverlayItems().Count() - 1; i >= 0; --i) OverlayItems().DeleteItem(OverlayItems().GetItemName(i));
    // Needed before the items are added, because it decides whether they take their initial value
    // now or their stored value further down.
    Persistant = store.ReadBool(section, "Persistant", Persistant);
    TransferPaste = store.ReadBool(section, "TransferPaste", TransferPaste);
    std::vector<std::string> names;
    ReadIndexedSections(store, data, section + ".[:XIndex]", names);
    for (const std::string& name : names) {
      auto item = std::make_unique<TExternalDataItem>();
      const std::string s = data + "." + name;
      item->Type = static_cast<uint8_t>(store.ReadInteger(s, "Type", 0));
      item->Name = name;
      // Type has to be read before this, as the default text depends on it.
      item->InitValue = store.ReadString(s, "InitValue", ExternalDataDefaultText(item->Type));
      try {
        // Bad names and types are dropped.
        AddItem(std::move(item), !Persistant);
      } catch (const std::exception& e) {
        ReportConfigError(GetName() + "." + name + ": " + e.what());
      }
    }
  }
  // By now the items, their results and their overlay entries exist, so the base class reads its
  // part with them in place.
  TVisualCheckerTool::ReadConfig(store, section);
  InitValueOnReset = store.ReadBool(section, "InitValueOnReset", InitValueOnReset);
  ChildRef = store.ReadString(section, "ChildRef", "");
  // Also turns the "<None>" that WriteConfig stores for no reference back into an empty name.
  if (items_.IndexOf(ChildRef) < 0) ChildRef.clear();
  if (Persistant) {
    for (int i = 0; i < items_.Count(); ++i) {
      const TExternalDataItem& it = items_.Item(i);
      try {
        // A persistent item without a stored value falls back to its initial value. Each item is
        // caught by itself, so one bad text does not stop the rest.
        SetItemValue(it, store.ReadString(data + "." + it.Name, "Value", it.InitValue));
      } catch (const std::exception& e) {
        ReportConfigError(GetName() + "." + it.Name + ": " + e.what());
      }
    }
  }
}

void TExternalData::WriteConfig(IXInifile& store, const std::string& section) {
  const std::string data = section + ".Data";
  std::vector<std::string> names;
  for (int i = 0; i < items_.Count(); ++i) {
    const TExternalDataItem& it = items_.Item(i);
    names.push_back(it.Name);
    const std::string s = data + "." + it.Name;
    store.WriteInteger(s, "Type", it.Type);
    store.WriteString(s, "InitValue", it.InitValue);
    if (!Persistant) {
      // Removes a value left from when the tool was persistent; otherwise it would come back if
      // the switch were turned on again.
      store.DeleteKey(s, "Value");
      continue;
    }
    // Numbers skip GetItemValueText, whose shorter form would lose digits on each save. A missing
    // result is stored as 0.
    if (it.Type == tScalar || it.Type == tLogic) {
      const int k = Results().IndexOfKind(it.Name, it.Type);
      store.WriteString(s, "Value", PlainFloat(k >= 0 ? Results().GetItem(k)->Value() : 0.0));
    } else {
      std::string text;
      if (GetItemValueText(it, 6, text)) store.WriteString(s, "Value", text);
    }
  }
  // Drops the sections of items that were removed or renamed. The index written next records the
  // order in which ReadConfig creates the items again.
  DeleteUnlistedSections(store, data, names);
  WriteSectionIndex(store, section + ".[:XIndex]", names);
  TVisualCheckerTool::WriteConfig(store, section);
  external::WriteValueFlags(store, section, InitValueOnReset, Persistant, TransferPaste);
  store.WriteString(section, "ChildRef", ChildRef.empty() ? std::string("<None>") : ChildRef);
}

// An open frame gets the first chance at a paste. Any other command, or a paste while no frame has
// set its callback, goes to the base class.
bool TExternalData::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (external::RunFramePaste(cmd, OnFramePasteRoi)) {
    answer.clear();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Scene points (pen style 5) or an open polyline through them, tagged with the item's name.
void TExternalData::AddSceneVertices(const std::vector<XYZf>& points, const std::string& name, int penStyle) {
  // In the run's array scope: the scene keeps its own copy.
  void* a = NewTaggedVec(ArrState, kravik::t::XYZf, static_cast<int>(points.size()), name);
  if (!a) return;
  XYZf* d = vecData<XYZf>(a);
  for (size_t i = 0; i < points.size(); ++i) d[i] = points[i];
  AddSceneItem(a, penStyle, 1, 0, 0, false);
}

// Draws each value that can be read and skips the others, so a missing value does not make the run
// fail. Only an exception gives false; an empty list gives true.
bool TExternalData::Execute(void*) {
  bool result = false;
  // Declared outside the try block, so the arrays made during the run are released on return,
  // after an exception too.
  ArrScope scope(ArrState);
  try {
    if (TCheckerToolOverlay* o = Overlay()) o->Clear();
    const bool draw = Overlay() != nullptr;
    for (int i = 0; i < items_.Count(); ++i) {
      const TExternalDataItem& it = items_.Item(i);
      bool valid = false;
      switch (it.Type) {
        case tPoint: {
          XYf p{};
          if (GetPointValue(it.Name, p, valid) && draw)
            AddOverlayPolygon({LocalToPixPoint(*this, ArrState, p)}, it.Name, 5, 1, 4, 3, false);
          break;
        }
        case tLine: {
          Lin2f l{};
          if (GetLineValue(it.Name, l, valid) && draw)
            AddOverlayLines({LocalToPixLine(*this, ArrState, l)}, it.Name, 5, 0, 14, 3, false);
          break;
        }
        case tCircle: {
          Cir2f c{};
          if (GetCircleValue(it.Name, c, valid) && draw) {
            XYfArr pts;
            pts.reserve(72);
            // Turns a point about the centre by 0.08726646 rad, which is 5 degrees: 72 steps make
            // the full 360. The first point lies at angle 0 and the last at 355, so the start is
            // not repeated. Each point is mapped to pixels by itself, which lets the outline
            // follow a distorted mapping.
            const M33f step = MulM33f3(TranslationM33f(-c.x, -c.y), RotationM33f(0.08726646), TranslationM33f(c.x, c.y));
            XYf p{c.x + c.r, c.y};
            for (int k = 0; k < 72; ++k) {
              pts.push_back(p);
              p = TransformXYf(p, step);
            }
            AddOverlayPolygon(LocalToPixXYfArr(*this, ArrState, pts), it.Name, 0, 1, 0, 0, true);
          }
          break;
        }
        case tPoint3D: {
          XYZf p{};
          if (!GetPoint3DValue(it.Name, p, valid) || !draw) break;
          // With a point cloud the value is drawn in its scene. Without one it is drawn flat,
          // which needs a reference tool that provides a 3D system; if that is missing too,
          // nothing is drawn.
          if (ArrayImage) {
            // Into the scene of the point cloud, in the incoming pose.
            AddSceneVertices({TransformXYZfM43f(p, GetReference3D())}, it.Name, 5);
            break;
          }
          TCustomCheckerTool* ref = GetReferenceTool();
          if (ref && ref->ProvidedReferenceKinds.Kind3D)
            AddOverlayPolygon({ChildToPixPoint(*ref, ArrState, Child3DToChildPoint(*ref, ArrState, p))}, it.Name, 5, 1,
                              4, 3, false);
          break;
        }
        case tLine3D: {
          Lin3f l{};
          if (!GetLine3DValue(it.Name, l, valid) || !draw) break;
          if (ArrayImage) {
            const M43f pose = GetReference3D();
            AddSceneVertices({TransformXYZfM43f(l.p, pose), TransformXYZfM43f(Lin3fEnd(l), pose)}, it.Name, 0);
            break;
          }
          TCustomCheckerTool* ref = GetReferenceTool();
          if (ref && ref->ProvidedReferenceKinds.Kind3D) {
            const Lin2f l2 = Child3DToChildLine(*ref, ArrState, l);
            const XYf a = ChildToPixPoint(*ref, ArrState, l2.p);
            // The direction cannot be mapped like a point, since the mapping can include a shift.
            // Both ends are mapped instead, and the pixel direction is their difference.
            const XYf b = ChildToPixPoint(*ref, ArrState, {l2.p.x + l2.d.x, l2.p.y + l2.d.y});
            AddOverlayLines({Lin2f{a, {b.x - a.x, b.y - a.y}}}, it.Name, 5, 0, 14, 3, false);
          }
          break;
        }
        default:
          break;
      }
    }
    // Runs whether or not there is an overlay. A point or a circle's centre moves the origin and
    // keeps the incoming axes, while a line also turns them along its direction. The other types
    // leave ChildSystem alone.
    if (TExternalDataItem* ref = items_.Find(ChildRef)) {
      const M33f m = GetReferenceSystem();
      bool valid = false;
      if (ref->Type == tPoint) {
        XYf p{};
        if (GetPointValue(ref->Name, p, valid)) ChildSystem = external::SystemAt(m, p);
      } else if (ref->Type == tLine) {
        Lin2f l{};
        if (GetLineValue(ref->Name, l, valid)) ChildSystem = external::SystemAlong(m, l);
      } else if (ref->Type == tCircle) {
        Cir2f c{};
        if (GetCircleValue(ref->Name, c, valid)) ChildSystem = external::SystemAt(m, {c.x, c.y});
      }
    }
    result = true;
  } catch (const std::exception& e) {
    // Reported, so a failed update is not mistaken for an empty one.
    result = false;
    ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // Follows the outcome, so after an exception the reference counts as invalid.
  ReferenceValid = result;
  return result;
}

}  // namespace zyl
