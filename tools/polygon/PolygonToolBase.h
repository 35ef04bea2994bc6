// What the polygon matching and polyline fault tools share: their keys as a table of dynamic
// parameters reached by key, the polygon list with its file, its commands and actions, the
// "Adjust polygon" fit of a clipboard polyline, the run wrapper of Execute, and the links to
// an open configuration frame (which the engine knows only as hooks).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "tools/template/PolylineAutoFit.h"

namespace zyl {

// One key of a tool's table.  Kind: 'b' logic, 'i' integer, 'f' float, 't' text, 'p' a point
// stored as Key.X and Key.Y (links KeyVI.X, KeyVI.Y), 'q' a point under the keys Key and Key2.
// Link: none, "VI" (the key followed by "VI"), or the link key itself (for 'q' the links
// Link and Link2).
struct TPolygonKeyDef {
  char Kind;
  const char* Key;
  double Def = 0;
  const char* Link = nullptr;
  const char* Text = "";
  const char* Key2 = nullptr;
  const char* Link2 = nullptr;
  double Def2 = 0;
};

// Key blocks that several polygon tools store alike, in this order.
namespace polygonkeys {
using TKeys = std::vector<TPolygonKeyDef>;
TKeys Join(std::initializer_list<TKeys> parts);
// "UseTraceLineCount" … "Differentiation" (linked by "…VI" when `linkable`).
TKeys TraceKeys(bool linkable);
// The thresholds, polarity and edge choice, the per-polygon match and the base point's choice
// ("PThresholdActive" … "CenterPolygon"); the thresholds linked by "PThresholdVID" and
// "ThresholdVID" when `ownThresholdLinks`, by "…VI" otherwise.
TKeys EdgeAndBaseKeys(bool ownThresholdLinks);
// "ClosedPolygons", the polygon file, the samples dialog's selection and "GridString".
TKeys PolygonFileKeys();
// The passes of the edge fit: "EdgeMatchCount" (linked by "EdgeMatchCountVID" when
// `ownCountLink`, by "…VI" otherwise) … "Hysteresis".
TKeys PassKeys(bool ownCountLink);
// The final fit, the acceptance limits, the description switches and the fitted texts.
TKeys AcceptanceKeys();
// "AutoFit" and the clipboard fit's step, start and stop.
TKeys AutoFitKeys();
// The numbers of the "Add polygon" page's shapes.
TKeys ShapeKeys();
}  // namespace polygonkeys

// The trace-line samples chart of an open frame, as a tool fills it while it runs.
// Threshold modes: 0 negative, 1 positive, 2 both, 3 absolute.
class IPolygonSampleChart {
 public:
  virtual ~IPolygonSampleChart() = default;
  virtual void ClearSeries() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetMode(int mode) = 0;
  // The points are scale · value at X = 0, 1, 2, …
  virtual void AddProfile(const std::vector<float>& values, const std::string& title, double scale) = 0;
  virtual void SetThreshold(int mode, double level) = 0;
  virtual void SetThresholds(int mode, double level, double maximum) = 0;
};

// What an open configuration frame lends its tool; every hook may be empty.
struct TPolygonFrameLink {
  std::function<bool()> PolygonsPage;     // the polygon editor's page shows
  std::function<bool()> AddPolygonPage;   // the "Add polygon" page shows
  // The editor's active polygon placed from the points of a text; false when it holds none.
  std::function<bool(const std::string& value)> PlaceActive;
  std::function<void()> Reload;           // the frame shows the tool again
  std::function<void()> SnapToModel;      // the frame's "Snap to model" button
  // Posted, not called: the frame puts the adjusted polygon on the clipboard later.
  std::function<void()> PolygonAdjusted;
  // The frame's step, start and stop edits and the custom trace record of the editor's
  // selected polygon (empty when none); false when an edit holds no number.
  std::function<bool(float& step, float& start, float& stop, floatArr& customTrace)> AdjustSettings;
};

class TPolygonToolBase : public TVisualCheckerTool {
 public:
  static constexpr int kMaxCommandNumber = 4096;  // beyond this a NUMBER would only grow the list

  TPolygonToolBase(TChecker& checker, const std::string& name);
  ~TPolygonToolBase() override;

  bool SupportsTemplates() const override { return true; }
  bool DependsOn(const TCustomCheckerTool* tool) const override;

  // ---- keys ----
  TDynVar* Param(const std::string& key) const;
  float F(const std::string& key) const;
  int32_t I(const std::string& key) const;
  bool B(const std::string& key) const;
  std::string S(const std::string& key) const;
  XYf P(const std::string& xKey, const std::string& yKey) const { return {F(xKey), F(yKey)}; }
  // Sets the constant and drops a link; false for an unknown key.
  bool SetParam(const std::string& key, double value);
  bool SetText(const std::string& key, const std::string& value);
  // The keys in the order they are stored.
  const std::vector<std::string>& Keys() const { return keys_; }

  // ---- polygons ----
  TXPolygonList& Polygons() { return polygons_; }
  const TXPolygonList& Polygons() const { return polygons_; }
  // The polygon file, resolved inside the configuration's folder: false for an empty name;
  // a refused, missing or unreadable file (no regular file, more than kMaxPolygonFileBytes) or
  // a malformed text raises (std::runtime_error) and changes nothing.
  bool LoadPathFile(const std::string& fileName);
  bool SavePathFile(const std::string& fileName);

  // ---- the open frame ----
  TPolygonFrameLink FrameLink;
  IPolygonSampleChart* SampleChart = nullptr;
  bool FrameShowsPolygons() const { return FrameLink.PolygonsPage && FrameLink.PolygonsPage(); }
  bool FrameShowsAddPolygon() const { return FrameLink.AddPolygonPage && FrameLink.AddPolygonPage(); }
  void ReloadFrame() const {
    if (FrameLink.Reload) FrameLink.Reload();
  }

  // ---- "Adjust polygon" ----
  // The clipboard polyline snapped to the edges of the tool's image (intensity plane), two
  // passes; the result goes to the clipboard (through the open frame when there is one) and
  // is kept as AdjustedPolygon (incoming coordinates).  False without image or points.
  bool AdjustClipboardPolygon();
  XYfArr AdjustedPolygon;

  // Replaces each active polygon by its drawn item "MatchedPolygon." n (in the list given,
  // the tool's own or a frame's copy); polygons without such an item stay.
  void SnapToModel(TXPolygonList& list);

  // The trace-line numbers that "Selection" lists (none for a text that lists none).
  std::vector<int> SampleSelection() const;

 protected:
  // ---- for the tools ----
  void AddKeys(const std::vector<TPolygonKeyDef>& table);
  // "Set polygon" i and "Clear polygon" i for i = 1 … 10, and "Adjust polygon" when asked.
  void AddPolygonActions(bool adjust);
  // The stored polygons: "PolygonList", or an older "Path" text (converted, the key
  // deleted) when asked; then "Pathfile" when "ReadFileAtStartup" is on, a file that cannot
  // be read reported as a configuration error with the stored polygons kept.
  void ReadPolygons(IXInifile& store, const std::string& section, bool oldPathKey);
  // The older percent-threshold and final-fit keys of the matching tools moved to theirs.
  void ReadOlderMatchKeys(IXInifile& store, const std::string& section);
  // The polygon commands; true when the command was one of them (`result` its answer).
  struct TCommandOptions {
    bool SnapToModel = false;
    bool Wizard = false;
  };
  bool PolygonCommand(TZylCmd& cmd, std::string& answer, bool& result, const TCommandOptions& options);
  // Execute's frame: "Bad image pointer", an array scope, "EXCEPTION: %s", "Kravik ERROR: %s";
  // the core's answer is the result flag.
  bool RunExecute(void* image, const std::function<bool(void* image)>& core);
  // The fit's settings from the keys, then from the open frame (its edits and the selected
  // polygon's custom trace); false when an edit holds no number.
  virtual bool AdjustSettings(TPolylineFitSettings& s);
  bool HasMaxThresholdKeys = true;
  // "Adjust polygon" lays at least this many trace lines a pass.
  int AdjustMinLines = 2;

  TXPolygonList polygons_{this};

 private:
  bool CommandNumber(const TZylCmd& cmd, int limit, int& n);

  std::map<std::string, TDynVar*> params_;  // by key (the tool's list owns them)
  std::vector<std::string> keys_;
};

// Shared text forms.
// "Trace line samples polygon %d".
std::string SampleCaption(int polygonNumber);
// The polarity sign of a trace setting: -1 light to dark, +1 dark to light, 0 both.
inline float PolaritySign(int polarity) { return polarity == 1 ? -1.0f : (polarity == 2 ? 1.0f : 0.0f); }

}  // namespace zyl
