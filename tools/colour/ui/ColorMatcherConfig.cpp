/*
 * Adds to the shared matcher frame what is particular to colours: the distance measure, the limits
 * and a prefilter for each colour feature. ToolToControls and ControlsToTool carry the same groups
 * in opposite directions, with the region first and the model last. ValidateControls converts the
 * entries without writing to the tool. FillFeatures tells the shared frame how to write measured
 * and taught features into its table.
 */
#include "tools/colour/ui/ColorMatcherConfig.h"

#include "tools/colour/ui/MatcherPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

using namespace frameui;
using namespace colormatcher;

namespace {

const char* const kPrefilterChecks[kColorFeatureCount] = {"cbPrefilterH",  "cbPreFilterS",  "cbPrefilterI",
                                                          "cbPrefilterHH", "cbPrefilterSS", "cbPrefilterII"};
const char* const kPrefilterEdits[kColorFeatureCount] = {"ePrefilterH",  "ePrefilterS",  "ePrefilterI",
                                                         "ePrefilterHH", "ePrefilterSS", "ePrefilterII"};
const char* const kFeatureCaptions[kColorFeatureCount] = {"H", "S", "I", "H Std", "S Std", "I Std"};

}  // namespace

// The base gets a pointer to the tool's callback member, so the shared code can use that callback
// without knowing the tool's field by name.
TColorMatcherConfig::TColorMatcherConfig(QWidget* parent) : TMatcherFrame(parent, &TColorMatcher::OnColorsChanged) {
  setObjectName("TColorMatcherConfig");
  BuildReferencesPage("Color", false);

  // ---- Classification ----
  QWidget* cls = AddPage("tsClassification", "Classification");
  auto* kl = new QGridLayout(cls);
  Measure = BuildColorMeasureGroup(cls, "Feature distance", "H weighted by square root of normalized S and I (as selected)",
                                   "H linearly weighted by normalized S and I (as selected)");
  kl->addWidget(Measure.Group, 0, 0, 2, 1, Qt::AlignTop);
  Limits = BuildLimitGroup(cls);
  kl->addWidget(Limits.Group, 0, 1);
  QGroupBox* pre = Group(cls, "gbPrefilter", "Prefilter");
  auto* prl = new QGridLayout(pre);
  prl->addWidget(new QLabel("Max deviation", pre), 0, 1);
  // Grid row 0 holds the "Max deviation" heading, so feature k goes into row k + 1.
  for (int k = 0; k < kColorFeatureCount; ++k)
    CheckEditRow(prl, k + 1, cbPrefilter[k], kPrefilterChecks[k], kFeatureCaptions[k], ePrefilter[k], kPrefilterEdits[k], pre);
  kl->addWidget(pre, 1, 1);
  kl->setRowStretch(2, 1);

  // Name and Distance take columns 0 and 1. FillFeatures therefore writes feature k into column k
  // + 2, and a heading added before H would shift that offset.
  BuildFeaturesPages("Colors sorted by prefilter and feature distance",
                     {"Name", "Distance", "H", "S", "I", "H Std", "S Std", "I Std"});
}

// ---- binding ----

void TColorMatcherConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TColorMatcher&>(tool);
  RegionToControls(t);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    cbPrefilter[k]->setChecked(t.ActivePrefilter[static_cast<size_t>(k)]);
    ePrefilter[k]->setText(FloatText(t.Prefilter[static_cast<size_t>(k)], 3));
  }
  Measure.ToControls(t.Measure);
  Limits.ToControls(t.Limits);
  ModelToControls(t);
}

void TColorMatcherConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  Region.Validate();
  Limits.Validate();
  // The result is dropped on purpose: the call is made for the conversion error it raises on text
  // that is no number.
  for (QLineEdit* e : ePrefilter) TextToFloat(e->text());
  Measure.Validate();
}

void TColorMatcherConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TColorMatcher* t = Matcher();
  if (!t) return;
  ControlsToRegion(*t);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    t->ActivePrefilter[static_cast<size_t>(k)] = cbPrefilter[k]->isChecked();
    t->Prefilter[static_cast<size_t>(k)] = TextToFloat(ePrefilter[k]->text());
  }
  Measure.ToMeasure(t->Measure);
  Limits.ToLimits(t->Limits);
  ControlsToModel(*t);
}

void TColorMatcherConfig::FillFeatures() {
  TColorMatcher* t = Matcher();
  TColorFeatures measured;
  // The test of t is part of the loop condition, so without a tool nothing is read and measured
  // keeps its initial values.
  for (int k = 0; t && k < kColorFeatureCount; ++k) measured[k] = t->GetResultFloat(ColorFeatureNames[static_cast<size_t>(k)]);
  FillFeatureRows(
      [](const TCMColorReference&) { return true; },
      [&measured](QTreeWidgetItem* row) {
        for (int k = 0; k < kColorFeatureCount; ++k) SetFeatureCell(row, k + 2, QString::asprintf("%.0f", measured[k]));
      },
      [&measured](QTreeWidgetItem* row, const TCMColorReference& ref, bool deviation) {
        for (int k = 0; k < kColorFeatureCount; ++k) {
          // A row shows either the reference's own value or its deviation. For S, a measured 120
          // against a taught 100 gives 20, and 90 gives -10. Hue is an angle that wraps around, so
          // a plain subtraction would be wrong near the ends of its range; index 0 goes through
          // HueDifference instead.
          const double v = !deviation ? ref.Features[k]
                           : k == 0   ? HueDifference(ref.Features.H, measured.H)
                                      : measured[k] - ref.Features[k];
          SetFeatureCell(row, k + 2, QString::asprintf("%.0f", v));
        }
      });
}

}  // namespace zyl
