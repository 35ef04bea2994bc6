// The process-wide catalogue of tool classes, and the small vocabulary tables shared by
// the tool framework: tool groups, tool states, colour planes, value types, name rules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/AsciiCase.h"

class QWidget;  // forward declaration only, engine stays widget-free

namespace zyl {

class TChecker;
class TCustomCheckerTool;

using TToolGroup = uint8_t;   // 0..9, see ToolGroupName
using TToolState = uint8_t;   // 0 Unknown, 1 Executed, 2 Guarded, 3 Error, 4 Inactive
using TColorPlane = uint8_t;  // 0 as is, 1 hue, 2 saturation, 3 intensity

namespace toolstate {
constexpr TToolState Unknown = 0, Executed = 1, Guarded = 2, Error = 3, Inactive = 4;
}

// What the registry knows of a tool class: its class name ("TBlob2"), how to construct an
// instance for a tool list, and the class operations answered without an instance.
struct TToolClassInfo {
  std::string ClassName;
  std::function<std::unique_ptr<TCustomCheckerTool>(TChecker&, const std::string&)> Create;
  bool UsesColorImage = false;
  bool Is3DTool = false;
  bool SupportsTemplates = false;
  // The class name of the tool's configuration frame ("TBlob2Config"); empty when none.
  std::string ConfigFrameClass;
};

// Builds the configuration frame of a tool as a child of parent; the UI layer registers one
// per frame class name (tools/<family>/ui at registration).
using TConfigFrameFactory = std::function<QWidget*(TCustomCheckerTool& tool, QWidget* parent)>;
using TCheckerToolClass = const TToolClassInfo*;

// Thrown by the registry's parallel-entry accessors for a class name that is not registered.
class ECheckerClassError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class TCheckerClassList {
 public:
  // Appends the class (id = index + 1, group 0) and answers its index; -1 when a class of
  // that identity or class name is in the list already.
  int Register(TCheckerToolClass cls);
  int Count() const { return static_cast<int>(classes_.size()); }
  TCheckerToolClass GetClass(int index) const;
  // Case-insensitive class-name lookup; -1 when none.
  int IndexOf(std::string_view className) const;
  int IndexOfId(int32_t id) const;
  TCheckerToolClass FindClass(std::string_view className) const;

  // Raise ECheckerClassError for names that are not registered.
  int32_t GetId(std::string_view className) const;
  void SetId(std::string_view className, int32_t id);
  TToolGroup GetGroup(std::string_view className) const;
  void SetGroup(std::string_view className, TToolGroup group);
  int32_t IdAt(int index) const { return ids_.at(index); }
  TToolGroup GroupAt(int index) const { return groups_.at(index); }

  int CountInGroup(TToolGroup group) const;
  bool UsesColorImage(std::string_view className) const;
  bool Is3DTool(std::string_view className) const;

  // A new tool of the named class for the list; none for an unknown class.  Out of memory
  // goes to the list's OnWarning and answers none; other exceptions pass on.
  std::unique_ptr<TCustomCheckerTool> CreateTool(TChecker& checker, std::string_view className,
                                                 const std::string& toolName) const;

  // Configuration frames by frame class name (case-insensitive); a second registration of a
  // name replaces the first.  FindConfigFrame answers an empty factory when none is known.
  void RegisterConfigFrame(std::string_view frameClassName, TConfigFrameFactory factory);
  TConfigFrameFactory FindConfigFrame(std::string_view frameClassName) const;
  // The frame class name a registered tool class carries; empty for unknown classes.
  std::string ConfigFrameClassOf(std::string_view className) const;
  // The frame factory for a tool: through its class's frame class name; empty when none.
  TConfigFrameFactory FindConfigFrameFor(const TCustomCheckerTool& tool) const;

  // Removes every class (for tests that build a registry of their own); frames stay.
  void Clear();

 private:
  int CheckedIndex(std::string_view className) const;
  std::vector<TCheckerToolClass> classes_;
  std::vector<int32_t> ids_;
  std::vector<TToolGroup> groups_;
  std::map<std::string, TConfigFrameFactory, TextLess> frames_;
};

// The global registry.
TCheckerClassList& CheckerClassList();

// Registers the frame class F, made with its parent alone, under a frame class name (for the
// ui libraries, where F is a complete widget type).
template <class F>
void RegisterConfigFrameOf(std::string_view frameClassName) {
  CheckerClassList().RegisterConfigFrame(frameClassName,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* { return new F(parent); });
}

// Register, SetId, SetGroup; false (and nothing changed) for a class already registered.
bool RegisterCheckerTool(int32_t id, TCheckerToolClass cls, TToolGroup group);

namespace detail {
template <class T>
std::string ConfigFrameClassOfType() {
  if constexpr (requires { T::ConfigFrameClass; })
    return std::string(T::ConfigFrameClass);
  else
    return std::string();
}
}  // namespace detail

// Describes a tool class T: T(TChecker&, const std::string&) and the static class operations
// T::ClassUsesColorImage(), T::ClassIs3DTool(), T::ClassSupportsTemplates() (defaults in the
// tool base); T::ConfigFrameClass, when T declares it, names its configuration frame.  The
// answered object lives as long as the process (one per T: the first name given holds).
template <class T>
TCheckerToolClass ToolClassOf(const char* className) {
  static const TToolClassInfo info{
      className,
      [](TChecker& checker, const std::string& name) -> std::unique_ptr<TCustomCheckerTool> {
        return std::make_unique<T>(checker, name);
      },
      T::ClassUsesColorImage(), T::ClassIs3DTool(), T::ClassSupportsTemplates(),
      detail::ConfigFrameClassOfType<T>()};
  return &info;
}

// The same for a tool that names itself: T::ToolClassName ("TLogicTool").
template <class T>
  requires requires { T::ToolClassName; }
TCheckerToolClass ToolClassOf() {
  return ToolClassOf<T>(T::ToolClassName);
}

std::string ToolTypeName(std::string_view className);
std::string ToolGroupName(TToolGroup group);
std::string ToolGroupCaption(TToolGroup group);
TToolGroup ToolGroupByName(std::string_view name);
std::string ToolGroupOfClass(std::string_view className);
std::string ToolStateCaption(TToolState state);
// The caption of the plane; `text` is left unchanged for planes without one.
void ColorPlaneCaption(TColorPlane plane, std::string& text);
std::string ColorPlaneCaption(TColorPlane plane);
TColorPlane ColorPlaneByCaption(std::string_view text);
void SplitColorPlaneSuffix(std::string_view name, std::string& baseName, TColorPlane& plane);
// Value type codes (TValueType of the named values); bit 7 of a code is ignored.
int ValueTypeComponentCount(int code);
std::string ValueTypeCaption(int code);
int ValueTypeByCaption(std::string_view text);
std::string MapLegacyToolClassName(std::string_view className);
void PrintToolClassReport();
void PrintToolClassReport(const TCheckerClassList& list);

bool IsValidName(std::string_view text);
bool IsValidToolName(std::string_view text);
bool IsReservedToolName(std::string_view text);

}  // namespace zyl
