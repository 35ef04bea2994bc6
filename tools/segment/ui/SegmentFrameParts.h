// What the segment tools' frames share: their settings' controls built from a table (edit with
// label and "..." value picker, check box, radio button, combo box), shown from and written to
// the tool's keyed settings, enabled by the switches the table names; the polarity and edge
// item lists and the frame hooks the tools call.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace zyl {

class TCustomCheckerToolConfig;
class TStrArrEdit4;

namespace segment {
class TKeyedParams;
}

namespace segmentui {

// One control of a setting.
//   Kind: 'f' number edit with a value picker, 'F' without, 'i' / 'I' integer edits, 't' / 'T'
//   text edits, 'c' check box, 'r' radio button (checked when the setting equals Tag; a logic
//   setting counts as 0 and 1; the first of a key's buttons may carry a row caption as its
//   one item), 'x' combo box of Items (the setting is the item index).
//   Group: "gbName:Caption" or "Caption"; a "#n" at its end puts it in column n of the page;
//   the caption "-" makes a plain panel instead of a group box.
//   An edit without caption joins the row before it (a check box with its value).
//   EnabledBy: switches joined by '&', each one's name with '!' for "not checked".
struct TKeyBinding {
  const char* Page;
  const char* Group;
  const char* Name;
  const char* Key;
  char Kind;
  const char* Caption;
  const char* EnabledBy = nullptr;
  int Tag = 0;
  std::vector<const char*> Items = {};
  const char* LabelName = nullptr;  // default: "l" and the name without its lower-case prefix
                                    // (a combo box's: "l" and its whole name)
  bool KeepBrowse = false;          // its "..." stays enabled whatever enables the edit
};

class TKeyControls {
 public:
  // Builds the table's controls into the pages (containers by page key, each with a
  // QVBoxLayout or none yet); browse buttons open the frame's value picker.
  void Build(TCustomCheckerToolConfig& frame, std::vector<TKeyBinding> table,
             const std::map<std::string, QWidget*>& pages);
  // Ends every page's columns with a stretch, but for the columns a group fills.
  void Finish();
  // The group takes the free height of its page's first column.
  void FillColumn(const std::string& page, QWidget* group);

  QWidget* Control(const std::string& name) const;
  QLineEdit* Edit(const std::string& name) const;
  QCheckBox* Check(const std::string& name) const;
  QComboBox* Combo(const std::string& name) const;
  QLabel* Label(const std::string& name) const;
  QWidget* Browse(const std::string& name) const;
  // The group's layout (the group box is its parent widget); none for an unknown group.
  QGridLayout* GroupLayout(const std::string& page, const std::string& caption) const;
  QVBoxLayout* PageColumn(const std::string& page, int column = 0) const;
  const std::vector<TKeyBinding>& Table() const { return table_; }

  void ToControls(segment::TKeyedParams& p) const;
  // The edits parsed as ToTool will (EConvertError and kin); nothing written.
  void Validate(segment::TKeyedParams& p) const;
  void ToTool(segment::TKeyedParams& p) const;
  // Applies every EnabledBy rule: the control, its label and its browse button.
  void EnableAll() const;
  // Called after EnableAll whenever a switch or combo box of the table changes.
  std::function<void()> OnSwitch;

 private:
  QGridLayout* Group(TCustomCheckerToolConfig& frame, const std::string& page, const char* group);
  std::vector<TKeyBinding> table_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QWidget*> pages_;
  std::map<std::string, QGridLayout*> groups_;
  std::map<std::string, std::vector<QVBoxLayout*>> columns_;
  std::vector<QVBoxLayout*> filled_;
};

// The item lists of the edge settings.
extern const std::vector<const char*> kPolarityItems;    // "All transitions", "Light to dark", "Dark to light"
extern const std::vector<const char*> kEdgeModeItems;    // "Peak", "Threshold"
extern const std::vector<const char*> kEdgeSelectItems;  // "First" … "Largest then nearest"
extern const std::vector<const char*> kMatchSelectItems; // "Match count", "RMS", "RMS factor (0=Count, 100=RMS)"

// The trace-line and edge-detection controls of a polygon match ("Tracelines" and "Edge
// detection", with the maximum threshold when asked for), and its fit controls ("Polygon
// match" with the fit items given), on a page; `suffix` ends every name and key ("" or "2").
std::vector<TKeyBinding> TraceBindings(const char* page, const std::string& suffix, bool maxThreshold);
std::vector<TKeyBinding> FitBindings(const char* page, const std::string& suffix, const std::vector<const char*>& fits);

// One limit of a result: its switch (a check box with the caption) and its value (an edit of
// `Kind` joined to the switch's row and enabled by it).
struct TLimitBinding {
  const char *Box, *Key, *Caption, *Edit, *Value;
  char Kind = 'f';
};
// The limits the segmentors share, "Min fit percentage" … "Max intensity".
extern const std::vector<TLimitBinding> kMatchLimits;
// Appends the limits' controls, in their order, to a group of a page.
void AddLimitBindings(std::vector<TKeyBinding>& table, const char* page, const char* group,
                      const std::vector<TLimitBinding>& limits);

// The sort controls ("Sort output by" with the items, "Rev", the grid thresholds with "Asc")
// in a group of the "Advanced" page.
std::vector<TKeyBinding> SortBindings(const char* group, const std::vector<const char*>& sortItems);
// The grid thresholds and their labels, "Asc" boxes and browse buttons enabled or not.
void EnableGridSort(const TKeyControls& controls, bool grid);

// A page of a tab widget with a vertical layout, named and captioned.
QWidget* SubPage(QWidget* tabs, const char* name, const char* caption);
// The "Coordinate system" group at the end of the page's layout: its reference combo.
QComboBox* AddReferenceGroup(QWidget* page);
// The ROI polygon editor of a segmentor at the end of the grid, without the trace, match and
// grid commands.
TStrArrEdit4* AddRoiEditor(QGridLayout* roi);

}  // namespace segmentui
}  // namespace zyl
