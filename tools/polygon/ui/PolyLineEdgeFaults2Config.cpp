/*
 * Builds the configuration frame for TPolyLineEdgeFaults2 from tables of rows that tie controls to
 * tool keys, and adds a feature classifier with a statistics page. Loading hands the tool's
 * feature list to both widgets; validating and storing then go through the classifier. Teaching
 * opens a selection dialog whose callbacks come back to this frame for the fault count, the
 * highlighting, the display options and the values of a chosen fault. The tool is looked up again
 * in each of these callbacks.
 */
#include "tools/polygon/ui/PolyLineEdgeFaults2Config.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/FeatureEdit.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Prompt.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/ui/PolygonFrameRows.h"

namespace zyl {

using namespace polygonui;

namespace {

// The part before the slash is the outer page and the part after it the inner one. The rows and
// the constructor must use the same text, or a widget would land on another page than its rows.
constexpr const char* kAdvanced1 = "Advanced/Advanced 1";
constexpr const char* kAdvanced2 = "Advanced/Advanced 2";
constexpr const char* kClassification = "Advanced/Feature classification";

// Radio rows that share a key differ in their last number, the key's value for that button:
// ChildRefType takes 0, 1 or 2. The field before it names the check box a row depends on.
TRows Faults2Bindings() {
  const char* a1 = kAdvanced1;
  const char* a2 = kAdvanced2;
  const char* on = "cbFaultsActive";
  const TRows setup = {
      {"Setup", "Child reference", "rbChildRefNone", "ChildRefType", 'r', "Not set", nullptr, 0},
      {"Setup", "Child reference", "rbChildRefFault", "ChildRefType", 'r', "Set from first fault", nullptr, 1},
      {"Setup", "Child reference", "rbChildRefMatch", "ChildRefType", 'r', "Modified by polygon match", nullptr, 2},
  };
  // Dependencies can chain: eDistSmoothMin depends on cbDistSmoothMinActive, which in turn depends
  // on cbFaultsActive. The direction buttons store -1, 1 and 0, so "Both" is the zero value
  // although it comes last.
  const TRows faults = {
      {a1, "Depth", "rbNegFaults", "Faults.DirFactor", 'r', "Negative", on, -1},
      {a1, "Depth", "rbPosFaults", "Faults.DirFactor", 'r', "Positive", on, 1},
      {a1, "Depth", "rbAllFaults", "Faults.DirFactor", 'r', "Both", on, 0},
      {a1, "Depth", "cbCollapseAdjacent", "CollapseAdjacent", 'c', "Collapse adjacent negative/positive faults", on},
      {a1, "Smoothed absolute depth", "cbDistSmoothMinActive", "DistSmooth.Min.Active", 'c', "Active", on},
      {a1, "Smoothed absolute depth", "eDistSmoothMin", "DistSmooth.Min.Value", 'f', "Min", "cbDistSmoothMinActive"},
      {a1, "Smoothed absolute depth", "eDistSmoothBase", "DistSmoothBase", 'i', "Smooth base (odd)",
       "cbDistSmoothMinActive"},
      {a1, "Trend filter", "cbNotchFilter", "NotchFilter", 'c', "Active", on},
      {a1, "Trend filter", "eNotchFactor", "NotchFactor", 'f', "Factor", "cbNotchFilter"},
      {a1, "Trend filter", "cbNotchRemoveDC", "NotchRemoveDC", 'c', "Remove DC at ends before filtering",
       "cbNotchFilter"},
      {a1, "Depth deviation within window", "cbDeviationActive", "Deviation.Active", 'c', "Active", on},
      {a1, "Depth deviation within window", "eDeviationMin", "Deviation.Min.Value", 'f', "Min", "cbDeviationActive"},
      {a1, "Depth deviation within window", "eDeviationWindow", "DeviationWindow", 'i', "Window length (odd)",
       "cbDeviationActive"},
  };
  const char* s = "String results";
  const TRows texts = {
      {a2, s, "cbStringResult", "StringResult", 'c', "Create string result with edgepoint coordinates"},
      {a2, s, "cbSimplifyString", "SimplifyString", 'c', "Simplify", "cbStringResult"},
      {a2, s, "cbMatchResult", "MatchResult", 'c', "Create string result with polygon match percentages"},
      {a2, s, "cbFaultResult", "FaultResult", 'c', "Create string result with fault polygons"},
      {a2, s, "cbFittedStringResult", "FittedStringResult", 'c', "Create string result with fitted point coordinates"},
      {a2, s, "cbSimplifyFittedString", "SimplifyFittedString", 'c', "Simplify", "cbFittedStringResult"},
      {a2, "Connected faults", "cbConnectedFaultsActive", "ConnectedFaultsActive", 'c',
       "Connect and report faults separated by max"},
      {a2, "Connected faults", "eProximityFactor", "ProximityFactor", 'i', "Max tracelines gaps",
       "cbConnectedFaultsActive"},
  };
  const char* c = kClassification;
  const char* d = "Include in description";
  const TRows description = {
      {c, d, "cbShowIndex", "ShowIndex", 'c', "Index"},
      {c, d, "cbShowName", "ShowName", 'c', "Name"},
      {c, d, "cbShowDistance", "ShowDistance", 'c', "Distance"},
      {c, d, "cbShowSeparation", "ShowSeparation", 'c', "Separation"},
  };
  // the count's and the interpolation's labels stay with their groups
  return LabelsWithGroup(
      Join({ReferenceRows("Setup"), EdgeDetectionRows("Setup", true, true, kThreeEdgeSelectItems),
            TraceLineRows("Setup", "Start, end point", ""), GlobalPositionRows("Setup"), setup,
            PolygonFileRows("eFilename"), AutoFitRows("Polygons"), InterpolationRows(a1), MeasureUnitRows(a1),
            FaultLimitRows(a1, true), faults, PathAdjustRows(a2, true), texts, SampleRows(a2, "Line indices"),
            GapRows(a2), description}),
      {"eTraceLines", "eMaxInterpolate"});
}

}  // namespace

TPolyLineEdgeFaults2Config::TPolyLineEdgeFaults2Config(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolyLineEdgeFaults2Config", {"Setup", "Polygons", "Advanced", "Visualisation"},
                        Faults2Bindings(), [] {
                          // The options are filled in by a lambda called on the spot, because the
                          // base constructor needs them complete before this constructor's body
                          // can run.
                          TPolygonFrameOptions o;
                          o.PathEdit = "eFilename";
                          o.PathBrowse = "bBrowseFilename";
                          o.AutoFit = true;
                          o.CustomTraceOptions = kThreeEdgeChoices;
                          o.RowPages = {kClassification};
                          o.RowGroups = {"Include in description"};
                          o.FillPage = kAdvanced1;
                          o.PageChangeReadsClipboard = false;  // only a new clipboard starts the fit
                          return o;
                        }()) {
  // the classifier over its description switches, its statistics on a page of their own
  QWidget* classPage = Page(kClassification);
  FeatureEdit = new TFeatureEdit(classPage);
  FeatureEdit->setObjectName("FeatureEdit");
  // The cast is unchecked, so the base constructor must already have given this page a box layout.
  // Index 0 puts the classifier above the description group, and stretch 1 lets it take the spare
  // height.
  static_cast<QBoxLayout*>(classPage->layout())->insertWidget(0, FeatureEdit, 1);
  QWidget* statsPage = Page("Advanced/Feature statistics");
  FeatureStatistics = new TFeatureStatistics(statsPage);
  FeatureStatistics->setObjectName("FeatureStatistics");
  (new QVBoxLayout(statsPage))->addWidget(FeatureStatistics);
  // The hooks capture this frame, which stays valid because the classifier is a child widget of
  // one of its pages. A change of references counts as an edit of the frame, while a change of the
  // feature list only refreshes the statistics.
  FeatureEdit->OnCanGetReferences = [this](TFeatureEdit*) { return FeatureEditCanGetReferences(); };
  FeatureEdit->OnGetReferences = [this](TFeatureEdit*, const std::vector<std::string>& names,
                                        const std::string& selected) { FeatureEditGetReferences(names, selected); };
  FeatureEdit->OnReferencesChanged = [this](TFeatureEdit*) { Changed(); };
  FeatureEdit->OnFeatureListChanged = [this](TFeatureEdit*) { FeatureStatistics->UpdateList(); };
}

// Gives null both when the frame holds no tool and when it holds one of another class, so callers
// test the result before use.
TPolyLineEdgeFaults2* TPolyLineEdgeFaults2Config::FaultTool() const {
  return dynamic_cast<TPolyLineEdgeFaults2*>(Tool());
}

// Entries 16 to 18 of the base record are replaced, so that record must hold at least 19 values. A
// combo box that is not found leaves the base value in place.
floatArr TPolyLineEdgeFaults2Config::DefaultTraceRecord(const TPolygonToolBase& tool) const {
  floatArr r = TPolygonFrameBase::DefaultTraceRecord(tool);
  // the edge settings as the frame shows them now
  const std::pair<size_t, const char*> combos[] = {{16, "cbPolarity"}, {17, "cbEdgeMode"}, {18, "cbEdgeSelect"}};
  // A combo box without a selection reports index -1, which is stored as 0.
  for (const auto& [i, name] : combos)
    if (QComboBox* c = ComboOf(name)) r[i] = static_cast<float>(std::max(0, c->currentIndex()));
  return r;
}

// Both widgets receive the address of the same list inside the tool, so they work on one set of
// features. The type name and the list are set before ListToControls, which fills the controls
// from them.
void TPolyLineEdgeFaults2Config::LoadOwn(TPolygonToolBase& t) {
  auto* f = dynamic_cast<TPolyLineEdgeFaults2*>(&t);
  if (!f) return;
  if (auto* g = findChild<QGroupBox*>("gbGlobalposition")) g->setVisible(!f->OffsetIsZero);
  if (auto* tabs = findChild<QTabWidget*>("pcAdvanced")) tabs->setCurrentIndex(0);
  FeatureEdit->ListTypeName = f->ClassName();
  FeatureEdit->SetFeatureList(&f->Features());
  FeatureEdit->ListToControls();
  FeatureStatistics->SetFeatureList(&f->Features());
}

void TPolyLineEdgeFaults2Config::ValidateOwn(TPolygonToolBase&) { FeatureEdit->CheckControls(); }

// The tool passed in is not used: the edits go to the list that LoadOwn handed to the classifier,
// so a load has to come first.
void TPolyLineEdgeFaults2Config::StoreOwn(TPolygonToolBase&) { FeatureEdit->ControlsToList(); }

// ---- teaching --------------------------------------------------------------------------------

bool TPolyLineEdgeFaults2Config::FeatureEditCanGetReferences() {
  TPolyLineEdgeFaults2* t = FaultTool();
  // References can be taken only when the tool's last results count at least one fault.
  return t && t->GetResultFloat("Faults") > 0;
}

void TPolyLineEdgeFaults2Config::FeatureEditGetReferences(const std::vector<std::string>& classNames,
                                                          const std::string& selected) {
  TPolyLineEdgeFaults2* t = FaultTool();
  if (!t) return;
  // SelectDlgShowOpts changes both check boxes while the dialog is open, so their states are kept
  // here and put back afterwards.
  const bool constraints = FeatureEdit->cbConstraintsActive->isChecked();
  const bool activeOnly = FeatureEdit->cbActiveClassesOnly->isChecked();
  TSelectReferenceDlg dlg(this);
  dlg.OnSelectObject = [this](TSelectReferenceDlg*, int number) {
    // Asks for the tool again instead of capturing t, so the callback does nothing if the frame no
    // longer holds one.
    if (TPolyLineEdgeFaults2* f = FaultTool()) f->HighlightFault(number);
  };
  dlg.OnShowOpts = [this](TSelectReferenceDlg*, int option) { SelectDlgShowOpts(option); };
  dlg.OnGetCount = [this](TSelectReferenceDlg*) { return SelectDlgGetCount(); };
  dlg.OnSetReference = [this](TSelectReferenceDlg*, const std::string& name, int index) {
    SelectDlgSetReference(name, index);
  };
  dlg.SetClassNames(classNames);
  dlg.SelectClass(selected);
  ExecDialog(dlg);
  FeatureEdit->cbConstraintsActive->setChecked(constraints);
  FeatureEdit->cbActiveClassesOnly->setChecked(activeOnly);
  // Display option 2 may have left the acceptance inverted. It is switched off before Changed, so
  // the inversion does not outlast the dialog.
  if (TPolyLineEdgeFaults2* still = FaultTool()) still->InvertAcceptance = false;
  Changed();
}

// Option 0 turns the constraints off, 1 turns them on, and 2 turns them on with the acceptance
// inverted. All three show inactive classes too.
bool TPolyLineEdgeFaults2Config::SelectDlgShowOpts(int option) {
  FeatureEdit->cbConstraintsActive->setChecked(option != 0);
  FeatureEdit->cbActiveClassesOnly->setChecked(false);
  if (TPolyLineEdgeFaults2* t = FaultTool()) t->InvertAcceptance = option == 2;
  Changed();
  return true;
}

int TPolyLineEdgeFaults2Config::SelectDlgGetCount() {
  TPolyLineEdgeFaults2* t = FaultTool();
  if (!t) return 0;
  const double n = std::nearbyint(t->GetResultFloat("Faults"));
  // The limits are applied before the cast, since converting a double outside the range of int is
  // undefined. A result of -1 gives 0, as does NaN or infinity, and a large count stops at
  // kMaxIndexed.
  return std::isfinite(n) ? static_cast<int>(std::clamp(n, 0.0, double{TPolyLineEdgeFaults2::kMaxIndexed})) : 0;
}

void TPolyLineEdgeFaults2Config::SelectDlgSetReference(const std::string& className, int index) {
  TPolyLineEdgeFaults2* t = FaultTool();
  if (!t) return;
  // The values are handed over by position, so the order of the names matters. The dialog counts
  // faults from 0 and the result names from 1: index 0 reads "Depth[1]", "Width[1]" and so on.
  std::vector<float> values;
  for (const char* name : {"Depth", "Width", "Area", "Direction", "Circularity", "Intensity", "Std"})
    values.push_back(static_cast<float>(t->GetResultFloat(FormatInvariant("%s[%d]", name, index + 1))));
  FeatureEdit->AddReference(className, values);
}

}  // namespace zyl
