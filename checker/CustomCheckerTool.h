// The base class of every inspection tool: name, run state, results and local values, the
// links to earlier tools of the same list, guard, dynamic parameters, reference systems and
// reporting through the owning tool list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/ReportKind.h"
#include "checker/ToolSettings.h"
#include "checker/ToolValues.h"
#include "foundation/NamedValues.h"
#include "foundation/PositionManager.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

class QWidget;

namespace zyl {

class IXInifile;
class TChecker;
class TConfigVariantTool;
class TCustomToolBox;
class TDynVar;
class TDynFloat;
class TDynInt;
class TDynString;
class TDynBool;
struct TDynXYf;
struct TDynXYZf;
struct TDynXYZWf;
struct TDynXYi;
class TToolGuard;
class TToolTemplate;
class TVisualCheckerTool;
class TZylCmd;
struct TToolAction;
class IToolResultDialog;

// Reference kinds: element 0 the 2D system, element 1 the 3D pose.
struct TReferenceKinds {
  bool Kind2D = false;
  bool Kind3D = false;
};

// The identity pose (rotation rows 0..2, translation row 3 zero).
inline constexpr M43f IdentityPoseM43f{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};

// The tool's dynamic parameters (owning).
using TDynList = std::vector<std::unique_ptr<TDynVar>>;
// Tells whether any parameter of the list is linked to a result of the tool.
bool DynListLinksTo(const TDynList& list, const TCustomCheckerTool* tool);

class TCustomCheckerTool : public TDescriptorOwner, public TReportSender {
 public:
  using TToolEvent = std::function<void(TChecker* sender)>;  // the list that resets or inspects
  using TSubscriberEvent = std::function<void(TCustomCheckerTool* sender)>;

  // Construction leaves the virtual setup to AfterConstruction (DefineItems, then the
  // standard results); the registry and CreateCheckerTool call it.
  TCustomCheckerTool(TChecker& checker, const std::string& name);
  virtual ~TCustomCheckerTool();
  TCustomCheckerTool(const TCustomCheckerTool&) = delete;
  TCustomCheckerTool& operator=(const TCustomCheckerTool&) = delete;
  void AfterConstruction();

  // The class name ("TBlob2"); its registry entry carries the class operations.
  virtual std::string ClassName() const = 0;
  static bool ClassUsesColorImage() { return false; }
  static bool ClassIs3DTool() { return false; }
  static bool ClassSupportsTemplates() { return false; }

  // ---- virtual operations, in slot order ----
  virtual void DefineItems() = 0;
  virtual M33f GetReferenceSystem();
  virtual M33f GetResultReferenceSystem();
  virtual M43f GetReference3D();
  virtual M33f GetCameraReferenceSystem();
  // The tool's own keys; nothing in the base.
  virtual void ReadConfig(IXInifile& store, const std::string& section);
  // The base erases the section when its "Tool" key names another class.
  virtual void WriteConfig(IXInifile& store, const std::string& section);
  virtual TCustomCheckerTool* SourceTool() { return nullptr; }
  // Class operations, answered through the registry (false for unregistered classes).
  virtual bool UsesColorImage() const;
  virtual bool Is3DTool() const;
  virtual bool SupportsTemplates() const;
  virtual bool IsCalibrationTool() const { return false; }
  virtual bool IsGlobalPositionTool() const { return false; }
  virtual bool IsMap3DTool() const { return false; }
  virtual bool Is3DReferenceOrigin() const { return false; }
  // A logic tool whose outcome is set by hand instead of by its conditions.
  virtual bool HasManualOverride() const { return false; }
  virtual void Reset();
  // "RESET" resets; "GET"/"SET" of "LOCALS" (and "CENTER" for template tools) answer empty;
  // anything else is reported and answered false.
  virtual bool ExecuteCmd(TZylCmd& cmd, std::string& answer);
  virtual bool DependsOn(const TCustomCheckerTool* tool) const;
  virtual void Prepare();
  // The image is whatever the image cache hands out (none for tools without image).
  virtual bool Execute(void* image) = 0;
  // With the settings of the moment, Execute writes into the image it is handed: the cache
  // then hands out its own copy (TImageCache::GetWritableMatrix), never the bitmap's pixels.
  virtual bool WritesImageInPlace() const { return false; }
  // The tool as a visual tool (one with an overlay), or null.
  virtual TVisualCheckerTool* AsVisual() { return nullptr; }

  // ---- identity ----
  TChecker& Checker() const { return checker_; }
  const std::string& GetName() const { return name_; }
  // Expires when the tool goes: links that may outlive the tool (overlays kept by a view)
  // hold this instead of trusting a plain pointer.
  std::weak_ptr<const int> LifeToken() const { return life_; }
  // Renames both descriptors too; the tool list's RenameTool is the checked way.
  void SetName(const std::string& name);
  std::string GetFullName() const;
  int NestingDepth() const;
  bool IsInToolBox() const;
  TCustomToolBox* GetToolBox() const;
  TToolGroup ClassGroup() const;
  TCustomCheckerTool* NextTool() const;
  bool IsToolBefore(const TCustomCheckerTool* tool) const;
  bool IsResultBefore(const TVectorItem* item) const;
  // The tool that owns a result item (the item's descriptor's owner).
  static TCustomCheckerTool* ToolOfItem(const TVectorItem* item);

  // ---- state ----
  TToolState State() const { return state_; }
  void SetState(TToolState state);
  bool GetActive() const { return state_ != toolstate::Inactive; }
  void SetActive(bool active);

  // ---- reporting ----
  void SetStatusText(const std::string& text);
  void ReportInfo(const std::string& text);
  void ReportError(const std::string& text);
  void ReportConfigError(const std::string& text);

  // ---- links (non-owning; the tool list clears them when the target goes away) ----
  TCustomCheckerTool* Reference() const { return reference_; }
  TCustomCheckerTool* ResultReference() const { return resultReference_; }
  TConfigVariantTool* ConfigVariant() const { return configVariant_; }
  // The position of the variant tool's current variant; 0 without a variant tool or when
  // the current name is none of its variants.
  int VariantIndex() const;
  void SetReference(TCustomCheckerTool* tool);
  void SetResultReference(TCustomCheckerTool* tool);
  void SetConfigVariant(TCustomCheckerTool* tool);
  bool VariantSwitching() const;
  void SetGuardText(const std::string& text);
  std::string GetGuardText() const;
  bool HasGuard() const;
  std::string GetGuardCaption() const;
  bool GuardPasses();
  TToolGuard* Guard() const { return guard_.get(); }
  bool ReferenceReady() const;
  bool ResultReferenceReady() const;
  TCustomCheckerTool* GetReferenceTool() const;
  TVectorItem* FindImageRef(const std::string& toolName) const;
  TVectorItem* ImageRef() const { return imageRef_; }
  void SetImageRef(TVectorItem* item) { imageRef_ = item; }
  void SetThreadExecute(bool on) { ThreadExecute = on && ThreadingAllowed; }
  void SetGroup(const std::string& group);
  const std::string& Group() const { return group_; }

  // Called by the tool list when a tool leaves it, and when result items of a tool are
  // about to be removed: every link to them is dropped.
  virtual void ForgetTool(const TCustomCheckerTool* tool);
  virtual void ForgetItems(const std::vector<const TVectorItem*>& items);
  // Drops every link of this tool (to any tool); `only`, when given, limits it to the
  // dynamic parameters that resolve in that list.
  void DropLinks(const TChecker* only = nullptr);

  // ---- image ----
  int GetImageIndex() const;
  TColorPlane GetColorPlane() const;

  // The image a tool reads, under the image lock (the tool list's lock, which its image
  // cache shares): while the access lives no other thread can replace the image and free
  // the matrix.  A threaded tool reads its image only through one.
  class TImageAccess {
   public:
    TImageAccess(std::unique_lock<std::recursive_mutex> lock, void* matrix)
        : lock_(std::move(lock)), matrix_(matrix) {}
    void* Matrix() const { return matrix_; }
    void Release() {
      matrix_ = nullptr;
      if (lock_.owns_lock()) lock_.unlock();
    }

   private:
    std::unique_lock<std::recursive_mutex> lock_;
    void* matrix_;
  };
  // Takes the image lock and answers the matrix to read: the image handed to Execute, or,
  // when that came from the image cache (ImageFromCache), the cache's current matrix of the
  // tool's image index and plane (the one queued may have been replaced since).
  TImageAccess AccessImage(void* image);
  // The image lock alone (the cache's when the list has one, else the list's own).
  std::unique_lock<std::recursive_mutex> LockImages() const;
  // Set by the tool list for the run in progress: the image handed to Execute is the
  // cache's matrix for GetImageIndex / GetColorPlane.
  bool ImageFromCache = false;

  // ---- calibration ----
  // The calibration of the reference chain's root (the enclosing toolbox's when the root
  // has none); null when uncalibrated.
  virtual void* GetCalibration();
  // The same for another tool (keeps GetCalibration(tool) usable inside tool members).
  static void* GetCalibration(const TCustomCheckerTool& tool) {
    return const_cast<TCustomCheckerTool&>(tool).GetCalibration();
  }
  // The tool's own calibration array (not owned: the caller keeps it alive and clears it
  // before freeing it); null clears.  Ignored while the tool has a Reference.
  virtual void SetCalibration(void* calibration);
  void* OwnCalibration() const { return calibration_; }

  // ---- results (see ToolValues.cpp) ----
  // Asks the processor to fetch what a run of the tool reads, in stages some tools ahead of
  // the run: 0 the tool itself, 1 its lists of values, 2 its first values.
  void PrefetchRun(int stage) const;
  TVectorDescriptor& Results() { return results_; }
  const TVectorDescriptor& Results() const { return results_; }
  TVectorDescriptor& Locals() { return locals_; }
  const TVectorDescriptor& Locals() const { return locals_; }
  double GetResultFloat(const std::string& name) const;
  void SetResultFloat(const std::string& name, double value);

  int ResultInsertIndex() const;
  void MarkUserResultItems(int index, int count, bool flag);
  TVectorItem* AddFloatResult(const std::string& name, const std::string& caption, int precision,
                              const std::string& unit, bool userResult = false);
  TVectorItem* AddPointResult(const std::string& name, const std::string& caption, int precision,
                              const std::string& unit, bool userResult = false);
  TVectorItem* AddLineResult(const std::string& name, const std::string& caption, int precision,
                             const std::string& unit, bool userResult = false);
  TVectorItem* AddLineExResult(const std::string& name, const std::string& caption, int precision,
                               const std::string& unit, bool userResult = false);
  TVectorItem* AddTextResult(const std::string& name, const std::string& caption,
                             bool userResult = false);
  TVectorItem* AddLogicResult(const std::string& name, const std::string& caption,
                              bool userResult = false);
  TVectorItem* AddPoint3DResult(const std::string& name, const std::string& caption, int precision,
                                const std::string& unit, bool userResult = false);
  TVectorItem* AddLine3DResult(const std::string& name, const std::string& caption, int precision,
                               const std::string& unit, bool userResult = false);
  TVectorItem* AddLineEx3DResult(const std::string& name, const std::string& caption,
                                 int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddCircleResult(const std::string& name, const std::string& caption, int precision,
                               const std::string& unit, bool userResult = false);
  TVectorItem* AddSphere3DResult(const std::string& name, const std::string& caption,
                                 int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddPlane3DResult(const std::string& name, const std::string& caption, int precision,
                                const std::string& unit, bool userResult = false);
  TVectorItem* AddFloatArrayResult(const std::string& name, const std::string& caption,
                                   int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddXYArrayResult(const std::string& name, const std::string& caption,
                                int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddXYCenterArrayResult(const std::string& name, const std::string& caption,
                                      int precision, const std::string& unit,
                                      bool userResult = false);
  TVectorItem* AddXYZArrayResult(const std::string& name, const std::string& caption,
                                 int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddFloatArrArrResult(const std::string& name, const std::string& caption,
                                    int precision, const std::string& unit,
                                    bool userResult = false);
  TVectorItem* AddXYArrArrResult(const std::string& name, const std::string& caption,
                                 int precision, const std::string& unit, bool userResult = false);
  TVectorItem* AddXYZArrArrResult(const std::string& name, const std::string& caption,
                                  int precision, const std::string& unit, bool userResult = false);
  // Codes 0..15; nothing (none) for other codes.
  TVectorItem* AddResultOfType(const std::string& name, const std::string& caption, int valueType,
                               int precision, const std::string& unit, bool userResult = false);
  // Removes `count` results from `index` (links of other tools to them are dropped first).
  void DeleteResultItems(int index, int count);

  bool SetFloatValue(const std::string& name, double value, bool valid = true);
  bool SetBoolValue(const std::string& name, bool value, bool valid = true);
  bool SetStringValue(const std::string& name, const std::string& value, bool valid = true);
  bool SetPointValue(const std::string& name, const XYf& value, bool valid = true);
  bool SetLineValue(const std::string& name, const Lin2f& value, bool valid = true);
  bool SetLineExValue(const std::string& name, const Lin2f& value, bool valid = true);
  bool SetPoint3DValue(const std::string& name, const XYZf& value, bool valid = true);
  bool SetLine3DValue(const std::string& name, const Lin3f& value, bool valid = true);
  bool SetLineEx3DValue(const std::string& name, const Lin3f& value, bool valid = true);
  bool SetPlane3DValue(const std::string& name, const XYZWf& value, bool valid = true);
  bool SetCircleValue(const std::string& name, const Cir2f& value, bool valid = true);
  bool SetSphere3DValue(const std::string& name, const Cir3f& value, bool valid = true);
  bool SetFloatArrayValue(const std::string& name, const floatArr& value, bool valid = true);
  bool SetXYArrayValue(const std::string& name, const XYfArr& value, bool valid = true);
  bool SetXYZArrayValue(const std::string& name, const XYZfArr& value, bool valid = true);
  bool SetXYArrArrValue(const std::string& name, const XYfArrArr& value, bool valid = true);

  bool GetFloatValue(const std::string& name, double& value, bool& valid) const;
  bool GetBoolValue(const std::string& name, bool& value, bool& valid) const;
  bool GetStringValue(const std::string& name, std::string& value, bool& valid) const;
  bool GetPointValue(const std::string& name, XYf& value, bool& valid) const;
  bool GetLineValue(const std::string& name, Lin2f& value, bool& valid) const;
  bool GetLineExValue(const std::string& name, Lin2f& line, XYf& end, double& length,
                      double& angle, bool& valid) const;
  bool GetPoint3DValue(const std::string& name, XYZf& value, bool& valid) const;
  bool GetLine3DValue(const std::string& name, Lin3f& value, bool& valid) const;
  bool GetPlane3DValue(const std::string& name, XYZWf& value, bool& valid) const;
  bool GetCircleValue(const std::string& name, Cir2f& value, bool& valid) const;
  bool GetSphere3DValue(const std::string& name, Cir3f& value, bool& valid) const;
  bool GetXYArrayValue(const std::string& name, XYfArr& value, bool& valid) const;

  std::vector<TVectorPointItem> ListPointItems(bool is3D) const;
  std::vector<TVectorPointItem> ListLineItems(bool is3D) const;
  std::vector<TVectorPointItem> ListPlaneItems() const;
  std::vector<TVectorPointItem> ListCircleItems() const;
  std::vector<TVectorPointItem> ListSphereItems() const;
  std::vector<TVectorPointItem> ListTextItems() const;
  // Kind 1 float, 2 point, 3 3D point arrays.
  std::vector<TVectorPointItem> ListArrayItems(int kind) const;

  static bool IsLogicResultItem(const TVectorItem* item);
  static void SetLogicResultItem(TVectorItem* item, bool flag);
  static bool IsUserResultItem(const TVectorItem* item);
  bool AreUserResultItems(int index, int count) const;
  bool ResultItemsValid(int index, int count) const;
  bool RenameResult(const std::string& oldName, const std::string& oldCaption,
                    const std::string& newName, const std::string& newCaption, int valueType);
  bool MoveResult(const std::string& name, int valueType, int index);
  bool CopyResultDisplaySettings(const TCustomCheckerTool& source, const std::string& sourceName,
                                 const std::string& ownName, int valueType);
  static std::string IndexedName(const std::string& name, int index);

  // Another tool's result read through the tool list and converted into this tool's incoming
  // system; the answer is the value's valid flag (false without a referenced tool).
  bool GetReferencedPoint(const TVectorPointItem& ref, XYf& value);
  bool GetReferencedLine(const TVectorPointItem& ref, Lin2f& value);
  bool GetReferencedCircle(const TVectorPointItem& ref, Cir2f& value);
  bool GetReferencedXYArray(const TVectorPointItem& ref, XYfArr& value);
  bool GetReferencedPoint3D(const TVectorPointItem& ref, XYZf& value);
  bool GetReferencedLine3D(const TVectorPointItem& ref, Lin3f& value);
  // The point read as a direction: rotated only.
  bool GetReferencedDirection3D(const TVectorPointItem& ref, XYZf& value);
  bool GetReferencedPlane3D(const TVectorPointItem& ref, XYZWf& value);
  bool GetReferencedText(const TVectorPointItem& ref, std::string& value);

  // "XYplane" (Plane3D) and "XAxis", "YAxis", "ZAxis" (Line3D): the tool's own 3D reference
  // expressed in its result system.
  void AddXYPlaneResult();
  void AddAxesResults();
  void SetXYPlaneResult();
  void SetAxesResults();
  // ChildReference3D combined with the inverse of the result system's pose.
  M43f ResultPose3D();

  // ---- dynamic parameters ----
  TDynList& DynamicValues() { return dynamicValues_; }
  const TDynList& DynamicValues() const { return dynamicValues_; }
  TDynFloat* AddDynFloat(const std::string& name, bool linkable, float def);
  TDynFloat* AddDynFloatLinked(const std::string& name, const std::string& linkKey, float def);
  TDynInt* AddDynInt(int32_t def, const std::string& name, bool linkable);
  TDynInt* AddDynIntLinked(int32_t def, const std::string& name, const std::string& linkKey);
  TDynString* AddDynString(const std::string& def, const std::string& name, bool linkable);
  TDynString* AddDynStringLinked(const std::string& def, const std::string& name,
                                 const std::string& linkKey);
  TDynBool* AddDynBool(bool def, const std::string& name);
  // Compound parameters are owned by the tool; their components are entered in the list.
  TDynXYf* AddDynXYf(const XYf& def, const std::string& name, bool linkable);
  TDynXYf* AddDynXYfKeys(const XYf& def, const std::string& xKey, const std::string& yKey);
  TDynXYf* AddDynXYfLinked(const XYf& def, const std::string& xKey, const std::string& yKey,
                           const std::string& xLinkKey, const std::string& yLinkKey);
  TDynXYZf* AddDynXYZf(const XYZf& def, const std::string& name, bool linkable);
  TDynXYZf* AddDynXYZfKeys(const XYZf& def, const std::string& xKey, const std::string& yKey,
                           const std::string& zKey);
  TDynXYZWf* AddDynXYZWf(const XYZWf& def, const std::string& name, bool linkable);
  TDynXYi* AddDynXYi(const XYi& def, const std::string& name, bool linkable);
  // Toolbox variants: linkable, resolved in the toolbox's inner list.
  TDynInt* AddInnerDynInt(int32_t def, const std::string& name);
  TDynString* AddInnerDynString(const std::string& def, const std::string& name);
  TDynXYZf* AddInnerDynXYZf(const XYZf& def, const std::string& name);
  void ReadDynParams(IXInifile& store, const std::string& section);
  void WriteDynParams(IXInifile& store, const std::string& section);
  bool DynParamsValid() const;

  // ---- stored settings (ToolSettings.cpp) ----
  // The common keys: read in their defined order (defaults written back), written likewise.
  void ReadSettings(IXInifile& store, const std::string& section);
  void WriteSettings(IXInifile& store, const std::string& section);
  // The results' display settings (section.Parameters) and the scripts (section.Scripts).
  void ReadValuesAndScripts(IXInifile& store, const std::string& section);
  void WriteValuesAndScripts(IXInifile& store, const std::string& section);
  // A whole tool section; a template-bound tool keeps only "CENTER"/"ROI" and "LOCALS".
  void LoadFromBag(IXInifile& store, const std::string& section);
  void SaveToBag(IXInifile& store, const std::string& section);
  // The tool's section as XML text (from the list's store when it holds the section).
  std::string GetConfigText();
  // Replaces the tool's section of the list's store and reloads; nothing without a store.
  void SetConfigText(const std::string& text);
  // Typed result references stored as a tool-name key and a result-name key.
  void ReadPointRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                    const std::string& nameKey, TVectorPointItem& ref, bool is3D);
  void WritePointRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                     const std::string& nameKey, const TVectorPointItem& ref);
  void ReadLineRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                   const std::string& nameKey, TVectorPointItem& ref, bool is3D);
  void WriteLineRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                    const std::string& nameKey, const TVectorPointItem& ref);
  void ReadPlaneRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                    const std::string& nameKey, TVectorPointItem& ref);
  void WritePlaneRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                     const std::string& nameKey, const TVectorPointItem& ref);
  void ReadCircleRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                     const std::string& nameKey, TVectorPointItem& ref);
  void WriteCircleRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                      const std::string& nameKey, const TVectorPointItem& ref);
  void ReadTextRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                   const std::string& nameKey, TVectorPointItem& ref);
  void WriteTextRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                    const std::string& nameKey, const TVectorPointItem& ref);
  void ReadArrayRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                    const std::string& nameKey, TVectorPointItem& ref, int kind);
  void WriteArrayRef(IXInifile& store, const std::string& section, const std::string& toolKey,
                     const std::string& nameKey, const TVectorPointItem& ref);

  // ---- templates ----
  // The bound template, looked up by name in the list's template list (none when gone).
  TToolTemplate* Template() const;
  const std::string& TemplateName() const { return templateName_; }
  // Binds the tool and loads it from the template; a template of another class, or one an
  // enclosing toolbox is bound to, is refused with a configuration error.
  void SetTemplate(TToolTemplate* tmpl);
  bool CanUseTemplate(const TToolTemplate* tmpl) const;
  // The template list's change handler: reloads from the template file, keeping the tool's own
  // "CENTER" and "LOCALS", when tmpl is the bound template and the sender is not this tool.
  void TemplateChanged(const TCustomCheckerTool* sender, TToolTemplate& tmpl);
  // The tool's own "GET"/"SET" answer for an object ("CENTER", "ROI", "LOCALS").
  bool GetObjectText(const std::string& object, std::string& text);
  bool SetObjectText(const std::string& object, const std::string& text);
  // "SET" of "ROI" with the points as a brace-enclosed list (5 significant digits).
  bool SetRoiPoints(const XYfArr& points);
  bool SetRoiPoint(const XYf& point);
  // The "CENTER" object as x, y and angle; false when the tool has no centre.
  bool GetCenter(float& x, float& y, float& angle);
  bool SetCenter(const XYf& point, float angle);

  // ---- actions and clipboard ----
  // Runs the action's command; "SOURCE=CLIPBOARD" becomes "VALUE=" with the pasted point
  // list (or the clipboard text).  On success announces the change (flag bit 0) and clears
  // the clipboard (bit 1, or when points were pasted).
  bool ExecuteAction(const TToolAction& action);
  // Fired by ExecuteAction instead of the list's change event while a frame is open.
  std::function<void()> OnConfigFrameChanged;
  // Shows a script fault in the open configuration frame's script view (script name,
  // message, line inside the script; 0 when unknown); set by the frame while it is bound.
  std::function<void(const std::string& script, const std::string& message, int line)> OnScriptError;
  void CopyText(const std::string& text);
  std::string PasteText();
  // The clipboard's point list in the incoming system (of the toolbox's selected inner
  // tool when there is one); false without points.
  bool PasteRoiPoints(int& kind, XYfArr& points);
  bool PasteRoi(XYfArr& points);
  // The points, from the incoming system to pixels, as a list of that kind ("" for none).
  void CopyRoiPoints(const XYfArr& points, int kind);
  // The tool whose own calibration is the one in use (this list first, then the toolbox's).
  TCustomCheckerTool* GetCalibrationTool();

  // ---- result dialog ----
  // Makes the dialog on first use (placed from ResultPositions, owned by `owner`), captions
  // it "Results for <full name>", shows and repaints it.  Nothing without a dialog factory.
  void ShowResults(QWidget* owner);
  // Closes (storing its position) and frees it.
  void CloseResults();
  // The dialog while it exists; none otherwise.
  IToolResultDialog* ResultDialog() const;
  bool ResultsVisible() const;
  // Refreshes the rows of a visible dialog (after every execution).
  void RefreshResults();

  // ---- scripts ----
  TToolScriptList& Scripts() { return scripts_; }
  const TToolScriptList& Scripts() const { return scripts_; }
  // "py" + the full name with non-alphanumerics as "_", made unique in the list.
  std::string ScriptClassName() const;
  bool RegisterScriptClass();
  bool UnregisterScriptClass();
  // Runs "instance.name(args)"; false when no class, the script is missing, inactive or
  // empty, or a fault reached the tool.
  bool RunScript(const std::string& name, const std::string& args, std::string& answer);
  // Ran and answered "1" (expectOne) or "0" (otherwise).
  bool RunScriptTest(const std::string& name, const std::string& args, bool expectOne);

  // ---- execution support ----
  // Reports and clears an array-library fault left in the tool's state (an error text, or
  // scopes or trace entries beyond those open before the run); false when one was.
  bool CheckArrayErrors(int baseChains = 0, int baseTrace = 0);
  // Set by the configuration frame while it is open: threaded tools then run directly.
  bool ConfigFrameOpen = false;
  // Set by the open configuration frame: its parent window as a number (scripts read it);
  // empty while no frame is open.
  std::function<uintptr_t()> ConfigFrameHandle;
  // The remembered window positions of the configuration and the result dialog (stored under
  // GUI.Config and GUI.Results).
  TPositionManager ConfigPositions{this};
  TPositionManager ResultPositions{this};

  // ---- subscriptions: told when the tool is destroyed ----
  void Subscribe(const void* owner, TSubscriberEvent event);
  void Unsubscribe(const void* owner);

  // ---- public members ----
  int32_t ImageIndex = 0;
  TColorPlane ColorPlane = 0;
  bool InvGuard = false;
  bool ManualExecute = false;
  M33f ChildSystem;
  M43f ChildReference3D;
  bool ReferenceValid = false;
  TReferenceKinds ProvidedReferenceKinds;
  TReferenceKinds NeededReferenceKinds;
  std::string Description;
  std::string ScriptInstance;
  bool KeepResults = false;
  bool InheritImageIndex = false;
  bool InheritColorPlane = false;
  int32_t RunDepth = 0;
  kravik::ArrState ArrState = nullptr;
  bool ThreadExecute = false;
  bool ThreadingAllowed = false;
  bool ArrayImage = false;  // input-image kind flags cleared by Prepare
  bool PlainImage = false;
  TToolEvent OnInspectionReset;
  TToolEvent OnAfterInspect;

  TVectorItem* StatusTextItem() const { return statusText_; }
  TVectorItem* StatusItem() const { return status_; }
  TVectorItem* AnalyzeTimeItem() const { return analyzeTime_; }

 protected:
  // For derived lists: the list in which inner parameters resolve (a toolbox's inner list).
  virtual TChecker* InnerChecker() { return nullptr; }

 private:
  template <class D>
  D* EnterDyn(std::unique_ptr<D> p);
  bool ReadCompound(int kind, const std::string& name, float* out, int n, bool& valid) const;
  TVectorItem* DeclareResult(int kind, const std::string& name, const std::string& caption,
                             int precision, const std::string& unit, bool userResult);

  TChecker& checker_;
  std::string name_;
  const std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
  TToolState state_ = toolstate::Unknown;
  std::string group_;
  TVectorDescriptor results_;
  TVectorDescriptor locals_;
  TVectorItem* statusText_ = nullptr;
  TVectorItem* status_ = nullptr;
  TVectorItem* analyzeTime_ = nullptr;
  TVectorItem* imageRef_ = nullptr;
  void* calibration_ = nullptr;
  TCustomCheckerTool* reference_ = nullptr;
  TCustomCheckerTool* resultReference_ = nullptr;
  TConfigVariantTool* configVariant_ = nullptr;
  std::unique_ptr<TToolGuard> guard_;
  TDynList dynamicValues_;
  std::vector<std::shared_ptr<void>> compounds_;  // compound parameters handed out
  std::vector<std::pair<const void*, TSubscriberEvent>> subscribers_;
  TToolScriptList scripts_;
  std::string templateName_;
  std::unique_ptr<IToolResultDialog> resultDialog_;
};

// Creates a tool of class T for the list and runs its setup (for code that knows the class).
template <class T>
std::unique_ptr<T> CreateCheckerTool(TChecker& checker, const std::string& name) {
  auto tool = std::make_unique<T>(checker, name);
  tool->AfterConstruction();
  return tool;
}

}  // namespace zyl
