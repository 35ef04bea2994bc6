/*
 * Builds the frame that edits a plane-pair matching tool and keeps a working copy of its template
 * while the frame is open. ToolToControls brings raw points and normals from the tool; Normalise
 * combines them with the two plane points and the sizes typed in the edits into template_, and
 * used_ tells whether that has succeeded. Import, load, pick and paste change the raw data or a
 * plane point, then go through Normalise and redraw the scene. The template arrays and the search
 * bounds go back to the tool in ControlsToTool, after one more Normalise. The drawing code turns
 * used points back into raw coordinates, so both sets share one view.
 */
#include "tools/pointcloud/ui/MaMa3DConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/DynVar.h"
#include "foundation/ArrBinding.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "views/ui/SceneView.h"

namespace zyl {

using namespace frameui;

namespace {
using T = TMaMa3D;
// These letters end object names as well as captions: EditPoint and SetEditPoint find "eRefX" or
// "eSearchZ" by them, so a changed letter breaks the lookups too.
const char* const kAxes[3] = {"X", "Y", "Z"};
QGridLayout* G(QWidget* w) { return TGeometry3DConfig::GridOf(w); }
constexpr const char* kFilter = "TXT files (*.txt)";
// The points of an "XYZf" vector for the tool's arrays (null for none).
void* VectorOfPoints(ArrState state, const std::vector<XYZf>& pts) {
  // The vector comes from the array state passed in and has exactly pts.size() elements, so the
  // copy below fills it without a further size check.
  void* v = NewVecAlign(state, kravik::t::XYZf, static_cast<int>(pts.size()));
  if (v) std::copy(pts.begin(), pts.end(), kravik::vecData<XYZf>(v));
  return v;
}
// Reads the text on screen, not the tool's stored constant, so typed values count before they are
// applied.
float EditValue(const QLineEdit* e) { return StrToFloatScan(e->text().toStdString()); }
}  // namespace

// Creates the widgets and registers accessors; no tool is read here. The accessors take the tool
// as an argument, so one frame can be loaded again from another tool.
TMaMa3DConfig::TMaMa3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TMaMa3DConfig", true) {
  // ---- Setup ----
  AddReferenceGroup();
  QGroupBox* search = AddGroup("gbSearch", "Search parameters");
  AddFloat(search, "Reference plane size", "eRefPlaneSize", "bBrowseRefPlaneSize", 3, Var(&T::RefPlaneSize));
  AddFloat(search, "Search plane size", "eSearchPlaneSize", "bBrowseSearchPlaneSize", 3, Var(&T::SearchPlaneSize));
  AddFloat(search, "Distance uncertainty", "eDistUncertainty", "bBrowseDistUncertainty", 3, Var(&T::DistUncertainty));
  AddFloat(search, "Angle uncertainty (deg)", "eAngleUncertainty", "bBrowseAngleUncertainty", 3,
           Var(&T::AngleUncertainty));
  AddInt(search, "Decimation", "eStride", "bBrowseStride", Var(&T::Stride));
  AddFloat(search, "Normal size", "eNormalSize", "bBrowseNormalSize", 3, Var(&T::NormalSize));
  AddFloat(search, "Epsilon", "eEpsilon", "bBrowseEpsilon", 3, Var(&T::Epsilon));
  AddFloat(search, "Kill radius", "eKillRadius", "bBrowseKillRadius", 3, Var(&T::KillRadius));
  AddFloat(search, "Max time, sec (0 for infinite)", "eMaxSeconds", "bBrowseMaxSeconds", 3, Var(&T::MaxSeconds));
  AddAxisGroup("Axis size", "Axis vis. length");
  QGroupBox* roi = AddGroup("gbROI", "ROI");
  // Pointers to members let one loop bind X, Y and Z: for k = 1, Center->*p is the Y of the
  // position and the edit is "eCenterY".
  TDynFloat* TDynXYZf::*parts[3] = {&TDynXYZf::X, &TDynXYZf::Y, &TDynXYZf::Z};
  for (int k = 0; k < 3; ++k) {
    const std::string a = kAxes[k];
    auto p = parts[k];
    AddFloat(roi, QString::fromStdString("Position " + a), ("eCenter" + a).c_str(), ("bBrowseCenter" + a).c_str(), 3,
             [p](TCustomCheckerTool& t) { return static_cast<T&>(t).Center->*p; }, k, 0);
    AddFloat(roi, QString::fromStdString("Angle " + a), ("eAngle" + a).c_str(), ("bBrowseAngle" + a).c_str(), 3,
             [p](TCustomCheckerTool& t) { return static_cast<T&>(t).Angle->*p; }, k, 3);
    // Sizes go below the positions: k + 3 puts X, Y and Z in rows 3, 4 and 5, while positions and
    // angles share rows 0 to 2.
    AddFloat(roi, QString::fromStdString("Size " + a), ("eSize" + a).c_str(), ("bBrowseSize" + a).c_str(), 3,
             [p](TCustomCheckerTool& t) { return static_cast<T&>(t).Size->*p; }, k + 3, 0);
  }
  QGroupBox* tilt = AddGroup("gbTilt", "X/Y plane angle for projection");
  G(tilt)->addWidget(Label(tilt, "lTilt", "Internal tilt angle"), 0, 0, 1, 3);
  AddXYZ(tilt, {"X", "Y", "Z"}, {"eTiltX", "eTiltY", "eTiltZ"}, {"bBrowseTiltX", "bBrowseTiltY", "bBrowseTiltZ"}, 3,
         Var(&T::Tilt));

  // ---- Template ----
  const TTemplatePage page = AddTemplatePage({{"bImport", "Import from ROI"},
                                              {"bLoad", "Load from file..."},
                                              {"bSaveRaw", "Save raw to file..."},
                                              {"bSave", "Save to file..."}});
  tsTemplate = page.Page;
  pcTemplate = page.Pages;
  svTemplate = page.View;
  QWidget* view = svTemplate->parentWidget();
  QVBoxLayout* viewColumn = page.ViewColumn;
  // The buttons come back in the order of the list given to AddTemplatePage, so a change to that
  // list must be repeated here.
  QPushButton *import = page.Buttons[0], *load = page.Buttons[1], *saveRaw = page.Buttons[2], *save = page.Buttons[3];
  auto* picks = new QWidget(view);
  picks->setObjectName("pnPicks");
  viewColumn->addWidget(picks);
  // Row 0 is the reference-plane point, row 1 the search-plane point. The word in w goes into
  // every object name of the row ("eSearchX", "bPickSearch"), and later lookups rebuild those
  // names from the search flag.
  for (int s = 0; s < 2; ++s) {
    const bool isSearch = s == 1;
    const std::string w = isSearch ? "Search" : "Ref";
    TDynXYZf* T::*var = isSearch ? &T::SearchPlanePoint : &T::RefPlanePoint;
    const int row = s;
    G(picks)->addWidget(Label(picks, QString::fromStdString("l" + w + "Plane"), isSearch ? "Search plane" : "Reference plane"),
                        row, 0);
    for (int k = 0; k < 3; ++k) {
      auto p = parts[k];
      QLineEdit* e = AddFloat(picks, "", ("e" + w + kAxes[k]).c_str(), nullptr, 3,
                              [var, p](TCustomCheckerTool& t) { return static_cast<T&>(t).*var->*p; }, row, k);
      // Typing a coordinate enables the pick button again, which PickNearest and PastePoint switch
      // off once the point is taken. Qt sends textEdited for user edits and not for setText, so
      // points written back by SetEditPoint leave the button alone.
      connect(e, &QLineEdit::textEdited, this, [this, w] {
        if (!updating_) findChild<QPushButton*>(QString::fromStdString("bPick" + w))->setEnabled(true);
      });
    }
    QPushButton* copy = Button(picks, QString::fromStdString("bCopy" + w), "Copy", "Copy to clipboard");
    QPushButton* paste = Button(picks, QString::fromStdString("bPaste" + w), "Paste", "Paste from clipboard");
    QPushButton* pick = Button(picks, QString::fromStdString("bPick" + w), "Pick nearest point");
    G(picks)->addWidget(copy, row, 4);
    G(picks)->addWidget(paste, row, 5);
    G(picks)->addWidget(pick, row, 6);
    connect(copy, &QPushButton::clicked, this, [this, isSearch] { CopyPoint(isSearch); });
    connect(paste, &QPushButton::clicked, this, [this, isSearch] { PastePoint(isSearch); });
    connect(pick, &QPushButton::clicked, this, [this, isSearch] { PickNearest(isSearch); });
  }
  AddInt(picks, "Plane size", "eNormalAreaSize2", nullptr, Var(&T::NormalAreaSize2), 2, 0);
  lPointCount = Label(picks, "lPointCount", "No template defined");
  G(picks)->addWidget(lPointCount, 3, 0, 1, 5);
  QCheckBox* all = AddBool(picks, "cbShowAll", "Show all", Var(&T::ShowAll), 3, 1);
  G(picks)->addWidget(all, 3, 5, 1, 2);
  // Showing or hiding the raw points changes the drawing alone; the template is not normalised
  // again.
  connect(all, &QCheckBox::toggled, this, [this] { DrawPoints(); });
  QWidget* importPage = page.ImportPage;
  // The suffix "2" keeps the import region's names apart from the region on the setup page:
  // "eCenterX2" here, "eCenterX" there. Without it a lookup by name could return the wrong edit.
  AddRoiGroup(RoiOf(&T::ImportRoi), 3, importPage, "2", "Import ROI", "gbROI2");
  AddDecimationGroup(RoiOf(&T::ImportRoi), importPage, "2");
  connect(import, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(load, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(saveRaw, &QPushButton::clicked, this, [this] { SaveClick(true); });
  connect(save, &QPushButton::clicked, this, [this] { SaveClick(false); });

  // ---- Constraints ----
  tsConstraints = AddColumnPage("tsConstraints", "Constraints");
  // Lays out one optional limit: a check box that takes the place of the caption, with the value's
  // edit beside it. The names must pair up as "cbActive" + X and "e" + X, because UpdateEnabling
  // derives the edit's name from the box's.
  auto limit = [this](QWidget* g, const char* box, const QString& caption, std::function<TDynBool*(TCustomCheckerTool&)> on,
                      const char* edit, const char* browse, auto var, int row, int column) {
    AddBool(g, box, caption, std::move(on), row, 1);
    // AddBool has put the box in column 1, where the edit of a limit at column 0 belongs. Removing
    // it from the layout keeps its parent and its binding, so it only needs a new cell.
    G(g)->removeWidget(findChild<QCheckBox*>(box));
    G(g)->addWidget(findChild<QCheckBox*>(box), row, column);
    // The accessor's return type picks the editor at compile time: TDynInt* gets an integer edit,
    // anything else a float edit.
    if constexpr (std::is_same_v<decltype(var(std::declval<TCustomCheckerTool&>())), TDynInt*>)
      AddInt(g, "", edit, browse, var, row, column);
    else
      AddFloat(g, "", edit, browse, 3, var, row, column);
  };
  QGroupBox* matches = AddGroup("gbMatches", "Number of matches", tsConstraints);
  limit(matches, "cbActiveMaxMatches", "Max matches", Var(&T::ActiveMaxMatches), "eMaxMatches", "bBrowseMaxMatches",
        Var(&T::MaxMatches), 0, 0);
  QGroupBox* quality = AddGroup("gbFitQuality", "Fit quality", tsConstraints);
  limit(quality, "cbActiveMinQuality", "Min quality", Var(&T::ActiveMinQuality), "eMinQuality", "bBrowseMinQuality",
        Var(&T::MinQuality), 0, 0);
  AddFloat(quality, "Min match ratio (%)", "eMinMatchRatio", "bBrowseMinMatchRatio", 3, Var(&T::MinMatchRatio), 1);
  AddFloat(quality, "Max no data ratio (%)", "eMaxNoDataRatio", "bBrowseMaxNoDataRatio", 3, Var(&T::MaxNoDataRatio), 2);
  AddFloat(quality, "Max overlap ratio (%)", "eMaxOverlapRatio", "bBrowseMaxOverlapRatio", 3, Var(&T::MaxOverlapRatio), 3);
  AddFloat(quality, "Max underlap ratio (%)", "eMaxUnderlapRatio", "bBrowseMaxUnderlapRatio", 3, Var(&T::MaxUnderlapRatio),
           4);
  QGroupBox* place = AddGroup("gbPlacement", "Placement", tsConstraints);
  // Positions fill rows 0 to 2 and angles rows 3 to 5; minimums start at column 0 and maximums at
  // column 3. For k = 1 the angle limits "cbActiveMinAngY" and "cbActiveMaxAngY" share row 4.
  for (int k = 0; k < 3; ++k) {
    const std::string a = kAxes[k];
    limit(place, ("cbActiveMinPos" + a).c_str(), QString::fromStdString("Min pos " + a),
          [k](TCustomCheckerTool& t) { return static_cast<T&>(t).ActiveMinPos[k]; }, ("eMinPos" + a).c_str(),
          ("bBrowseMinPos" + a).c_str(), [k](TCustomCheckerTool& t) { return static_cast<T&>(t).MinPos[k]; }, k, 0);
    limit(place, ("cbActiveMaxPos" + a).c_str(), QString::fromStdString("Max pos " + a),
          [k](TCustomCheckerTool& t) { return static_cast<T&>(t).ActiveMaxPos[k]; }, ("eMaxPos" + a).c_str(),
          ("bBrowseMaxPos" + a).c_str(), [k](TCustomCheckerTool& t) { return static_cast<T&>(t).MaxPos[k]; }, k, 3);
    limit(place, ("cbActiveMinAng" + a).c_str(), QString::fromStdString("Min angle " + a),
          [k](TCustomCheckerTool& t) { return static_cast<T&>(t).ActiveMinAng[k]; }, ("eMinAng" + a).c_str(),
          ("bBrowseMinAng" + a).c_str(), [k](TCustomCheckerTool& t) { return static_cast<T&>(t).MinAng[k]; }, k + 3, 0);
    limit(place, ("cbActiveMaxAng" + a).c_str(), QString::fromStdString("Max angle " + a),
          [k](TCustomCheckerTool& t) { return static_cast<T&>(t).ActiveMaxAng[k]; }, ("eMaxAng" + a).c_str(),
          ("bBrowseMaxAng" + a).c_str(), [k](TCustomCheckerTool& t) { return static_cast<T&>(t).MaxAng[k]; }, k + 3, 3);
  }
  // Has to follow the last check box, since EnableOnToggles connects only the buttons that exist
  // when it runs.
  EnableOnToggles();
  // The frame's address is the key of the subscription, and the destructor uses the same key to
  // end it. Without an application object there is no clipboard to follow.
  if (QApplication::instance()) SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); });
}

TMaMa3DConfig::~TMaMa3DConfig() {
  // The callback holds this pointer, so it has to be gone before the frame is; a later clipboard
  // change would otherwise call into a destroyed object.
  if (QApplication::instance()) UnsubscribeClipboardChange(this);
}

// Switches each limit's edit with its check box. The edit's name is what follows the eight letters
// of "cbActive": "cbActiveMinPosX" gives "MinPosX", hence "eMinPosX". EnableNamed also switches
// the browse button and the label, if there are any.
void TMaMa3DConfig::UpdateEnabling() {
  for (const QCheckBox* c : findChildren<QCheckBox*>()) {
    const QString n = c->objectName();
    if (!n.startsWith("cbActive")) continue;
    EnableNamed(std::vector<std::string>{"e" + n.mid(8).toStdString()}, c->isChecked());
  }
}

// Returns one plane point as it stands in the edits, typed and not yet applied values included.
XYZf TMaMa3DConfig::EditPoint(bool search) const {
  const std::string w = search ? "Search" : "Ref";
  XYZf p{};
  float* v[3] = {&p.x, &p.y, &p.z};
  for (int k = 0; k < 3; ++k) *v[k] = EditValue(findChild<QLineEdit*>(QString::fromStdString("e" + w + kAxes[k])));
  return p;
}

void TMaMa3DConfig::SetEditPoint(bool search, XYZf p) {
  const std::string w = search ? "Search" : "Ref";
  const float v[3] = {p.x, p.y, p.z};
  // The old flag is restored rather than cleared, because SetTemplate sets it too and reaches this
  // method through Normalise; clearing it here would end the outer update early.
  const bool was = updating_;
  updating_ = true;
  for (int k = 0; k < 3; ++k)
    findChild<QLineEdit*>(QString::fromStdString("e" + w + kAxes[k]))->setText(FloatText(v[k], 3));
  updating_ = was;
}

// Takes the sizes from the setup edits, so the next Normalise uses what is typed there without
// waiting for the tool to be updated.
pc3d::TPlanePairSizes TMaMa3DConfig::Sizes() const {
  pc3d::TPlanePairSizes s;
  s.RefPlaneSize = EditValue(findChild<QLineEdit*>("eRefPlaneSize"));
  s.SearchPlaneSize = EditValue(findChild<QLineEdit*>("eSearchPlaneSize"));
  s.DistUncertainty = EditValue(findChild<QLineEdit*>("eDistUncertainty"));
  s.AngleUncertaintyDeg = EditValue(findChild<QLineEdit*>("eAngleUncertainty"));
  return s;
}

void TMaMa3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  // Must come first: it loads the plane points and sizes into the edits, and the SetTemplate call
  // below normalises with them.
  TPointCloud3DConfig::ToolToControls(tool);
  auto& t = static_cast<T&>(tool);
  PageControl()->setCurrentWidget(tsTemplate);
  if (!t.ViewConfigXML->Constant.empty()) svTemplate->SetConfig(t.ViewConfigXML->Constant);
  // The frame's nine bounds start as the tool's; a normalised template derives them again.
  template_ = {};
  // These values matter when the tool holds no usable template: Normalise then leaves template_
  // alone, and ControlsToTool hands the same bounds back to the tool.
  template_.ScalarMin = t.ScalarMin->Constant, template_.ScalarMax = t.ScalarMax->Constant;
  template_.ScalarUncertainty = t.ScalarUncertainty->Constant;
  template_.AlongMin = t.AlongMin->Constant, template_.AlongMax = t.AlongMax->Constant;
  template_.AcrossBaseMin = t.AcrossBaseMin->Constant, template_.AcrossBaseMax = t.AcrossBaseMax->Constant;
  template_.AcrossScaleMin = t.AcrossScaleMin->Constant, template_.AcrossScaleMax = t.AcrossScaleMax->Constant;
  // Only the raw arrays are read back; the used points and normals are derived afresh from them
  // and the edits.
  SetTemplate(pc3d::VecToXYZf(t.TemplateArray(T::kRawPoints)), pc3d::VecToXYZf(t.TemplateArray(T::kRawNormals)));
  ClipboardChanged();
}

// Applies the frame to the tool: the bound controls first, then the template, its bounds and the
// view settings.
void TMaMa3DConfig::ControlsToTool() {
  TPointCloud3DConfig::ControlsToTool();
  T* t = MaMa();
  if (!t) return;
  // Sizes or plane points may have been typed since the last pick or load, and typing alone does
  // not normalise. This brings template_ up to date before it is stored.
  Normalise();
  // Opened before the first vector is made, so that all four template arrays are created and
  // handed over within the scope.
  ArrScope scope(ArrState());
  const bool raw = !rawPoints_.empty();
  // Points and normals go in pairs: without raw points both raw arrays are passed as null, and
  // without a used template both used ones are.
  t->SetTemplateArray(T::kRawPoints, raw ? VectorOfPoints(ArrState(), rawPoints_) : nullptr);
  t->SetTemplateArray(T::kRawNormals, raw ? VectorOfPoints(ArrState(), rawNormals_) : nullptr);
  t->SetTemplateArray(T::kUsedPoints, used_ ? VectorOfPoints(ArrState(), template_.Points) : nullptr);
  t->SetTemplateArray(T::kUsedNormals, used_ ? VectorOfPoints(ArrState(), template_.Normals) : nullptr);
  pc3d::StoreSearchBounds(*t, template_);
  t->ViewConfigXML->Constant = svTemplate->GetConfig();
}

// Replaces the whole template. The old one is dropped even when the new data is refused, so a
// caller that wants to keep it must check its input first, as LoadClick does.
void TMaMa3DConfig::SetTemplate(const std::vector<XYZf>& points, const std::vector<XYZf>& normals) {
  const bool was = updating_;
  updating_ = true;
  rawPoints_.clear();
  rawNormals_.clear();
  used_ = false;
  // The axes are removed here because DrawAxes runs only for accepted data; the old ones would
  // otherwise stay in an emptied view.
  for (const char* n : {"Xaxis", "Yaxis", "Zaxis", "Normal"}) svTemplate->DeleteObject(n);
  // A pair of planes needs two points, so a list of one counts as no template. Lists of different
  // lengths are kept, but Normalise refuses them and used_ stays false.
  if (points.size() > 1 && normals.size() > 1) {
    rawPoints_ = points;
    rawNormals_ = normals;
    Normalise();
    // Axes are 100 long in the units of the points.
    DrawAxes(100, 100, 100);
  }
  DrawPoints();
  updating_ = was;
}

void TMaMa3DConfig::Normalise() {
  // Both lists are read by the same index, so unequal lengths are refused along with fewer than
  // two points.
  if (rawPoints_.size() < 2 || rawNormals_.size() != rawPoints_.size()) return;
  pc3d::TPlanePairTemplate t;
  // The result goes into a local first: on failure template_ and used_ keep their last state.
  if (!pc3d::NormalisePlanePairs(rawPoints_, rawNormals_, EditPoint(false), EditPoint(true), Sizes(), t)) return;
  template_ = std::move(t);
  used_ = true;
  // Reference and Search are indices into the raw points. Writing those points back makes the
  // edits show real template points instead of the typed approximations. SetEditPoint only sets
  // text, so this does not start another round.
  SetEditPoint(false, rawPoints_[static_cast<size_t>(template_.Reference)]);
  SetEditPoint(true, rawPoints_[static_cast<size_t>(template_.Search)]);
}

void TMaMa3DConfig::DrawPoints() {
  // Both objects are removed before the empty check, so clearing the template clears the view as
  // well.
  svTemplate->DeleteObject("Points");
  svTemplate->DeleteObject("GoodPoints");
  if (rawPoints_.empty()) {
    lPointCount->setText("No template defined");
    return;
  }
  std::vector<float> raw;
  for (const XYZf& p : rawPoints_) raw.insert(raw.end(), {p.x, p.y, p.z});
  svTemplate->AddPointsXYZ(raw, "Points", IsChecked("cbShowAll"), QColor(255, 255, 255));
  if (used_ && !template_.Points.empty()) {
    // The used points are stored in the normalised frame, and the inverse of D brings them back
    // over the raw ones. If D moved everything by -5 along X, a used point at (0, 0, 0) would be
    // drawn at (5, 0, 0).
    const M44f back = InvertMatrix44(template_.D);
    std::vector<float> good;
    for (const XYZf& p : template_.Points) {
      const XYZf q = TransformXYZfM44f(p, back);
      good.insert(good.end(), {q.x, q.y, q.z});
    }
    svTemplate->AddPointsXYZ(good, "GoodPoints", true, QColor(0, 255, 0));
    lPointCount->setText(QString("Template: %1 raw points, %2 used points")
                             .arg(rawPoints_.size())
                             .arg(template_.Points.size()));
  } else {
    // Raw points exist, but Normalise has failed or left no point: the sizes or the two plane
    // points do not suit the template.
    lPointCount->setText("Configuration error: no used template points");
  }
}

// Draws the normalised frame in raw coordinates, with one length for each axis. Without a used
// template it only removes the old lines, since there is no D to place new ones.
void TMaMa3DConfig::DrawAxes(float ax, float ay, float az) {
  for (const char* n : {"Xaxis", "Yaxis", "Zaxis", "Normal"}) svTemplate->DeleteObject(n);
  if (!used_) return;
  const M44f back = InvertMatrix44(template_.D);
  // Takes end points in the normalised frame; the callers below need not transform anything.
  auto line = [&](XYZf a, XYZf b, const char* name, QColor c) {
    svTemplate->AddPolylines(XYZfArrToStr({TransformXYZfM44f(a, back), TransformXYZfM44f(b, back)}, 0, 6), name, true, c);
  };
  line({0, 0, 0}, {ax, 0, 0}, "Xaxis", QColor(0, 255, 255));
  line({0, 0, 0}, {0, ay, 0}, "Yaxis", QColor(255, 255, 0));
  line({0, 0, 0}, {0, 0, az}, "Zaxis", QColor(255, 0, 0));
  // Entry 1 is the search-plane point; LoadClick reads a normalised file in the same order. Its
  // normal is drawn to both sides of the point: with ax = 100, h is 50 and the line runs from p -
  // 50n to p + 50n.
  if (template_.Points.size() > 1) {
    const XYZf p = template_.Points[1], n = template_.Normals[1];
    const float h = ax / 2;
    line({p.x - h * n.x, p.y - h * n.y, p.z - h * n.z}, {p.x + h * n.x, p.y + h * n.y, p.z + h * n.z}, "Normal",
         QColor(255, 255, 255));
  }
}

// Moves one plane point to its nearest raw point, then normalises and redraws. Both indices are
// worked out because the two points must differ.
void TMaMa3DConfig::PickNearest(bool search) {
  const int count = static_cast<int>(rawPoints_.size());
  if (count < 2 || rawNormals_.size() != rawPoints_.size()) return;
  int a = pc3d::NearestIndex(rawPoints_, EditPoint(false)), b = pc3d::NearestIndex(rawPoints_, EditPoint(true));
  // On a tie only the point being picked gives way, to the next index for search and the previous
  // one for reference, wrapping at the ends. With 5 points, a = b = 4 gives b = 0, and a = b = 0
  // gives a = (5 + 0 - 1) % 5 = 4. Adding count first keeps the remainder from going negative.
  if (a == b) {
    if (search)
      b = (a + 1) % count;
    else
      a = (count + b - 1) % count;
  }
  SetEditPoint(search, rawPoints_[static_cast<size_t>(search ? b : a)]);
  Normalise();
  // The edit now holds a template point, so picking again would change nothing; typing in the row
  // enables the button again.
  findChild<QPushButton*>(search ? "bPickSearch" : "bPickRef")->setEnabled(false);
  DrawAxes(100, 100, 100);
  DrawPoints();
}

void TMaMa3DConfig::PastePoint(bool search) {
  QClipboard* clip = QGuiApplication::clipboard();
  int kind = 0;
  const XYZfArr pts = StrToXYZfArrWithKind(clip->text().toStdString(), 0, kind);
  // Text without points leaves the edits, the template and the clipboard as they were.
  if (pts.empty()) return;
  // Only the first point of a longer list is used.
  SetEditPoint(search, pts.front());
  // The text has been parsed by now, so it can go; another paste needs a new copy.
  clip->clear();
  Normalise();
  DrawAxes(100, 100, 100);
  DrawPoints();
  findChild<QPushButton*>(search ? "bPickSearch" : "bPickRef")->setEnabled(false);
}

void TMaMa3DConfig::CopyPoint(bool search) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(XYZfArrToStr({EditPoint(search)}, lkParen, 5)));
}

// Runs on clipboard changes and at the end of ToolToControls, which sets the first state. Only the
// form of the text is tested here; whether it holds a point is settled in PastePoint.
void TMaMa3DConfig::ClipboardChanged() {
  const bool list = IsBracketList(QGuiApplication::clipboard()->text().toStdString());
  for (const char* n : {"bPasteRef", "bPasteSearch"}) findChild<QPushButton*>(n)->setEnabled(list);
}

void TMaMa3DConfig::ImportClick() {
  T* t = MaMa();
  if (!t) return;
  // Import mode covers the Changed call and the reading of its points and normals, and is switched
  // off before returning so that later runs are ordinary ones.
  t->ImportMode = true;
  Changed();
  // This replaces the present template; a run that yields fewer than two points leaves none.
  SetTemplate(pc3d::VecToXYZf(t->ImportPoints()), pc3d::VecToXYZf(t->ImportNormals()));
  t->ImportMode = false;
}

void TMaMa3DConfig::LoadClick() {
  T* t = MaMa();
  if (!t) return;
  const QString name = ZylPrompt().OpenFileName("", QString::fromStdString(t->ImportFileName->Constant), kFilter, this);
  if (name.isEmpty()) return;
  std::vector<XYZf> pts, nrm;
  // The checks run on local lists, so a wrong suffix, an unreadable file or an empty one leaves
  // the present template in place. The suffix is compared in upper case: "a.txt" and "A.TXT" both
  // pass.
  if (QFileInfo(name).suffix().toUpper() != "TXT" || !pc3d::ReadPlanePairFile(name.toStdString(), pts, nrm) || pts.empty()) {
    ZylPrompt().MessageDlg("Nonexistent or invalid file", TMsgDlgType::mtError, mbOK, this);
    return;
  }
  // A normalised file starts with the reference point and then the search point. They must be in
  // the edits before SetTemplate, which normalises with whatever the edits hold; a raw file is
  // normalised with the points already there.
  if (pc3d::IsNormalisedPlanePairs(pts, nrm) && pts.size() > 1) {
    SetEditPoint(false, pts[0]);
    SetEditPoint(true, pts[1]);
  }
  SetTemplate(pts, nrm);
  // Remembered only after a successful load, as the starting name of the next file dialog.
  t->ImportFileName->Constant = name.toStdString();
}

void TMaMa3DConfig::SaveClick(bool raw) {
  T* t = MaMa();
  if (!t) return;
  QString name = ZylPrompt().SaveFileName("", QString::fromStdString(t->ImportFileName->Constant), kFilter, this);
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().isEmpty()) name += ".txt";  // the default extension, also in a folder with a "."
  t->ImportFileName->Constant = name.toStdString();
  if (QFileInfo(name).suffix().toUpper() != "TXT") return;
  std::string why;
  // The raw save writes the points as imported or loaded, the other one the filtered points in the
  // normalised frame. Without a used template empty lists go to the writer, and a refusal is
  // reported with the reason it gives.
  const bool written = raw ? pc3d::WritePlanePairFile(name.toStdString(), rawPoints_, rawNormals_, &why)
                           : pc3d::WritePlanePairFile(name.toStdString(), used_ ? template_.Points : std::vector<XYZf>{},
                                                      used_ ? template_.Normals : std::vector<XYZf>{}, &why);
  if (!written) ZylPrompt().MessageDlg(QString::fromStdString(why), TMsgDlgType::mtError, mbOK, this);
}

}  // namespace zyl
