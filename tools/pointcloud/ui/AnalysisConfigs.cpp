/*
 * Lays out the settings frames of four point cloud tools from the group and field helpers of
 * TPointCloud3DConfig. Fields are given accessors that find their variable in whichever tool is
 * shown, so the constructors need no tool. Region groups of one frame share a single TRoiAccess
 * and thus edit the same settings. The difference frame also redraws an STL model whenever its
 * file edit changes, and the picker frame stores which of its two region pages is open.
 */
#include "tools/pointcloud/ui/AnalysisConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Prompt.h"
#include "tools/pointcloud/ConnectedComponents3D.h"
#include "tools/pointcloud/Difference3D.h"
#include "tools/pointcloud/ImagePicker3D.h"
#include "tools/pointcloud/PCA3D.h"
#include "views/ui/SceneView.h"

namespace zyl {

using namespace frameui;

namespace {
// The two lines of text naming what a subset handle is.
void AddSubsetRows(QWidget* g, int row) {
  QGridLayout* grid = TGeometry3DConfig::GridOf(g);
  // The text takes two rows across three columns, so the callers put the subset field in row + 2.
  grid->addWidget(Label(g, "lSubsetText1", "Subset is an object handle, currently only available from the"), row, 0, 1, 3);
  grid->addWidget(Label(g, "lSubsetText2", "ConnectedComponents3D tool"), row + 1, 0, 1, 3);
}
}  // namespace

// ---- principal axes ----

TPCA3DConfig::TPCA3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TPCA3DConfig", true) {
  // One accessor serves the region, decimation and contrast groups, which keeps them on the same
  // region settings.
  const TRoiAccess roi = RoiOf(&TPCA3D::Roi);
  AddReferenceGroup();
  AddRoiGroup(roi, 3);
  AddDecimationGroup(roi);
  AddContrastGroup(roi);
}

// ---- connected components ----

TConnectedComponents3DConfig::TConnectedComponents3DConfig(QWidget* parent)
    : TPointCloud3DConfig(parent, "TConnectedComponents3DConfig", true) {
  using T = TConnectedComponents3D;
  const TRoiAccess roi = RoiOf(&T::Roi);
  AddReferenceGroup();
  AddRoiGroup(roi, 3);
  AddContrastGroup(roi, nullptr, "Contrast filter", "Active");
  tsAlgorithm = AddColumnPage("tsAlgorithm", "Algorithm");
  QGroupBox* g = AddGroup("gbComponents", "Component analysis", tsAlgorithm);
  AddFloat(g, "Diff threshold", "eDiffThreshold", "bBrowseDiffThreshold", 3, Var(&T::DiffThreshold));
  AddInt(g, "Min size", "eMinSizeCC", "bBrowseMinSizeCC", Var(&T::MinSizeCC));
  AddInt(g, "Max size", "eMaxSizeCC", "bBrowseMaxSizeCC", Var(&T::MaxSizeCC));
}

// ---- model difference ----

TDifference3DConfig::TDifference3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TDifference3DConfig", true) {
  using T = TDifference3D;
  AddReferenceGroup();
  QGroupBox* model = AddGroup("gbModel", "Model");
  const char* const axes[3] = {"X", "Y", "Z"};
  // Member pointers let one loop build the X, Y and Z rows. The accessors capture p by value
  // because they are used long after the loop has ended.
  TDynFloat* TDynXYZf::*parts[3] = {&TDynXYZf::X, &TDynXYZf::Y, &TDynXYZf::Z};
  for (int k = 0; k < 3; ++k) {
    const std::string a = axes[k];
    auto p = parts[k];
    AddFloat(model, QString::fromStdString("Position " + a), ("eCenter" + a).c_str(), ("bBrowseCenter" + a).c_str(), 3,
             [p](TCustomCheckerTool& t) { return As<T>(t).Center->*p; }, k, 0);
    AddFloat(model, QString::fromStdString("Angle " + a), ("eAngle" + a).c_str(), ("bBrowseAngle" + a).c_str(), 3,
             [p](TCustomCheckerTool& t) { return As<T>(t).Angle->*p; }, k, 3);
  }
  eSTLFile = AddTextEdit(model, "STL file", "eSTLFile", [](TCustomCheckerTool& t) { return As<T>(t).STLFile; }, 3);
  // Placing the edit again widens it to columns 1 to 4 and leaves column 5 for the browse button.
  GridOf(model)->addWidget(eSTLFile, 3, 1, 1, 4);
  QPushButton* browse = Browse(model, "bBrowseSTLFile");
  GridOf(model)->addWidget(browse, 3, 5);
  connect(browse, &QPushButton::clicked, this, [this] { BrowseStlFile(); });
  // textChanged is sent for typed text and for setText alike, so the file dialog and the filling
  // of the frame redraw the model without a call of their own.
  connect(eSTLFile, &QLineEdit::textChanged, this, [this] { DrawModel(true); });

  AddImageCombo(AddGroup("gbOutput", "Output image (2D)"), "Destination", "cbDestination",
                [](TCustomCheckerTool& t) { return As<T>(t).Destination; });
  QGroupBox* subset = AddGroup("gbSubset", "ROI");
  AddSubsetRows(subset, 0);
  AddInt(subset, "Subset", "eSubset", "bBrowseSubset", Var(&T::Subset), 2);
  AddFloat(AddGroup("gbScaling", "Output scaling (saturated)"), "Max (pix 255)", "eMaxDiff", "bBrowseMaxDiff", 3,
           Var(&T::MaxDiff));

  tsModelView = AddPage("tsModelView", "Model view");
  auto* column = new QVBoxLayout(tsModelView);
  svModel = new TSceneView(tsModelView);
  svModel->setObjectName("svModel");
  svModel->setMinimumSize(320, 240);
  column->addWidget(svModel);
  tsConstraints = AddColumnPage("tsConstraints", "Constraints");
  // The model view's page goes before the empty "Constraints" one.
  QTabWidget* tabs = PageControl();
  // removeTab takes the page out of the control without deleting it. The index of "Constraints" is
  // looked up afterwards, since the removal can shift it.
  tabs->removeTab(tabs->indexOf(tsModelView));
  tabs->insertTab(tabs->indexOf(tsConstraints), tsModelView, "Model view");
}

// Filling the file edit may already draw and centre the model through textChanged. The stored view
// is therefore applied after the base class has filled the controls, and the last drawing centres
// only when no view is stored.
void TDifference3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TPointCloud3DConfig::ToolToControls(tool);
  const std::string& view = static_cast<TDifference3D&>(tool).ViewConfigXML->Constant;
  if (!view.empty()) svModel->SetConfig(view);
  DrawModel(view.empty());
}

void TDifference3DConfig::ControlsToTool() {
  TPointCloud3DConfig::ControlsToTool();
  // The view is saved with the other settings, so the next ToolToControls shows the model from the
  // same side.
  if (auto* t = static_cast<TDifference3D*>(Tool())) t->ViewConfigXML->Constant = svModel->GetConfig();
}

void TDifference3DConfig::BrowseStlFile() {
  const QString base = Checker() ? QString::fromStdString(Checker()->BasePath) : QString();
  QString start = eSTLFile->text();
  // A relative name is completed with the configuration's folder so that the dialog opens at the
  // present file.
  if (!start.isEmpty() && !start.startsWith('/') && !base.isEmpty()) start = base + "/" + start;
  const QString name = ZylPrompt().OpenFileName("", start, "STL files (*.stl)", this);
  if (name.isEmpty()) return;
  // With the folder "/cfg", "/cfg/parts/a.stl" is stored as "parts/a.stl". The slash in the
  // comparison keeps "/cfg2/a.stl" from being taken for a file inside it.
  eSTLFile->setText(!base.isEmpty() && name.startsWith(base + "/") ? name.mid(base.size() + 1) : name);
}

void TDifference3DConfig::DrawModel(bool center) {
  // Both objects go before the file is looked at, so an early return leaves no earlier model on
  // show.
  svModel->DeleteObject("Model");
  svModel->DeleteObject("Normals");
  std::vector<std::array<XYZf, 3>> triangles;
  std::string path;
  const std::string base = Checker() ? Checker()->BasePath : std::string();
  // Reading errors leave the view empty; the tool reports them when it runs.
  if (eSTLFile->text().isEmpty() || !ResolveInsideFolder(base, eSTLFile->text().toStdString(), path) ||
      !pc3d::ReadStlVertexLines(path, triangles))
    return;
  // The lines of the whole model are gathered in two texts, so the view holds one object for the
  // outlines and one for the normals, which can be deleted by name.
  std::string outlines, normals;
  for (const auto& tri : triangles) {
    outlines += XYZfArrToStr({tri[0], tri[1], tri[2]}, 1, 6);
    const XYZf u{tri[1].x - tri[0].x, tri[1].y - tri[0].y, tri[1].z - tri[0].z};
    const XYZf v{tri[2].x - tri[0].x, tri[2].y - tri[0].y, tri[2].z - tri[0].z};
    // The cross product follows the order of the corners: (0,0,0), (1,0,0), (0,1,0) give the
    // normal (0,0,1), drawn from (1/3, 1/3, 0) to (1/3, 1/3, 1). Swapping two corners turns it
    // round.
    XYZf n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area has no direction, and dividing by its length would fail; its outline
    // is still drawn.
    if (len <= 0) continue;
    n = {n.x / len, n.y / len, n.z / len};
    const XYZf c{(tri[0].x + tri[1].x + tri[2].x) / 3, (tri[0].y + tri[1].y + tri[2].y) / 3,
                 (tri[0].z + tri[1].z + tri[2].z) / 3};
    normals += XYZfArrToStr({c, {c.x + n.x, c.y + n.y, c.z + n.z}}, 0, 6);
  }
  svModel->AddPolylines(outlines, "Model", true, Qt::red);
  svModel->AddPolylines(normals, "Normals", true, Qt::yellow);
  if (center) svModel->AutoCenter();
}

// ---- picker ----

TImagePicker3DConfig::TImagePicker3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TImagePicker3DConfig", true) {
  using T = TImagePicker3D;
  const TRoiAccess roi = RoiOf(&T::Roi);
  // one column whose fields stand under the reference's: the groups' columns are flowed
  // apart no further
  BalancedPageWidth = 0;
  QComboBox* reference = AddReferenceGroup();
  QGroupBox* g = AddGroup("gbROI", "ROI");
  pcROIKind = new QTabWidget(g);
  pcROIKind->setObjectName("pcROIKind");
  GridOf(g)->addWidget(pcROIKind, 0, 0, 1, 7);  // to the stretching column: it spans the group
  auto* subset = new QWidget(pcROIKind);
  subset->setObjectName("tsSubset");
  pcROIKind->addTab(subset, "Subset");
  AddSubsetRows(subset, 0);
  AddInt(subset, "Subset", "eSubset", "bBrowseSubset", Var(&T::Subset), 2);
  // The spare height goes to the row below the field, which keeps the two text lines and the field
  // together at the top.
  GridOf(subset)->setRowStretch(3, 1);
  // the subset field as wide as the decimation's and the filter's below
  AlignWithRoiGroup(pcROIKind, {subset});
  auto* shape = new QWidget(pcROIKind);
  shape->setObjectName("tsShape");
  (new QVBoxLayout(shape))->addStretch(1);
  pcROIKind->addTab(shape, "Shape");
  // The shape page holds the region controls (in a group of their own, so they line up).
  AddRoiGroup(roi, 3, shape, "", "Region", "gbShape");
  // Kind 0 opens "Subset" and any other value opens "Shape". Storing writes the page index, so the
  // tool receives 0 or 1.
  Bind([this](TCustomCheckerTool& t) { pcROIKind->setCurrentIndex(As<T>(t).ROIKind->Constant == 0 ? 0 : 1); },
       [this](TCustomCheckerTool& t) { As<T>(t).ROIKind->Constant = pcROIKind->currentIndex(); });
  connect(pcROIKind, &QTabWidget::currentChanged, this, [this] { UpdateEnabling(); });
  QGroupBox* decimation = AddDecimationGroup(roi);
  QGroupBox* filter = AddContrastGroup(roi);
  QGroupBox* out = AddGroup("gbOutput", "Output image");
  AddImageCombo(out, "Destination", "cbDestination", [](TCustomCheckerTool& t) { return As<T>(t).Destination; });
  AddBool(out, "cbAlignToROI", "Move/rotate point cloud to origin", Var(&T::AlignToROI));
  // the region pages' fields and the groups below under the reference's
  for (QWidget* w : std::vector<QWidget*>{subset, findChild<QGroupBox*>("gbShape"), decimation, filter, out})
    KeepFieldsUnder(reference, w);
}

// Moving the cloud to the origin needs a region with a pose, so the box is enabled on the "Shape"
// page, index 1, and not for a subset handle.
void TImagePicker3DConfig::UpdateEnabling() { EnableNamed({"cbAlignToROI"}, pcROIKind->currentIndex() == 1); }

}  // namespace zyl
