/*
 * Provides one configuration frame for two tools, the radial and the arcial line finder, with a
 * constructor flag choosing captions, the ROI buttons and the kind of eGood. SettingsOf turns
 * either tool into a set of pointers to its fields, so loading and storing are written once for
 * what the tools share. The goodness setting, and the paste hook of the radial tool, are handled
 * apart by casts. Registration at the end ties the flag to the tool class, and the two must agree
 * because validation goes by the flag and storing by the tool.
 */
#include "tools/edge/ui/FanLineFinderConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/CheckerClassList.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/edge/ArcialLineFinder.h"
#include "tools/edge/RadialLineFinder.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

using namespace edgeui;

namespace {

// The settings both tools share, by reference.
struct TFanSettings {
  // The pointers lead into the tool itself, so writing through them changes the tool at once. They
  // are valid only as long as the tool lives; the methods below build a new set on each call and
  // keep none.
  XYf* Center;
  float *Sector, *SectorWid, *Range, *RangeWid, *CombStep, *SampleStep, *Threshold, *FitTolerance, *Risk;
  int *EdgeMode, *SmoothBase, *SmoothCount, *Differentiation, *NormalizeWidth, *NormalizeSelect, *Polarity;
};

// The initialisers are matched to the fields by position. Swapping two of the same pointer type,
// such as Sector and Range, would still compile and silently exchange the settings.
template <class T>
TFanSettings SettingsOf(T& t) {
  return {&t.Center,     &t.Sector,   &t.SectorWid,   &t.Range,           &t.RangeWid,       &t.CombStep,
          &t.SampleStep, &t.Threshold, &t.FitTolerance, &t.Risk,          &t.EdgeMode,       &t.SmoothBase,
          &t.SmoothCount, &t.Differentiation, &t.NormalizeWidth, &t.NormalizeSelect, &t.Polarity};
}

// A tool that is not arcial is taken to be radial without a check, so no other class may be
// passed. The inner calls pick the template above, an exact match for the concrete type, and so do
// not recurse into this overload.
TFanSettings SettingsOf(TCustomCheckerTool& tool) {
  if (auto* a = dynamic_cast<TArcialLineFinder*>(&tool)) return SettingsOf(*a);
  return SettingsOf(static_cast<TRadialLineFinder&>(tool));
}

// The grid must already be installed on its group box, since the label and the edit take their
// parent from it. The caller chooses the row, unlike the binder in TEdgeFamilyConfig, so two calls
// with the same row would overlap.
QLineEdit* Row(QGridLayout* g, int row, const QString& label, const char* name) {
  QLineEdit* e = Edit(g->parentWidget(), name);
  g->addWidget(new QLabel(label, g->parentWidget()), row, 0);
  g->addWidget(e, row, 1);
  return e;
}

}  // namespace

// Whether the frame is arcial is fixed for its lifetime: the flag is kept for ValidateControls,
// and the widgets built here are not changed when a tool is loaded.
TFanLineFinderConfig::TFanLineFinderConfig(QWidget* parent, bool arcial) : TCustomCheckerToolConfig(parent), arcial_(arcial) {
  setObjectName(arcial ? "TArcialLineFinderConfig" : "TRadialLineFinderConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto [left, right] = Columns(setup);
  gbReference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  QGroupBox* gbSearch = Group(setup, "gbSearchCriteria", "Search criteria");
  auto* sg = new QGridLayout(gbSearch);
  eThreshold = Row(sg, 0, "Edge threshold", "eThreshold");
  cbPolarity = new QComboBox(gbSearch);
  cbPolarity->setObjectName("cbPolarity");
  // The index is the stored polarity: 0 dark to light, 1 light to dark, 2 both. The caliper and
  // faults frames number theirs differently, so the lists are not interchangeable.
  cbPolarity->addItems({"Dark to light", "Light to dark", "All transitions"});
  sg->addWidget(new QLabel("Polarity", gbSearch), 1, 0);
  sg->addWidget(cbPolarity, 1, 1);
  if (arcial) {
    eThreshold->setToolTip("threshold for edge detection");
    cbPolarity->setToolTip("polarity on edge transistion");
  }
  left->addWidget(gbSearch);
  left->addStretch();
  QGroupBox* gbComb = Group(setup, "gbTraceComb", "Trace comb");
  auto* cg = new QGridLayout(gbComb);
  eCenterX = Row(cg, 0, "Center-x", "eCenterX");
  eCenterY = Row(cg, 1, "Center-y", "eCenterY");
  eSectorA = Row(cg, 2, "Sector angle", "eSectorA");
  eSectorB = Row(cg, 3, "Sector width", "eSectorB");
  eRangeA = Row(cg, 4, "Radius", "eRangeA");
  eRangeB = Row(cg, 5, "Radial width", "eRangeB");
  eCombStep = Row(cg, 6, arcial ? "Radial step" : "Angle step", "eCombStep");
  // The ROI buttons are made for the radial tool alone and take rows 7 and 8, below the seven
  // edits in rows 0 to 6.
  if (!arcial) {
    bPasteROI = Button(gbComb, "bPasteROI", "Paste ROI from Clipboard");
    bCopyROI = Button(gbComb, "bCopyROI", "Copy ROI to Clipboard");
    cg->addWidget(bPasteROI, 7, 0, 1, 2);
    cg->addWidget(bCopyROI, 8, 0, 1, 2);
    connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
    connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  } else {
    // Both pointers are null in the arcial frame, so code that uses them from outside has to test
    // them first.
    bPasteROI = bCopyROI = nullptr;
  }
  right->addWidget(gbComb);
  right->addStretch();

  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbFilter = Group(adv, "gbFilter", "Filter");
  auto* fg = new QGridLayout(gbFilter);
  eSmoothBase = Row(fg, 0, "Smooth base", "eSmoothBase");
  eSmoothCount = Row(fg, 1, arcial ? "Smooth count" : "Smooth counter", "eSmoothCount");
  eDifferentiation = Row(fg, 2, "Differentiation", "eDifferentiation");
  eNormalizeWidth = Row(fg, 3, "Normalisation width", "eNormalizeWidth");
  eNormalizeSelect = Row(fg, 4, "Normalisation selector", "eNormalizeSelect");
  eSampleStep = Row(fg, 5, arcial ? "Trace step" : "Sample step", "eSampleStep");
  if (arcial) eSampleStep->setToolTip("number of teeth in the comb");
  al->addWidget(gbFilter);
  al->addStretch();
  QGroupBox* gbFit = Group(adv, "gbLineFit", "Line fit");
  auto* lg = new QGridLayout(gbFit);
  // The number goes to and from the tool without a scale factor, so 20 in the edit is 20 in the
  // setting.
  eRisk = Row(lg, 0, "Search risk (PPM)", "eRisk");
  eFitTolerance = Row(lg, 1, "Fit tolerance", "eFitTolerance");
  // One edit serves two settings: GoodFraction, a float, for the arcial tool and Good, an integer,
  // for the radial one. The object name differs too, so a lookup by name has to know which frame
  // it is in.
  eGood = Row(lg, 2, arcial ? "Good fraction (%)" : "Number of good points", arcial ? "eGoodFraction" : "eGood");
  ar->addWidget(gbFit);
  QGroupBox* gbEdge = Group(adv, "gbEdgeFinder", arcial ? "Edge finder" : "Edge detection");
  auto* eg = new QGridLayout(gbEdge);
  cbMode = new QComboBox(gbEdge);
  cbMode->setObjectName("cbMode");
  cbMode->addItems({"Peak", "Threshold"});
  eg->addWidget(new QLabel("Mode", gbEdge), 0, 0);
  eg->addWidget(cbMode, 0, 1);
  ar->addWidget(gbEdge);
  ar->addStretch();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
}

// Pasting and copying pass the same four edits in the same order, with the radius and the sector
// angle after the centre. Pasted values reach the tool when ControlsToTool next runs.
void TFanLineFinderConfig::bPasteROIClick() { PasteLineROI(eCenterX, eCenterY, eRangeA, eSectorA, true); }
void TFanLineFinderConfig::bCopyROIClick() { CopyLineROI(eCenterX, eCenterY, eRangeA, eSectorA); }

void TFanLineFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The const applies to the pointers and not to what they point at; this method merely reads
  // through them.
  const TFanSettings s = SettingsOf(tool);
  FillReferenceCombo(tool, 1, cbReference);
  SetEditFloat(eThreshold, *s.Threshold);
  // A value outside the list is brought to the nearest item, so 5 shows as 2, and storing the
  // frame then writes that 2 back.
  cbPolarity->setCurrentIndex(std::clamp(*s.Polarity, 0, 2));
  SetEditFloat(eCenterX, s.Center->x);
  SetEditFloat(eCenterY, s.Center->y);
  SetEditFloat(eSectorA, *s.Sector);
  SetEditFloat(eSectorB, *s.SectorWid);
  SetEditFloat(eRangeA, *s.Range);
  SetEditFloat(eRangeB, *s.RangeWid);
  SetEditFloat(eCombStep, *s.CombStep);
  SetEditInt(eSmoothBase, *s.SmoothBase);
  SetEditInt(eSmoothCount, *s.SmoothCount);
  SetEditInt(eDifferentiation, *s.Differentiation);
  SetEditInt(eNormalizeWidth, *s.NormalizeWidth);
  SetEditInt(eNormalizeSelect, *s.NormalizeSelect);
  SetEditFloat(eSampleStep, *s.SampleStep);
  SetEditFloat(eRisk, *s.Risk);
  SetEditFloat(eFitTolerance, *s.FitTolerance);
  // The cast picks both the setting and the number format, so an integer count is not shown as a
  // float.
  if (auto* a = dynamic_cast<TArcialLineFinder*>(&tool))
    SetEditFloat(eGood, a->GoodFraction);
  else
    SetEditInt(eGood, static_cast<TRadialLineFinder&>(tool).Good);
  // The combo has two items, so the mode is held to 0 or 1.
  cbMode->setCurrentIndex(std::clamp(*s.EdgeMode, 0, 1));
  // The cast is unchecked and relies on both tools being visual checker tools.
  auto& v = static_cast<TVisualCheckerTool&>(tool);
  OverlayColorSelector->SetItems(&v.OverlayItems());
  OverlayColorSelector->SetShowGraphics(v.Visible);
  if (auto* r = dynamic_cast<TRadialLineFinder*>(&tool)) r->OnPasteRoi = [this] { bPasteROIClick(); };
}

// Parses each edit and drops the result, so a bad text can stop the user's change only by an
// exception. A new edit has to be added to the list of its type here as well as to the load and
// store methods.
void TFanLineFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eThreshold, eCenterX, eCenterY, eSectorA, eSectorB, eRangeA, eRangeB, eCombStep, eSampleStep,
                       eRisk, eFitTolerance})
    GetEditFloat(e);
  for (QLineEdit* e : {eSmoothBase, eSmoothCount, eDifferentiation, eNormalizeWidth, eNormalizeSelect}) GetEditInt(e);
  // No tool is passed in, so the flag from the constructor decides how eGood is read; it has to
  // give the same answer as the cast in ControlsToTool.
  if (arcial_)
    GetEditFloat(eGood);
  else
    GetEditInt(eGood);
}

void TFanLineFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCustomCheckerTool* tool = Tool();
  // Without a tool there is nothing to write to, and SettingsOf needs a valid reference.
  if (!tool) return;
  // From here each assignment through s changes the tool at once, so an exception from a later
  // edit would leave it partly updated. ValidateControls parses the same edits beforehand without
  // writing.
  const TFanSettings s = SettingsOf(*tool);
  ApplyReferenceCombo(*tool, cbReference);
  *s.Threshold = GetEditFloat(eThreshold);
  *s.Polarity = cbPolarity->currentIndex();
  *s.Center = XYf{GetEditFloat(eCenterX), GetEditFloat(eCenterY)};
  *s.Sector = GetEditFloat(eSectorA);
  *s.SectorWid = GetEditFloat(eSectorB);
  *s.Range = GetEditFloat(eRangeA);
  *s.RangeWid = GetEditFloat(eRangeB);
  *s.CombStep = GetEditFloat(eCombStep);
  *s.SmoothBase = GetEditInt(eSmoothBase);
  *s.SmoothCount = GetEditInt(eSmoothCount);
  *s.Differentiation = GetEditInt(eDifferentiation);
  *s.NormalizeWidth = GetEditInt(eNormalizeWidth);
  *s.NormalizeSelect = GetEditInt(eNormalizeSelect);
  *s.SampleStep = GetEditFloat(eSampleStep);
  *s.Risk = GetEditFloat(eRisk);
  *s.FitTolerance = GetEditFloat(eFitTolerance);
  // The same split as on loading: a float fraction for the arcial tool, an integer count for the
  // radial one.
  if (auto* a = dynamic_cast<TArcialLineFinder*>(tool))
    a->GoodFraction = GetEditFloat(eGood);
  else
    static_cast<TRadialLineFinder*>(tool)->Good = GetEditInt(eGood);
  *s.EdgeMode = cbMode->currentIndex();
  static_cast<TVisualCheckerTool*>(tool)->Visible = OverlayColorSelector->GetShowGraphics();
}

namespace {
// Runs during static initialisation, and the bool exists to give the lambda a reason to be called.
const bool registered = [] {
  CheckerClassList().RegisterConfigFrame(TRadialLineFinder::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           // The flag must fit the class it is registered under:
                                           // false here for the radial tool, true below for the
                                           // arcial one. Exchanging them would give a frame whose
                                           // validation reads eGood in the wrong number type. A
                                           // parent widget, when given, owns the new frame and
                                           // deletes it.
                                           return new TFanLineFinderConfig(parent, false);
                                         });
  CheckerClassList().RegisterConfigFrame(TArcialLineFinder::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           return new TFanLineFinderConfig(parent, true);
                                         });
  return true;
}();
}  // namespace

}  // namespace zyl
