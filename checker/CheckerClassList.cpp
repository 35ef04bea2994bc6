#include "checker/CheckerClassList.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/DebugPrint.h"

namespace zyl {

namespace {

const char* const kGroupNames[10] = {"Basic",    "Data",  "Geometry", "Edge", "Reference",
                                     "Advanced", "Wafer", "3D",       "3pty", "Custom"};
const char* const kStateCaptions[5] = {"Unknown", "Executed", "Guarded", "Error", "Inactive"};
const char* const kPlaneCaptions[4] = {"Default (no conversion)", "H - Hue", "S - Saturation",
                                       "I - Intensity"};
const char* const kValueTypeCaptions[16] = {
    "Scalar",   "Point",        "Line",           "Text",           "Logic",   "Point3D",
    "Line3D",   "Circle",       "Sphere3D",       "Plane3D",        "Polygon", "Polygon2D",
    "Polygon3D", "PolygonArray", "PolygonArray2D", "PolygonArray3D"};
const int kValueTypeComponents[16] = {1, 2, 4, 1, 1, 3, 6, 3, 4, 4, 1, 1, 1, 1, 1, 1};
const char* const kReserved[13] = {"system", "register", "toolbox",    "self",   "alias",
                                   "profibus", "curves", "vrk",        "script", "python",
                                   "statistics", "camera", "image"};

}  // namespace

int TCheckerClassList::Register(TCheckerToolClass cls) {
  if (!cls) return -1;
  for (TCheckerToolClass c : classes_)
    if (c == cls || SameText(c->ClassName, cls->ClassName)) return -1;
  classes_.push_back(cls);
  ids_.push_back(static_cast<int32_t>(classes_.size()));
  groups_.push_back(0);
  return Count() - 1;
}

TCheckerToolClass TCheckerClassList::GetClass(int index) const { return classes_.at(index); }

int TCheckerClassList::IndexOf(std::string_view className) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(classes_[i]->ClassName, className)) return i;
  return -1;
}

int TCheckerClassList::IndexOfId(int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (ids_[i] == id) return i;
  return -1;
}

TCheckerToolClass TCheckerClassList::FindClass(std::string_view className) const {
  int i = IndexOf(className);
  return i < 0 ? nullptr : classes_[i];
}

int TCheckerClassList::CheckedIndex(std::string_view className) const {
  int i = IndexOf(className);
  if (i < 0)
    throw ECheckerClassError("List index out of bounds (-1): class " + std::string(className) +
                             " is not registered");
  return i;
}

int32_t TCheckerClassList::GetId(std::string_view className) const {
  return ids_[CheckedIndex(className)];
}
void TCheckerClassList::SetId(std::string_view className, int32_t id) {
  ids_[CheckedIndex(className)] = id;
}
TToolGroup TCheckerClassList::GetGroup(std::string_view className) const {
  return groups_[CheckedIndex(className)];
}
void TCheckerClassList::SetGroup(std::string_view className, TToolGroup group) {
  groups_[CheckedIndex(className)] = group;
}

int TCheckerClassList::CountInGroup(TToolGroup group) const {
  int n = 0;
  for (TToolGroup g : groups_) n += (g == group);
  return n;
}

bool TCheckerClassList::UsesColorImage(std::string_view className) const {
  TCheckerToolClass c = FindClass(className);
  return c && c->UsesColorImage;
}

bool TCheckerClassList::Is3DTool(std::string_view className) const {
  TCheckerToolClass c = FindClass(className);
  return c && c->Is3DTool;
}

std::unique_ptr<TCustomCheckerTool> TCheckerClassList::CreateTool(
    TChecker& checker, std::string_view className, const std::string& toolName) const {
  TCheckerToolClass c = FindClass(className);
  if (!c || !c->Create) return nullptr;
  try {
    std::unique_ptr<TCustomCheckerTool> tool = c->Create(checker, toolName);
    if (tool) tool->AfterConstruction();
    return tool;
  } catch (const std::bad_alloc& e) {
    if (checker.OnWarning) checker.OnWarning(&checker, e.what());
    return nullptr;
  }
}

void TCheckerClassList::RegisterConfigFrame(std::string_view frameClassName,
                                            TConfigFrameFactory factory) {
  if (frameClassName.empty()) return;
  if (factory)
    frames_[std::string(frameClassName)] = std::move(factory);
  else if (auto it = frames_.find(frameClassName); it != frames_.end())
    frames_.erase(it);
}

TConfigFrameFactory TCheckerClassList::FindConfigFrame(std::string_view frameClassName) const {
  auto it = frames_.find(frameClassName);
  return it == frames_.end() ? TConfigFrameFactory() : it->second;
}

std::string TCheckerClassList::ConfigFrameClassOf(std::string_view className) const {
  TCheckerToolClass c = FindClass(className);
  return c ? c->ConfigFrameClass : std::string();
}

TConfigFrameFactory TCheckerClassList::FindConfigFrameFor(const TCustomCheckerTool& tool) const {
  std::string frame = ConfigFrameClassOf(tool.ClassName());
  return frame.empty() ? TConfigFrameFactory() : FindConfigFrame(frame);
}

void TCheckerClassList::Clear() {
  classes_.clear();
  ids_.clear();
  groups_.clear();
}

TCheckerClassList& CheckerClassList() {
  static TCheckerClassList list;
  return list;
}

bool RegisterCheckerTool(int32_t id, TCheckerToolClass cls, TToolGroup group) {
  TCheckerClassList& list = CheckerClassList();
  if (list.Register(cls) < 0) return false;
  list.SetId(cls->ClassName, id);
  list.SetGroup(cls->ClassName, group);
  return true;
}

std::string ToolTypeName(std::string_view className) {
  if (CheckerClassList().FindClass(className) && !className.empty())
    return std::string(className.substr(1));
  return std::string(className);
}

std::string ToolGroupName(TToolGroup group) { return group < 10 ? kGroupNames[group] : ""; }
std::string ToolGroupCaption(TToolGroup group) { return ToolGroupName(group); }

TToolGroup ToolGroupByName(std::string_view name) {
  for (int g = 0; g < 10; ++g)
    if (SameText(kGroupNames[g], name)) return static_cast<TToolGroup>(g);
  return 9;
}

std::string ToolGroupOfClass(std::string_view className) {
  return ToolGroupName(CheckerClassList().GetGroup(className));
}

std::string ToolStateCaption(TToolState state) { return state < 5 ? kStateCaptions[state] : ""; }

void ColorPlaneCaption(TColorPlane plane, std::string& text) {
  if (plane < 4) text = kPlaneCaptions[plane];
}

std::string ColorPlaneCaption(TColorPlane plane) {
  std::string s;
  ColorPlaneCaption(plane, s);
  return s;
}

TColorPlane ColorPlaneByCaption(std::string_view text) {
  for (int p = 3; p >= 0; --p)
    if (text == kPlaneCaptions[p]) return static_cast<TColorPlane>(p);
  return 255;
}

void SplitColorPlaneSuffix(std::string_view name, std::string& baseName, TColorPlane& plane) {
  plane = 0;
  baseName = std::string(name);
  if (name.size() <= 2 || name[name.size() - 2] != '.') return;
  switch (UpperAscii(name.back())) {
    case 'H': plane = 1; break;
    case 'S': plane = 2; break;
    case 'I': plane = 3; break;
    default: return;
  }
  baseName = std::string(name.substr(0, name.size() - 2));
}

int ValueTypeComponentCount(int code) {
  code &= 0x7F;
  return code < 16 ? kValueTypeComponents[code] : 0;
}

std::string ValueTypeCaption(int code) {
  code &= 0x7F;
  return code < 16 ? kValueTypeCaptions[code] : std::string();
}

int ValueTypeByCaption(std::string_view text) {
  for (int c = 0; c < 16; ++c)
    if (text == kValueTypeCaptions[c]) return c;
  return 0;
}

std::string MapLegacyToolClassName(std::string_view className) {
  if (className == "TExternalDataTool") return "TExternalScalar";
  return std::string(className);
}

void PrintToolClassReport() { PrintToolClassReport(CheckerClassList()); }

void PrintToolClassReport(const TCheckerClassList& list) {
  const std::string rule(80, '-');
  DebugPrint(rule);
  DebugPrintFmt("%3s %3s %-15s %s", "#", "ID", "Group", "Name");
  DebugPrint(rule);
  int printed = 0;
  int32_t maxId = 0;
  for (int i = 0; i < list.Count(); ++i) maxId = std::max(maxId, list.IdAt(i));
  for (int32_t id = 1; printed < list.Count() && id <= maxId; ++id) {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.IdAt(i) != id) continue;
      ++printed;
      const std::string& cn = list.GetClass(i)->ClassName;
      std::string type = cn.empty() ? cn : cn.substr(1);
      TToolGroup g = list.GroupAt(i);
      DebugPrintFmt("%3d %3d %-15s %s", printed, id, g < 10 ? kGroupNames[g] : "", type.c_str());
    }
  }
  DebugPrint(rule);
}

bool IsValidName(std::string_view text) {
  if (text.empty()) return false;
  return text.find_first_of(".,;:=<>{}[]()\"'") == std::string_view::npos;
}

bool IsValidToolName(std::string_view text) {
  return IsValidName(text) && text.find('-') == std::string_view::npos;
}

bool IsReservedToolName(std::string_view text) {
  for (const char* w : kReserved)
    if (SameText(w, text)) return true;
  return false;
}

}  // namespace zyl
