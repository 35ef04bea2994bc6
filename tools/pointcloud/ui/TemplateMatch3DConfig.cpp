/*
 * Lets the user edit a template for 3D matching away from the tool, together with the search,
 * refinement and acceptance settings. Showing a tool copies its template into a working array
 * owned by the frame; import and load replace that array through SetWorkingTemplate(), which also
 * recomputes the reference frame and the displayed points. The axes are drawn from that reference,
 * so DrawAxes() has to follow each replacement. Applying the frame hands points and reference to
 * the tool together.
 */
#include "tools/pointcloud/ui/TemplateMatch3DConfig.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/Kravik.h"
#include "tools/pointcloud/TemplateMatch3D.h"
#include "views/ui/SceneView.h"

namespace zyl {

using namespace frameui;

namespace {
constexpr M44f kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
// These letters are parts of control names, used alike by the constructor and UpdateEnabling(),
// and their order is the index into the tool's Active, Start, End and Step. For k = 3 the check
// box is "cbAActive" and the first edit "eAStart".
const char* const kAxisNames[6] = {"X", "Y", "Z", "A", "B", "G"};
const char* const kAxisCaptions[6] = {"X", "Y", "Z", "Alpha (X)", "Beta (Y)", "Gamma (Z)"};
// The region edits a copy takes, by their names without the suffix.
const char* const kRoiEdits[] = {"CenterX", "CenterY", "CenterZ", "AngleX", "AngleY", "AngleZ", "SizeX", "SizeY",
                                 "SizeZ", "Length", "InnerRadius", "OuterRadius", "SectorStart", "SectorEnd", "Radius"};
constexpr const char* kFilter = "XYZ files (*.xyz);;ARR files (*.arr)";
}  // namespace

TTemplateMatch3DConfig::TTemplateMatch3DConfig(QWidget* parent)
    : TPointCloud3DConfig(parent, "TTemplateMatch3DConfig", true), workRef_(kIdentity) {
  using T = TTemplateMatch3D;
  AddReferenceGroup();
  pcROI = AddRoiGroup(RoiOf(&T::Roi), 3);
  AddDecimationGroup(RoiOf(&T::Roi));
  AddContrastGroup(RoiOf(&T::Roi));

  // ---- template ----
  const TTemplatePage page = AddTemplatePage(
      {{"bImport", "Import points from import ROI"}, {"bLoad", "Load from file..."}, {"bSave", "Save to file..."}});
  tsTemplate = page.Page;
  pcTemplate = page.Pages;
  svTemplate = page.View;
  QWidget* importPage = page.ImportPage;
  QPushButton *import = page.Buttons[0], *load = page.Buttons[1], *save = page.Buttons[2];
  QPushButton* copy = Button(importPage, "bCopyROI", "Copy from tool ROI");
  // Position 0 keeps the button at the top of the column, above the import region's groups.
  qobject_cast<QVBoxLayout*>(importPage->layout())->insertWidget(0, copy, 0, Qt::AlignLeft);
  // The suffix keeps these names apart from those of the tool region, and CopyRoiClick() relies on
  // it to pair "eCenterX" with "eCenterX2".
  pcROI2 = AddRoiGroup(RoiOf(&T::ImportRoi), 3, importPage, "2", "Import ROI", "gbROI2");
  AddDecimationGroup(RoiOf(&T::ImportRoi), importPage, "2");
  AddContrastGroup(RoiOf(&T::ImportRoi), importPage, "Point cloud filter", "Contrast", "2");
  connect(import, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(load, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(copy, &QPushButton::clicked, this, [this] { CopyRoiClick(); });

  // ---- algorithms ----
  tsAlgorithms = AddColumnPage("tsAlgorithms", "Algorithms");
  QGroupBox* tm = AddGroup("gbTemplateMatch", "Template match", tsAlgorithms);
  AddBool(tm, "cbTMActive", "Run template match", Var(&T::TMActive), 0, 6);
  QGridLayout* grid = GridOf(tm);
  for (int k = 0; k < 6; ++k) {
    // Rows 1 and 5 are left for the headings: k = 0 to 2 gives rows 2 to 4, and k = 3 to 5 gives
    // rows 6 to 8. The point limit then takes row 9.
    int row = k + 2 + (k >= 3 ? 1 : 0);
    if (k == 0) grid->addWidget(Label(tm, "lPosition", "Iterate position"), 1, 0, 1, 3);
    if (k == 3) grid->addWidget(Label(tm, "lRotation", "Iterate rotation"), 5, 0, 1, 3);
    const std::string a = kAxisNames[k];
    // The index is captured by value because the accessors are used after the loop has ended.
    AddBool(tm, ("cb" + a + "Active").c_str(), kAxisCaptions[k], [k](TCustomCheckerTool& t) { return As<T>(t).Active[k]; },
            row, 1);
    AddFloat(tm, "", ("e" + a + "Start").c_str(), ("bBrowse" + a + "Start").c_str(), 3,
             [k](TCustomCheckerTool& t) { return As<T>(t).Start[k]; }, row, 0);
    AddFloat(tm, "", ("e" + a + "End").c_str(), ("bBrowse" + a + "End").c_str(), 3,
             [k](TCustomCheckerTool& t) { return As<T>(t).End[k]; }, row, 2);
    AddFloat(tm, "", ("e" + a + "Step").c_str(), ("bBrowse" + a + "Step").c_str(), 3,
             [k](TCustomCheckerTool& t) { return As<T>(t).Step[k]; }, row, 4);
  }
  grid->addWidget(Label(tm, "lStart", "Start"), 1, 1);
  grid->addWidget(Label(tm, "lEnd", "End"), 1, 3);
  grid->addWidget(Label(tm, "lStep", "Step"), 1, 5);
  AddInt(tm, "Max number of points to search", "eNoPoints", "bBrowseNoPoints", Var(&T::NoPoints), 9);
  QGroupBox* icp = AddGroup("gbICP", "Iterative closest point (ICP)", tsAlgorithms);
  AddBool(icp, "cbICPActive", "Run ICP", Var(&T::ICPActive), 0);
  AddInt(icp, "Max iterations", "eMaxIterations", "bBrowseMaxIterations", Var(&T::MaxIterations));
  AddInt(icp, "Max landmarks", "eMaxLandmarks", "bBrowseMaxLandmarks", Var(&T::MaxLandmarks));
  AddFloat(icp, "Max mean distance", "eMaxMeanDist", "bBrowseMaxMeanDist", 9, Var(&T::MaxMeanDist));

  // ---- constraints ----
  tsConstraints = AddColumnPage("tsConstraints", "Constraints");
  QGroupBox* accept = AddGroup("gbAcceptance", "Result acceptance", tsConstraints);
  AddBool(accept, "cbActiveMaxTMDist", "Max TM distance", Var(&T::ActiveMaxTMDist), 0, 1);
  AddFloat(accept, "", "eMaxTMDist", "bBrowseMaxTMDist", 3, Var(&T::MaxTMDist), 0, 0);
  AddBool(accept, "cbActiveMaxICPErr", "Max ICP error", Var(&T::ActiveMaxICPErr), 1, 1);
  AddFloat(accept, "", "eMaxICPErr", "bBrowseMaxICPErr", 3, Var(&T::MaxICPErr), 1, 0);
  EnableOnToggles();
}

TTemplateMatch3DConfig::~TTemplateMatch3DConfig() {
  if (work_) kravik::_delArr(ArrState(), work_);
}

TTemplateMatch3D* TTemplateMatch3DConfig::Match() const { return static_cast<TTemplateMatch3D*>(Tool()); }

void TTemplateMatch3DConfig::UpdateEnabling() {
  const bool tm = IsChecked("cbTMActive");
  for (int k = 0; k < 6; ++k) {
    const std::string a = kAxisNames[k];
    EnableNamed(std::vector<std::string>{"cb" + a + "Active"}, tm);
    // An axis can stay checked while template match is off, so its edits need both boxes.
    const bool on = tm && IsChecked(("cb" + a + "Active").c_str());
    EnableNamed(std::vector<std::string>{"e" + a + "Start", "e" + a + "End", "e" + a + "Step"}, on);
  }
  EnableNamed({"eNoPoints", "lPosition", "lRotation", "lStart", "lEnd", "lStep"}, tm);
  EnableNamed({"eMaxIterations", "eMaxLandmarks", "eMaxMeanDist"}, IsChecked("cbICPActive"));
  EnableNamed({"eMaxTMDist"}, IsChecked("cbActiveMaxTMDist"));
  EnableNamed({"eMaxICPErr"}, IsChecked("cbActiveMaxICPErr"));
}

void TTemplateMatch3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TPointCloud3DConfig::ToolToControls(tool);
  auto& t = static_cast<TTemplateMatch3D&>(tool);
  if (!t.ViewConfigXML->Constant.empty()) svTemplate->SetConfig(t.ViewConfigXML->Constant);
  PageControl()->setCurrentWidget(tsTemplate);
  // The template goes first, since the axes are drawn from the reference it sets.
  if (t.Template()) SetWorkingTemplate(t.Template());
  DrawAxes(100);
}

void TTemplateMatch3DConfig::ControlsToTool() {
  TPointCloud3DConfig::ControlsToTool();
  TTemplateMatch3D* t = Match();
  if (!t) return;
  // Clearing first means that an empty working copy leaves the tool with no template and the
  // identity as reference, not with a reference belonging to earlier points.
  t->SetTemplate(nullptr);
  t->TemplateRef = kIdentity;
  if (work_) {
    t->SetTemplate(work_);
    t->TemplateRef = workRef_;
  }
  t->ViewConfigXML->Constant = svTemplate->GetConfig();
}

void TTemplateMatch3DConfig::SetWorkingTemplate(const void* points) {
  // The copy is made before the old array is freed, so the argument may even be the current
  // working copy.
  void* copy = pc3d::TemplateRowCopy(ArrState(), points);
  if (work_) kravik::_delArr(ArrState(), work_);
  work_ = copy;
  // The identity stands whenever the principal axes can't be computed: no points, no tool or the
  // library function not bound.
  workRef_ = kIdentity;
  TTemplateMatch3D* t = Match();
  if (work_ && t && t->Plenumo && t->Plenumo->FindPrincipalComponents) {
    XYZf c{}, e[3]{};
    float values[3]{};
    // Only the axes are used; the answer is not read.
    (void)t->Plenumo->FindPrincipalComponents(ArrState(), work_, nullptr, &c, e, values);
    // The third axis is the cross product of the first two, not e[2], so the axes form a
    // right-handed frame and the reference is a rotation without mirroring. The negated centre
    // brings the middle of the points to the origin.
    const M33f E = M33fFromColumns(e[0], e[1], CrossXYZf(e[0], e[1]));
    workRef_ = pc3d::M44fOfPose(MakeM43fRotatedOffset(E, NegXYZf(c)));
  }
  // The old points go even when the new copy is null, which leaves the view without any.
  svTemplate->DeleteObject("Points");
  if (work_) svTemplate->AddPoints(work_, "Points", true, Qt::white);
}

void TTemplateMatch3DConfig::DrawAxes(float length) {
  // The reference leads from the points' coordinates to the principal frame, and the view shows
  // the former, so the axes are taken back through the inverse. If the reference only shifted by
  // (-10, 0, 0), a length of 100 would draw the X axis from (10, 0, 0) to (110, 0, 0).
  const M44f back = InvertMatrix44(workRef_);
  const XYZf o = TransformXYZfM44f({0, 0, 0}, back);
  const struct {
    const char* name;
    XYZf end;
    QColor color;
  } axes[3] = {{"Xaxis", {length, 0, 0}, QColor(0, 255, 255)},
               {"Yaxis", {0, length, 0}, QColor(255, 255, 0)},
               {"Zaxis", {0, 0, length}, QColor(255, 0, 0)}};
  for (const auto& a : axes) {
    // Removing the line of the same name first keeps repeated calls from piling up axes.
    svTemplate->DeleteObject(a.name);
    svTemplate->AddPolylines(XYZfArrToStr({o, TransformXYZfM44f(a.end, back)}, 0, 6), a.name, true, a.color);
  }
}

void TTemplateMatch3DConfig::ImportClick() {
  TTemplateMatch3D* t = Match();
  if (!t) return;
  // The mode is set before Changed() and dropped once the points are taken, so it covers this
  // import alone. Without import points the working template stays as it was.
  t->ImportMode = true;
  Changed();
  if (t->ImportPoints()) SetWorkingTemplate(t->ImportPoints());
  DrawAxes(100);
  t->ImportMode = false;
}

void TTemplateMatch3DConfig::LoadClick() {
  TTemplateMatch3D* t = Match();
  if (!t) return;
  const QString name = ZylPrompt().OpenFileName("", QString::fromStdString(t->ImportFileName->Constant), kFilter, this);
  if (name.isEmpty()) return;
  const QString ext = QFileInfo(name).suffix().toUpper();  // of the file name, not of a folder
  void* read = nullptr;
  if (ext == "XYZ") read = pc3d::ReadXyzTemplate(ArrState(), name.toStdString());
  if (ext == "ARR") read = pc3d::ReadArrTemplate(ArrState(), name.toStdString());
  // An extension other than the two known ones also ends here, as neither reader has run. The
  // working template is untouched.
  if (!read) {
    ZylPrompt().MessageDlg("Nonexistent or invalid file", TMsgDlgType::mtError, mbOK, this);
    return;
  }
  SetWorkingTemplate(read);
  // The working template is a copy, so the array that was read still belongs to this method and is
  // freed here.
  kravik::_delArr(ArrState(), read);
  DrawAxes(100);
  t->ImportFileName->Constant = name.toStdString();
}

void TTemplateMatch3DConfig::SaveClick() {
  TTemplateMatch3D* t = Match();
  if (!t) return;
  QString name = ZylPrompt().SaveFileName("", QString::fromStdString(t->ImportFileName->Constant), kFilter, this);
  if (name.isEmpty()) return;
  // This precedes the choice of writer, so "part" becomes "part.xyz" and is written in the XYZ
  // form.
  if (QFileInfo(name).suffix().isEmpty()) name += ".xyz";  // the default extension
  t->ImportFileName->Constant = name.toStdString();
  if (!work_) return;
  const QString ext = QFileInfo(name).suffix().toUpper();
  std::string why;
  bool written = true;
  if (ext == "XYZ") written = pc3d::WriteXyzTemplate(work_, name.toStdString(), &why);
  if (ext == "ARR") written = pc3d::WriteArrTemplate(ArrState(), work_, name.toStdString(), &why);
  if (!written) ZylPrompt().MessageDlg(QString::fromStdString(why), TMsgDlgType::mtError, mbOK, this);
}

void TTemplateMatch3DConfig::CopyRoiClick() {
  // Values pass from edit to edit, not through the tool's settings, so entries not yet applied are
  // copied too. A name lacking either edit is skipped.
  for (const char* n : kRoiEdits) {
    auto* from = findChild<QLineEdit*>(QString("e") + n);
    auto* to = findChild<QLineEdit*>(QString("e") + n + "2");
    if (from && to) to->setText(from->text());
  }
  // The page index is the region type, so the copied sizes would otherwise be read for another
  // shape.
  pcROI2->setCurrentIndex(pcROI->currentIndex());
}

}  // namespace zyl
