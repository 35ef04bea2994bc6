/*
 * Lays out the frames of four base line tools on top of the shared edge frame and registers each
 * for its tool. The constructors bind the number edits, while LoadOwn and StoreOwn carry the
 * combos, check boxes and radio buttons. The three line edge frames go through TLineFitConfig,
 * whose SearchParameters template must run in the constructor because it creates the widgets and
 * the accessor that the load and store steps use. Combo indices are stored as the setting itself,
 * except for the line edge finder's polarity, which is a flag.
 */
#include "tools/edge/ui/EdgeFinderToolConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <string>

#include "checker/CheckerClassList.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/LineEdgeCaliperTool.h"
#include "tools/edge/LineEdgeFaultsTool.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

namespace {
// Keeps a stored value within the combo's items: with three items, 7 becomes 2 and -1 becomes 0.
// The combo must have at least one item, since std::clamp needs a lower bound no greater than the
// upper. A clamped value replaces the original when the frame is stored.
int Clamped(QComboBox* c, int v) { return std::clamp(v, 0, c->count() - 1); }
}  // namespace

// ---- edge finder ----------------------------------------------------------------------------

TEdgeFinderToolConfig::TEdgeFinderToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, true) {
  setObjectName("TEdgeFinderToolConfig");
  using T = TEdgeFinderTool;
  TraceLinesGroup("gbTraceLines", "Trace lines", "Trace step (pixels)");
  QGroupBox* search = Group(setupRight_, "gbSearchCriteria", "Search criteria");
  eThreshold = Number(search, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  FilterGroup("Smooth count", "Differentiation");
  QGroupBox* params = Group(advRight_, "gbSearchParameters", "Search parameters");
  // The item order is the stored code, Peak as 0 and Threshold as 1, so reordering the texts would
  // change the meaning of saved settings.
  cbMode = Combo(params, "cbMode", "Search mode", {"Peak", "Threshold"});
  eSeparation = Number(params, "eSeparation", "Smallest edge separation", Get(&T::Separation), Set(&T::Separation));
  // Stored as a fraction and edited as a percentage: 0.25 is shown as 25, with up to three
  // decimals.
  eCoverage = Number(params, "eCoverage", "Smallest edge strength (%)", Get(&T::Coverage), Set(&T::Coverage), 3, 100);
  EndColumns();
}

// Mode is the one setting here without a binding; the number edits have already been filled by the
// base class.
void TEdgeFinderToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  cbMode->setCurrentIndex(Clamped(cbMode, static_cast<TEdgeFinderTool&>(tool).Mode));
}

void TEdgeFinderToolConfig::StoreOwn(TCustomCheckerTool& tool) { static_cast<TEdgeFinderTool&>(tool).Mode = cbMode->currentIndex(); }

// ---- the line edge tools' fit settings --------------------------------------------------------

void TLineFitConfig::LoadOwn(TCustomCheckerTool& tool) {
  // inPixels_ is empty until SearchParameters has run, and calling an empty std::function throws.
  // Checking one unit button clears the other through their shared parent, so one call sets both.
  auto& t = static_cast<TBaseLineTool&>(tool);
  cbMode->setCurrentIndex(Clamped(cbMode, t.Mode));
  (inPixels_(tool) ? rbPix : rbRef)->setChecked(true);
}

void TLineFitConfig::StoreOwn(TCustomCheckerTool& tool) {
  static_cast<TBaseLineTool&>(tool).Mode = cbMode->currentIndex();
  // The accessor returns a reference to the tool's flag, so the assignment writes straight into
  // the tool. Its type was fixed by the template argument of SearchParameters, which lets this
  // class serve several tools.
  inPixels_(tool) = rbPix->isChecked();
}

// ---- line edge finder -----------------------------------------------------------------------

TLineEdgeFinderToolConfig::TLineEdgeFinderToolConfig(QWidget* parent) : TLineFitConfig(parent, true) {
  setObjectName("TLineEdgeFinderToolConfig");
  using T = TLineEdgeFinderTool;
  TraceLinesGroup("gbTraceLines", "Trace lines", "Trace step (pixels)");
  QGroupBox* search = Group(setupRight_, "gbSearchCriteria", "Search criteria");
  eThreshold = Number(search, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  // Index 0 means dark to light here, while the caliper and faults combos have "All transitions"
  // at 0. The load and store methods below translate the index to a bool, so this order is tied to
  // them.
  cbPolarity = Combo(search, "cbPolarity", "Polarity", {"Dark to light", "Light to dark"});
  FilterGroup("Smooth counter", "Differentiation");
  // The template argument must be the tool this frame is registered for, because the accessors
  // cast to it unchecked.
  SearchParameters<T>({"Top", "Threshold"}, "Ref.coord");
  EndColumns();
}

// The base call shows the mode and the tolerance unit; leaving it out would keep those widgets at
// their previous state.
void TLineEdgeFinderToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::LoadOwn(tool);
  cbPolarity->setCurrentIndex(static_cast<TLineEdgeFinderTool&>(tool).DarkToLight ? 0 : 1);
}

void TLineEdgeFinderToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::StoreOwn(tool);
  static_cast<TLineEdgeFinderTool&>(tool).DarkToLight = cbPolarity->currentIndex() == 0;
}

// ---- line edge caliper ----------------------------------------------------------------------

TLineEdgeCaliperToolConfig::TLineEdgeCaliperToolConfig(QWidget* parent) : TLineFitConfig(parent, true) {
  setObjectName("TLineEdgeCaliperToolConfig");
  using T = TLineEdgeCaliperTool;
  TraceLinesGroup("gbSearchLines", "Search lines", "Step length (pixels)");
  QGroupBox* edge = Group(setupRight_, "gbEdgeDetection", "Edge detection");
  eThreshold = Number(edge, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  // Stored as the index: 0 for both directions, 1 for light to dark, 2 for dark to light.
  cbPolarity = Combo(edge, "cbPolarity", "Polarity", {"All transitions", "Light to dark", "Dark to light"});
  FilterGroup("Smooth counter", "Differentiating");
  SearchParameters<T>({"Peak", "Threshold"}, "Ref.coord");
  EndColumns();
}

void TLineEdgeCaliperToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::LoadOwn(tool);
  cbPolarity->setCurrentIndex(Clamped(cbPolarity, static_cast<TLineEdgeCaliperTool&>(tool).Polarity));
}

// The base call stores the mode and the tolerance unit, which no binding covers.
void TLineEdgeCaliperToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::StoreOwn(tool);
  static_cast<TLineEdgeCaliperTool&>(tool).Polarity = cbPolarity->currentIndex();
}

// ---- line edge faults -----------------------------------------------------------------------

TLineEdgeFaultsToolConfig::TLineEdgeFaultsToolConfig(QWidget* parent) : TLineFitConfig(parent, true) {
  setObjectName("TLineEdgeFaultsToolConfig");
  using T = TLineEdgeFaultsTool;
  TraceLinesGroup("gbTraceLines", "Trace lines", "Trace step (pixels)");
  QGroupBox* tol = Group(setupLeft_, "gbFaultTolerance", "Fault tolerance");
  auto* grid = static_cast<QGridLayout*>(tol->layout());
  // The captions take row 0, so fault k is placed in row k + 1.
  grid->addWidget(new QLabel("Width (perpendicular to line)", tol), 0, 1);
  grid->addWidget(new QLabel("Length", tol), 0, 2);
  grid->addWidget(new QLabel("Active", tol), 0, 3);
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    grid->addWidget(new QLabel(QString::fromStdString(n), tol), k + 1, 0);
    // The edits are bound to array elements, which a member pointer cannot name, hence lambdas in
    // place of Get and Set. They capture k by value because they are called long after the loop
    // has ended.
    QLineEdit* w = Number(tol, ("eWid" + n).c_str(), "", [k](TCustomCheckerTool& t) { return static_cast<T&>(t).FaultWid[k]; },
                          [k](TCustomCheckerTool& t, double v) { static_cast<T&>(t).FaultWid[k] = static_cast<float>(v); }, 4);
    QLineEdit* l = Number(tol, ("eLen" + n).c_str(), "", [k](TCustomCheckerTool& t) { return static_cast<T&>(t).FaultLen[k]; },
                          [k](TCustomCheckerTool& t, double v) { static_cast<T&>(t).FaultLen[k] = static_cast<float>(v); });
    // The check boxes have no binding; LoadOwn and StoreOwn copy them by the same index k.
    cbActive[k] = edgeui::Check(tol, ("cbActive" + n).c_str(), "");
    // the binder puts each edit in a row of its own: move them into the table's row
    grid->removeWidget(w);
    grid->removeWidget(l);
    grid->addWidget(w, k + 1, 1);
    grid->addWidget(l, k + 1, 2);
    grid->addWidget(cbActive[k], k + 1, 3);
  }
  QGroupBox* edge = Group(setupRight_, "gbEdgeDetection", "Edge detection");
  eThreshold = Number(edge, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  cbPolarity = Combo(edge, "cbPolarity", "Polarity", {"All transitions", "Light to dark", "Dark to light"});
  FilterGroup("Smooth counter", "Differensiation");
  QGroupBox* params = SearchParameters<T>({"Peak", "Threshold"}, "Ref.coord.");
  auto* pg = static_cast<QGridLayout*>(params->layout());
  pg->addWidget(new QLabel("Search for lines", params), pg->rowCount(), 0, 1, 2);
  // This is the second radio pair in the same group box, after the tolerance unit; the separate
  // containers made by RadioPair keep the two choices independent.
  RadioPair(params, "", rbClose, "rbClose", "Close to line", rbFirst, "rbFirst", "First");
  cbDoInterpolate = CheckIn(params, "cbDoInterpolate", "Interpolate missing edgepoints");
  EndColumns();
}

void TLineEdgeFaultsToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::LoadOwn(tool);
  auto& t = static_cast<TLineEdgeFaultsTool&>(tool);
  for (int k = 0; k < 4; ++k) cbActive[k]->setChecked(t.ActiveTol[k]);
  cbPolarity->setCurrentIndex(Clamped(cbPolarity, t.Polarity));
  (t.FindFirst ? rbFirst : rbClose)->setChecked(true);
  cbDoInterpolate->setChecked(t.DoInterpolate);
}

// FindFirst is read from rbFirst alone, since the pair is exclusive and LoadOwn always checks one
// of the two.
void TLineEdgeFaultsToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  TLineFitConfig::StoreOwn(tool);
  auto& t = static_cast<TLineEdgeFaultsTool&>(tool);
  for (int k = 0; k < 4; ++k) t.ActiveTol[k] = cbActive[k]->isChecked();
  t.Polarity = cbPolarity->currentIndex();
  t.FindFirst = rbFirst->isChecked();
  t.DoInterpolate = cbDoInterpolate->isChecked();
}

namespace {
// The initialiser runs once during static initialisation, so the frames are registered without an
// explicit call. The ConfigFrameClass constant of each tool is the key, and the frame type has to
// match that tool because the bindings cast without checking.
const bool registered = [] {
  RegisterConfigFrameOf<TEdgeFinderToolConfig>(TEdgeFinderTool::ConfigFrameClass);
  RegisterConfigFrameOf<TLineEdgeFinderToolConfig>(TLineEdgeFinderTool::ConfigFrameClass);
  RegisterConfigFrameOf<TLineEdgeCaliperToolConfig>(TLineEdgeCaliperTool::ConfigFrameClass);
  RegisterConfigFrameOf<TLineEdgeFaultsToolConfig>(TLineEdgeFaultsTool::ConfigFrameClass);
  return true;
}();
}  // namespace

}  // namespace zyl
