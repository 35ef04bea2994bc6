// The common part of the blob tools whose region is a polygon list: the list and its file,
// the linkable grey-level window, the ten feature limits, the polygon actions and commands.
#pragma once

#include <string>
#include <vector>

#include "checker/PolygonFile.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TVectorItem;
class TZylCmd;

// What a polygon-list tool asks of its open configuration frame (the frame registers itself as
// the tool's RoiFrame while it shows the tool).
class IPolygonRoiFrame {
 public:
  virtual ~IPolygonRoiFrame() = default;
  // The "Setup" page shows its "Polygons" sheet.
  virtual bool PolygonsPageShowing() const = 0;
  // The editor places its active polygon from the clipboard points.
  virtual bool PasteToActive() = 0;
  // The "Add" button of the "Add polygon" sheet.
  virtual void AddPolygonFromPage() = 0;
  // A command changed the tool's list: the frame shows the tool again.
  virtual void ShowTool() = 0;
};

class TPolygonBlobTool : public TVisualCheckerTool {
 public:
  // One feature limit; `integer` groups store Min and Max as integers.
  struct TLimit {
    bool ActiveMin = false, ActiveMax = false;
    double Min = 0, Max = 0;
    bool Invert = false;
    // pass := not ((ActiveMin and not low >= Min) or (ActiveMax and high > Max)), inverted by
    // Invert; a value that is not a number fails an active minimum.
    bool Passes(double low, double high) const {
      const bool fail = (ActiveMin && !(low >= Min)) || (ActiveMax && high > Max);
      return fail == Invert;
    }
  };
  enum TLimitGroup { lgContourArea, lgBlobArea, lgHoleCount, lgHoleArea, lgIntensity, lgCircularity,
                     lgAxisRatio, lgAngle, lgBoxLength, lgBoxWidth, lgCount };

  TPolygonBlobTool(TChecker& checker, const std::string& name);

  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // The polygon file, named inside the configuration's folder: its text (up to a zero byte)
  // gives the list; false for an empty name.  A refused name, or a file that cannot be opened,
  // read (no regular file, too large) or created raises std::runtime_error.
  bool LoadPolygonFile(const std::string& fileName);
  bool SavePolygonFile(const std::string& fileName);

  // The window bounds: a linked item's current value, else the constant.
  float MinThreshold() const;
  float MaxThreshold() const;

  TXPolygonList Polygons;
  std::string PathFile;
  bool ReadFileAtStartup = false;
  float ThresholdMin = 100, ThresholdMax = 256;
  bool InvertThreshold = false;
  bool MaxInclusive = true;
  TVectorItem* MinLink = nullptr;  // not owned
  TVectorItem* MaxLink = nullptr;
  TLimit Limits[lgCount];
  int32_t SmoothFactor = 0;
  std::string Morph;
  bool ActiveSobel = false;
  bool RotateChildRef = false;
  float DlgNumbers[6] = {100, 100, 100, 100, 0, 50};
  std::string GridString = "[(2;2)(0;0)(100;100)(-10;-10)]";
  IPolygonRoiFrame* RoiFrame = nullptr;  // the open configuration frame, not owned

 protected:
  // The configuration key of a limit group (the first group's name differs between tools).
  virtual const char* LimitGroupKey(int group) const;

  // Pieces of the configuration, each read with the current values as defaults.
  void ReadPolygons(IXInifile& store, const std::string& section);
  void WritePolygons(IXInifile& store, const std::string& section);
  void ReadThreshold(IXInifile& store, const std::string& section);
  void WriteThreshold(IXInifile& store, const std::string& section);
  void ReadLimits(IXInifile& store, const std::string& section);
  void WriteLimits(IXInifile& store, const std::string& section);
  void ReadDialogSettings(IXInifile& store, const std::string& section);
  void WriteDialogSettings(IXInifile& store, const std::string& section);
  // After the rest of the settings: the polygon file, when it is to be read at start-up; a
  // file that cannot be read is reported and the stored polygons stay.
  void ReadPolygonFileAtStartup();

  // The "Set polygon n", "Clear polygon n" and "Add polygon" actions.
  void AddPolygonActions(const char* clearShortcutPrefix);
  // With the frame open: "SET" with OBJECT=ROI into the editor's active polygon (where
  // FramePastesRoi says so) and "ADDPOLYGON"; then the polygon commands (centre unless
  // withCenter is false, place, add, count, points, tuple, clear, delete all), a change shown
  // in the open frame; false when the command is none of them (`handled` false) or it failed.
  bool PolygonCommand(TZylCmd& cmd, std::string& answer, bool& handled, bool withCenter = true);
  // Whether a "SET" with OBJECT=ROI goes to the open frame's editor: on its "Polygons" sheet,
  // with a VALUE.
  virtual bool FramePastesRoi(const TZylCmd& cmd) const;
  // Every ROI polygon gets its axes while the open frame shows its "Polygons" sheet; else the
  // first only.
  bool AxesForEveryPolygon() const { return RoiFrame && RoiFrame->PolygonsPageShowing(); }
  // The 1-based NUMBER of a command, in 1 … high (no upper bound for high 0); reports and
  // answers false when it is no integer or out of range.
  bool CommandNumber(TZylCmd& cmd, int high, int& number);
};

namespace blob {
using ::zyl::kMaxPolygonFileBytes;
using ::zyl::ReadPolygonFile;
using ::zyl::SetPolygonsFromFile;
// A polygon file's name resolved inside the configuration's folder of `tool`; a refused name
// raises std::runtime_error.
std::string PolygonFilePath(const TCustomCheckerTool& tool, const std::string& fileName);
// "%s[%d]" names of indexed results.
std::string IndexedName(const std::string& name, int index);
// A text of `format` with one integer filled in.
std::string FormatInt(const char* format, int value);

// What every polygon-list tool shares, on the tool and its list:
// the "Set polygon n", "Clear polygon n" and "Add polygon" actions;
void AddPolygonActions(TVisualCheckerTool& tool, const char* clearShortcutPrefix);
// the 1-based NUMBER of a command, in 1 … high (no upper bound for high 0), reported and
// answered false when it is no integer or out of range;
bool CommandNumber(TCustomCheckerTool& tool, TZylCmd& cmd, int high, int& number);
// the polygon commands (centre unless withCenter is false, place, add, count, points, tuple,
// clear, delete all): false when the command is none of them (`handled` false) or it failed.
bool PolygonCommand(TCustomCheckerTool& tool, TXPolygonList& list, TZylCmd& cmd, std::string& answer,
                    bool& handled, bool withCenter = true);
}  // namespace blob

}  // namespace zyl
