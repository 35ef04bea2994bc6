/*
 * Builds the polyline gap finder's settings pages from a table that ties control names to
 * parameter keys, and moves values between those controls and the tool. ToolToControls fills the
 * pages and registers this frame and its sample chart with the tool; ControlsToTool writes the
 * edited values back, and the destructor takes the registration away. With autofit on, a new
 * clipboard polygon makes ClipboardChanged start the tool's wizard, which can read its settings
 * through WizardSettings. PostAdjusted later puts the adjusted polygon back on the clipboard,
 * where it is recognised and not processed again. Loading and saving the definition file work on
 * the tool's polygons directly.
 */
#include "tools/segment/ui/PolyLineGapFinderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <deque>
#include <stdexcept>
#include <string>

#include "checker/PolygonList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/SampleChartProvider.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/segment/ui/CustomGapDialog4.h"
#include "tools/template/TemplateFinder3.h"

namespace zyl {

using segmentui::TKeyBinding;

namespace {

// Both the long and the short search's polarity combo get these items, in this order.
const std::vector<const char*> kGapPolarity = {"All gaps (dark and bright)", "Positive (bright gaps)", "Negative (dark gaps)"};

// The trace controls of a gap search: `part` ("" or "Short") follows every name's prefix and
// starts every key.
std::vector<TKeyBinding> SearchBindings(const char* page, const char* group, const std::string& part,
                                        const char* enabledBy) {
  // A deque does not move its elements when it grows at the end, so every pointer from c_str()
  // stays valid. In a vector, growth could move a short string together with its characters and
  // leave the earlier rows with dangling names.
  static std::deque<std::string> names;  // the names live as long as the tables
  // Joins the three pieces and keeps the result in `names`. With part "Short", n("e", "Step")
  // gives the control eShortStep and n("", "Step") the key ShortStep; with an empty part they are
  // eStep and Step.
  auto n = [&](const char* prefix, const char* key) {
    names.push_back(prefix + part + key);
    return names.back().c_str();
  };
  return {
      {page, group, n("e", "Step"), n("", "Step"), 'f', "Trace step (pixels)", enabledBy},
      {page, group, n("e", "Width"), n("", "Width"), 'i', "Line width  (pixels)", enabledBy},
      {page, group, n("e", "Base"), n("", "Base"), 'i', "Smooth base", enabledBy},
      {page, group, n("e", "Count"), n("", "Count"), 'i', "Smooth counter", enabledBy},
      {page, group, n("e", "Threshold"), n("", "Threshold"), 'f', "Threshold", enabledBy},
      {page, group, n("cb", "Polarity"), n("", "Polarity"), 'x', "", enabledBy, 0, kGapPolarity},
  };
}

// Each row's page must be a key of the `pages` map in the constructor. The caption after the colon
// in a group matters too: the constructor finds groups by it, for instance "Position" or "Autofit
// settings", so a changed caption must be changed there as well.
std::vector<TKeyBinding> Bindings() {
  std::vector<TKeyBinding> t = {
      {"Setup", "gbFile:Line definition file#0", "eFilename", "Pathfile", 'T', ""},
      {"Setup", "gbFile:Line definition file#0", "cbReadFileAtStartup", "ReadFileAtStartup", 'c',
       "Always read from file at startup (overwrite VRK)"},
      {"Setup", "Panel1:Long gaps#0", "cbLongSearch", "LongSearch", 'c', "Search for long gaps"},
  };
  auto append = [&t](const std::vector<TKeyBinding>& more) { t.insert(t.end(), more.begin(), more.end()); };
  append(SearchBindings("Setup", "gbLongSearch:Search#0", "", "cbLongSearch"));
  append({
      {"Setup", "gbOffset:Position#1", "eOffsetX", "OffsetX", 'f', "Offset in X-direction"},
      {"Setup", "gbOffset:Position#1", "eOffsetY", "OffsetY", 'f', "Offset in Y-direction"},
      {"Setup", "gbSamples:Search line samples dialog#1", "eSelection", "Selection", 'T', "Line indices"},
      {"Setup", "gbSamples:Search line samples dialog#1", "cbShortTrace", "ShortTrace", 'c', "Show short search"},
      {"Advanced", "paSearch:Short gaps#0", "cbShortSearch", "ShortSearch", 'c', "Search for short gaps"},
  });
  append(SearchBindings("Advanced", "gbShortSearch:Search#0", "Short", "cbShortSearch"));
  // Two radio buttons share one key and are told apart by their number: rbAbove carries 1 and
  // rbBelow 0 for Above, and rbPercent and rbPercentile do the same for Percent. The title of a
  // pair stands only on its first row.
  append({
      {"Advanced", "gbShortSearch:Search#0", "eShortLength", "ShortLength", 'f', "Max length (pixels)", "cbShortSearch"},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "rbAbove", "Above", 'r', "Brighter than", "cbShortSearch", 1,
       {"Search for blobs"}},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "rbBelow", "Above", 'r', "Darker than", "cbShortSearch", 0},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "eBlobThreshold", "BlobThreshold", 'f', "Threshold", "cbShortSearch"},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "rbPercent", "Percent", 'r', "Percent of span", "cbShortSearch", 1,
       {"Threshold calculated as"}},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "rbPercentile", "Percent", 'r', "Percentile", "cbShortSearch", 0},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "eMinBlobArea", "MinBlobArea", 'f', "Min blob area (sq. pix)",
       "cbShortSearch"},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "cbAllowSmall", "AllowSmall", 'c', "Allow (and ignore) smaller blobs",
       "cbShortSearch"},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "cbWideblob", "WideBlob", 'c', "Blobs must span entire resample width",
       "cbShortSearch"},
      {"Advanced", "gbBlobSearch:Blob analysis#1", "eResampleCount", "ResampleCount", 'i', "Blob search width",
       "cbShortSearch"},
      {"Advanced", "gbConstraints:Constraints#1", "cbActiveMinBlobCount", "ActiveMinBlobCount", 'c', "Min blob count",
       "cbShortSearch"},
      // enabled by the handlers below, not with the switches' other controls
      {"Advanced", "gbConstraints:Constraints#1", "eMinBlobCount", "MinBlobCount", 'i', ""},
      {"Advanced", "gbConstraints:Constraints#1", "cbActiveMaxBlobCount", "ActiveMaxBlobCount", 'c', "Max blob count",
       "cbShortSearch"},
      // enabled by the handlers below, not with the switches' other controls
      {"Advanced", "gbConstraints:Constraints#1", "eMaxBlobCount", "MaxBlobCount", 'i', ""},
      {"SearchLines", "plAutofit:-#0", "cbAutoFit", "AutoFit", 'c', "Autofit polygons"},
      {"SearchLines", "plAutofit:-#0", "cbWShow", "WShow", 'c', "Show settings"},
  });
  const char* fit = "gbAutofit:Autofit settings#1";
  // Fills in what the autofit rows have in common. A row that names no switch of its own depends
  // on cbAutoFit.
  auto add = [&](const char* name, const char* key, char kind, const char* caption, const char* enabledBy = "cbAutoFit",
                 std::vector<const char*> items = {}) {
    t.push_back({"SearchLines", fit, name, key, kind, caption, enabledBy, 0, std::move(items)});
  };
  add("eWTraceStart", "WTraceStart", 'F', "Trace start (pix)");
  add("eWTraceStop", "WTraceStop", 'F', "Trace stop (pix)");
  add("eWTraceLineCount", "WTraceLineCount", 'I', "Trace line count");
  add("eWTraceWidth", "WTraceWidth", 'I', "Trace width");
  add("eWSmoothBase", "WSmoothBase", 'I', "Smooth base");
  add("eWSmoothCount", "WSmoothCount", 'I', "Smooth count");
  add("eWDifferentiation", "WDifferentiation", 'I', "Differentiation");
  add("cbWPThresholdActive", "WPThresholdActive", 'c', "% threshold");
  // The caption is empty because the check box in the row before already reads "% threshold". The
  // switch names two boxes joined by &, so this edit depends on the autofit box and on the percent
  // box.
  add("eWPThreshold", "WPThreshold", 'F', "", "cbAutoFit&cbWPThresholdActive");
  add("eWThreshold", "WThreshold", 'F', "Threshold");
  add("cbWPolarity", "WPolarity", 'x', "Polarity", "cbAutoFit", {"All (ignore polarity)", "Bright lines", "Dark lines"});
  add("cbWEdgeMode", "WEdgeMode", 'x', "Edge mode", "cbAutoFit", {"Peaks", "Threshold"});
  add("eWGoodCount", "WGoodCount", 'I', "Good count");
  add("eWGapMax", "WGapMax", 'I', "Max gap");
  add("eWFitTolerance", "WFitTolerance", 'F', "Fit tol (pixels)");
  return t;
}

// The tool's profile chart over the frame's samples dialog.
class TGapSampleChart : public ITF3SampleChart {
 public:
  // Keeps only a reference, so the samples chart must outlive this adapter. The frame declares
  // sample_ before chart_, and members are destroyed in reverse order, so the adapter goes first.
  explicit TGapSampleChart(ISampleChart& chart) : chart_(chart) {}
  void ClearSeries() override { chart_.ClearSeries(); }
  void SetCaption(const std::string& caption) override { chart_.Dialog()->setWindowTitle(QString::fromStdString(caption)); }
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override {
    chart_.AddProfile(values, QString::fromStdString(title), scale);
  }
  void SetThreshold(int mode, double threshold) override {
    chart_.SetMode(mode);
    chart_.SetThreshold(mode, threshold);
  }

 private:
  ISampleChart& chart_;
};

}  // namespace

// The order of the steps matters: the pages must exist before K.Build places the table's rows on
// them, and the groups must be built before K.GroupLayout can return them for the buttons added by
// hand. The signals are connected last, when the controls they name exist.
TPolyLineGapFinderConfig::TPolyLineGapFinderConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TPolyLineGapFinderConfig");
  std::map<std::string, QWidget*> pages;
  QWidget* setup = AddPage("tsSetup", "Setup");
  // Gives the page its layout now; setup->layout() is used below to add the reference group and
  // would be null without it.
  new QVBoxLayout(setup);
  pages["Setup"] = setup;
  pages["Advanced"] = AddPage("tsAdvanced", "Advanced");
  QWidget* lines = AddPage("tsPolygons", "Search lines");
  pages["SearchLines"] = lines;
  QWidget* visual = AddPage("tsVisualisation", "Visualisation");

  QGroupBox* ref = frameui::Group(setup, "gbReference", "Reference");
  auto* rg = new QGridLayout(ref);
  cbReference = new QComboBox(ref);
  cbReference->setObjectName("cbReference");
  rg->addWidget(cbReference, 0, 0);
  setup->layout()->addWidget(ref);
  // Built once, by the first frame, and shared by all later ones. The rows hold plain pointers to
  // names, so the table must not be rebuilt for each frame with names that go away.
  static const std::vector<TKeyBinding> table = Bindings();
  K.Build(*this, table, pages);

  // the file row: the name, its file browser, load and save
  QGridLayout* file = K.GroupLayout("Setup", "Line definition file");
  bBrowseFilename = frameui::Browse(file->parentWidget(), "bBrowseFilename");
  file->addWidget(bBrowseFilename, 0, 2);
  bLoad = frameui::Button(file->parentWidget(), "bLoad", "Load");
  bSave = frameui::Button(file->parentWidget(), "bSave", "Save");
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(bLoad);
  fileButtons->addWidget(bSave);
  fileButtons->addStretch();
  // rowCount() is the first row after the existing ones, so the buttons land below the table's
  // rows and span three columns.
  file->addLayout(fileButtons, file->rowCount(), 0, 1, 3);
  gbOffset = K.GroupLayout("Setup", "Position")->parentWidget();
  QGridLayout* samples = K.GroupLayout("Setup", "Search line samples dialog");
  bShowTrace = frameui::Button(samples->parentWidget(), "bShowTrace", "Show search line popup");
  samples->addWidget(bShowTrace, samples->rowCount(), 0, 1, 3);
  // the editor fills the search lines page beside the wizard's settings
  StrArrEdit = new TStrArrEdit4(lines);
  StrArrEdit->setObjectName("StrArrEdit");
  StrArrEdit->SetAllowBrowse(true);
  StrArrEdit->SetGridVisible(true);
  StrArrEdit->SetCustomMatchEnabled(false);
  StrArrEdit->OnApply = [this](TStrArrEdit4*) { StrArrEditApply(); };
  StrArrEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& current, std::string& result) {
    StrArrEditCustom(current, result);
  };
  // Index 0 puts the editor above whatever the table placed in this column. When there is no such
  // column the editor stays a child of the page without a place in a layout.
  if (QVBoxLayout* col = K.PageColumn("SearchLines", 0)) {
    col->insertWidget(0, StrArrEdit);
    K.FillColumn("SearchLines", StrArrEdit);
  }
  gbAutofit = K.GroupLayout("SearchLines", "Autofit settings")->parentWidget();
  K.Finish();
  auto* vl = new QVBoxLayout(visual);
  OverlayColorSelector = new TOverlayColorSelector(visual);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vl->addWidget(OverlayColorSelector);

  // The result may be null. Then chart_ stays null too, the tool is given no sample chart, and
  // bShowTraceClick does nothing.
  sample_ = NewSampleChart(this, "Search line samples");
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TGapSampleChart>(*sample_);
  }
  K.OnSwitch = [this] { SpecialSwitches(); };
  // a click on the short search sets every control of its groups, the blob counts too, which
  // otherwise follow their own boxes, each only when its box changes
  connect(K.Check("cbShortSearch"), &QCheckBox::clicked, this, [this](bool on) {
    // Qt emits clicked for the user's action but not for setChecked, so loading a tool does not
    // come through here; ToolToControls sets the two edits itself.
    for (const char* e : {"eMinBlobCount", "eMaxBlobCount"}) EnableBlobCount(e, on);
  });
  for (const char* m : {"Min", "Max"}) {
    // "Min" gives the box cbActiveMinBlobCount and the edit eMinBlobCount. The handler captures
    // `edit` by value because the string ends with this pass of the loop.
    const std::string box = std::string("cbActive") + m + "BlobCount", edit = std::string("e") + m + "BlobCount";
    connect(K.Check(box), &QCheckBox::toggled, this, [this, edit](bool on) { EnableBlobCount(edit, on); });
  }
  connect(bBrowseFilename, &QPushButton::clicked, this, [this] { bBrowseFilenameClick(); });
  connect(bLoad, &QPushButton::clicked, this, [this] { bLoadClick(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
  // The subscription is keyed by this frame and its handler uses the frame, so the destructor must
  // end it.
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); });
}

// Runs while sample_ and chart_ still exist and removes the tool's pointers to them. Each pointer
// is compared first: if another frame has registered with the same tool since, its registration
// must stay.
TPolyLineGapFinderConfig::~TPolyLineGapFinderConfig() {
  UnsubscribeClipboardChange(this);
  if (TPolyLineGapFinder* t = Finder()) {
    if (t->Frame == this) t->Frame = nullptr;
    if (t->SampleChart == chart_.get()) t->SampleChart = nullptr;
  }
}

// Null when there is no tool and also when the tool is of another type, so callers test the result
// before they use it.
TPolyLineGapFinder* TPolyLineGapFinderConfig::Finder() const { return dynamic_cast<TPolyLineGapFinder*>(Tool()); }

// `edit` must name a control of the table, since K.Control's result is used without a test. The
// browse button is optional and is skipped when there is none.
void TPolyLineGapFinderConfig::EnableBlobCount(const std::string& edit, bool on) {
  K.Control(edit)->setEnabled(on);
  if (QWidget* b = K.Browse(edit)) b->setEnabled(on);
}

// With the percent threshold on, the absolute one is labelled as a minimum. cbWShow only hides or
// shows the autofit group: WizardSettings still reads the hidden controls.
void TPolyLineGapFinderConfig::SpecialSwitches() {
  K.Label("lWThreshold")->setText(K.Check("cbWPThresholdActive")->isChecked() ? "Min threshold" : "Threshold");
  gbAutofit->setVisible(K.Check("cbWShow")->isChecked());
}

// Compares object names, so "tsPolygons" must match the name given to AddPage in the constructor.
// With no current page the answer is false.
bool TPolyLineGapFinderConfig::IsSearchLinesPage() const {
  const QWidget* page = PageControl()->currentWidget();
  return page && page->objectName() == "tsPolygons";
}

bool TPolyLineGapFinderConfig::PasteToActive() { return StrArrEdit->PasteToActive(); }

// Reloads the controls from the tool, which replaces edits that ControlsToTool has not yet
// written.
void TPolyLineGapFinderConfig::ShowTool() {
  if (Tool()) ToolToControls(*Tool());
}

// Reads the controls and not the tool's parameters, so the wizard works with what is on the
// screen, applied or not. The values are gathered in `w` and copied to `s` only at the end: if a
// conversion throws, the result is false and `s` is unchanged.
bool TPolyLineGapFinderConfig::WizardSettings(TGapWizardSettings& s) const {
  try {
    auto f = [this](const char* n) { return static_cast<float>(TextToFloat(K.Edit(n)->text())); };
    auto i = [this](const char* n) { return TextToInt(K.Edit(n)->text()); };
    TGapWizardSettings w;
    w.TraceStart = f("eWTraceStart"), w.TraceStop = f("eWTraceStop"), w.TraceLineCount = i("eWTraceLineCount");
    w.TraceWidth = i("eWTraceWidth"), w.SmoothBase = i("eWSmoothBase"), w.SmoothCount = i("eWSmoothCount");
    w.Differentiation = i("eWDifferentiation"), w.PThresholdActive = K.Check("cbWPThresholdActive")->isChecked();
    w.PThreshold = f("eWPThreshold"), w.Threshold = f("eWThreshold"), w.Polarity = K.Combo("cbWPolarity")->currentIndex();
    w.EdgeMode = K.Combo("cbWEdgeMode")->currentIndex(), w.GoodCount = i("eWGoodCount"), w.GapMax = i("eWGapMax");
    w.FitTolerance = f("eWFitTolerance");
    s = w;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The queued call runs from the event loop, after the code that called this has returned. With the
// frame as its context, Qt drops the call if the frame is destroyed first.
void TPolyLineGapFinderConfig::PostAdjusted() {
  QMetaObject::invokeMethod(this, [this] { UpdateClip(); }, Qt::QueuedConnection);
}

void TPolyLineGapFinderConfig::UpdateClip() {
  if (TPolyLineGapFinder* t = Finder()) t->CopyRoiPoints(t->AdjustedPolygon, lkBrace);
}

void TPolyLineGapFinderConfig::ClipboardChanged() {
  TPolyLineGapFinder* t = Finder();
  // A polygon copied while another page is showing, or with autofit off, leaves the tool alone.
  if (!t || !IsSearchLinesPage() || !K.Check("cbAutoFit")->isChecked()) return;
  int kind = 0;
  XYfArr points;
  // UpdateClip itself changes the clipboard, which can bring control back here. Its polygon equals
  // AdjustedPolygon and is ignored; without this comparison each adjustment could start the next
  // one.
  if (t->PasteRoiPoints(kind, points) && !SameXYfArr(points, t->AdjustedPolygon)) t->ClipboardWizard();
}

void TPolyLineGapFinderConfig::bBrowseFilenameClick() {
  // An empty name leaves the edit as it was. The chosen name goes only into the edit; the tool's
  // Pathfile follows with ControlsToTool.
  const QString name = ZylPrompt().OpenFileName("Line definition file", K.Edit("eFilename")->text(), "All files (*.*)", this);
  if (!name.isEmpty()) K.Edit("eFilename")->setText(name);
}

// Uses the name in the edit, even if it has not been applied to the tool. A false result and an
// exception both end in a message and an early return, so the editor takes the tool's polygons
// only after a successful load.
void TPolyLineGapFinderConfig::bLoadClick() {
  TPolyLineGapFinder* t = Finder();
  if (!t) return;
  const std::string name = K.Edit("eFilename")->text().toStdString();
  try {
    if (!t->LoadPathFile(name)) {
      ShowError(QString::fromStdString("Error reading file: " + name), this);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  StrArrEdit->SetPolygons(&t->Polygons);
}

void TPolyLineGapFinderConfig::bSaveClick() {
  TPolyLineGapFinder* t = Finder();
  if (!t) return;
  // SavePathFile gets only a name, so the editor's lines must be in the tool before the call. The
  // tool therefore has the edited lines from here on, whether or not the write succeeds.
  t->Polygons.Assign(StrArrEdit->Polygons());
  const std::string name = K.Edit("eFilename")->text().toStdString();
  try {
    if (!t->SavePathFile(name)) ShowError(QString::fromStdString("Error writing file: " + name), this);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
  }
}

// Only reports the change; the lines themselves reach the tool in ControlsToTool.
bool TPolyLineGapFinderConfig::StrArrEditApply() {
  Changed();
  return true;
}

// Builds the record the custom dialog compares a line with. Element 0 is the version and keys[i]
// goes to element i + 1, so Step is element 1 and ShortLength, with i = 12, is element 13; the
// rest stay 0. The order of `keys` is the record's layout and must not change alone. Without a
// tool the text is empty.
std::string TPolyLineGapFinderConfig::DefaultGapText() const {
  TPolyLineGapFinder* t = Finder();
  if (!t) return {};
  // Integer parameters are converted to float; any other kind is cast to TDynFloat without a
  // check, so `keys` may name only integer and float parameters.
  auto c = [t](const char* k) -> float {
    const TDynVar& v = t->P.At(k);
    if (v.GetKind() == TDynVar::kInt) return static_cast<float>(static_cast<const TDynInt&>(v).Constant);
    return static_cast<const TDynFloat&>(v).Constant;
  };
  floatArr r(kCustomTraceLength, 0.f);
  r[0] = kCustomRecordVersion;
  const char* keys[] = {"Step",       "Width",      "Base",      "Count",          "Threshold",     "Polarity",   "ShortStep",
                        "ShortWidth", "ShortBase",  "ShortCount", "ShortThreshold", "ShortPolarity", "ShortLength"};
  for (size_t i = 0; i < 13; ++i) r[i + 1] = c(keys[i]);
  return PolygonFloatsToText(r);
}

// The defaults are taken from the tool at each call, so settings typed into the pages but not yet
// applied do not count.
void TPolyLineGapFinderConfig::StrArrEditCustom(const std::string& current, std::string& result) {
  EditCustomGap(this, current, DefaultGapText(), result);
}

void TPolyLineGapFinderConfig::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TPolyLineGapFinderConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// The base class runs first, and a tool of another type gets nothing beyond that. From the
// assignment of Frame on, the tool can call back into this frame, until the destructor clears the
// pointer.
void TPolyLineGapFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TPolyLineGapFinder*>(&tool);
  if (!t) return;
  t->Frame = this;
  FillReferenceCombo(tool, 1, cbReference);
  StrArrEdit->SetTool(t);
  StrArrEdit->SetDecimals(0);
  StrArrEdit->SetPolygons(&t->Polygons);
  StrArrEdit->GridText = t->P.S("GridString");
  StrArrEdit->UpdateLayout();
  gbOffset->setVisible(!t->OffsetsFixed);
  K.ToControls(t->P);
  // Must follow K.ToControls, which sets the boxes read here. A box that already had the right
  // state emits no toggled signal, so its edit would otherwise keep the state left by the previous
  // tool or by a click on the short search.
  EnableBlobCount("eMinBlobCount", K.Check("cbActiveMinBlobCount")->isChecked());
  EnableBlobCount("eMaxBlobCount", K.Check("cbActiveMaxBlobCount")->isChecked());
  OverlayColorSelector->SetShowGraphics(t->Visible);
  OverlayColorSelector->SetItems(&t->OverlayItems());
  t->SampleChart = chart_.get();
}

void TPolyLineGapFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (TPolyLineGapFinder* t = Finder()) K.Validate(t->P);
}

// The counterpart of ToolToControls: whatever is loaded there and can be edited must be written
// here, or the user's change is lost at the next reload.
void TPolyLineGapFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TPolyLineGapFinder* t = Finder();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  t->Polygons.Assign(StrArrEdit->Polygons());
  t->P.SetText("GridString", StrArrEdit->GridText);
  StrArrEdit->SetHighlight(false);
  K.ToTool(t->P);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
