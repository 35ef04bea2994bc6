/*
 * Runs a group with two sheets, a polygon list editor and a form that adds a rectangle or circle
 * to that list. The owning frame calls ToolToControls, ValidateControls and ControlsToTool as part
 * of its own, and the editor holds the working list in between. Adding builds points from the
 * number edits, appends them to the editor's list and tells the frame; the tool's list is not
 * touched at that moment. Preview runs on sheet, page, radio and clipboard changes and keeps one
 * named overlay item in step with the form. Bind ties the page to the tool it shows, and the
 * destructor undoes that along with the clipboard subscription.
 */
#include "tools/blob/ui/PolygonRoiPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/blob/PolygonBlobTool.h"
#include "views/Overlay.h"

namespace zyl {

using namespace frameui;

namespace {

// Degrees to radians, as std::cos and std::sin expect.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QWidget* Sheet(QTabWidget* tabs, const char* name, const char* caption) {
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  tabs->addTab(w, caption);
  return w;
}

// Corners (-0.5, -0.5) … (-0.5, 0.5) · scaling · rotation · translation (row vectors).
XYfArr RectangleOf(double cx, double cy, double sx, double sy, double angleDeg) {
  const double a = angleDeg * kDeg, ca = std::cos(a), sa = std::sin(a);
  // The corners go round the outline in order, so the closed polygon does not cross itself.
  const double ux[4] = {-0.5, 0.5, 0.5, -0.5}, uy[4] = {-0.5, -0.5, 0.5, 0.5};
  XYfArr out;
  for (int i = 0; i < 4; ++i) {
    // Scaling comes before rotation, which keeps the corners square. With centre (10, 20), size 4
    // x 2 and 90 degrees, the first corner becomes (-2, -1), turns to (1, -2) and ends at (11,
    // 18).
    const double x = ux[i] * sx, y = uy[i] * sy;
    out.push_back({static_cast<float>(x * ca - y * sa + cx), static_cast<float>(x * sa + y * ca + cy)});
  }
  return out;
}

}  // namespace

TPolygonRoiPage::TPolygonRoiPage(TCustomCheckerToolConfig& frame, QWidget* parent)
    : QObject(&frame), frame_(frame), setup_(parent) {
  setObjectName("PolygonRoiPage");
  gbSearchArea = new QGroupBox("Search area", parent);
  gbSearchArea->setObjectName("gbSearchArea");
  auto* gl = new QVBoxLayout(gbSearchArea);
  pcROI = new QTabWidget(gbSearchArea);
  pcROI->setObjectName("pcROI");
  gl->addWidget(pcROI);

  tsROIPolys = Sheet(pcROI, "tsROIPolys", "Polygons");
  auto* pl = new QVBoxLayout(tsROIPolys);
  pl->setContentsMargins(0, 0, 0, 0);
  StrArrEdit = new TStrArrEdit4(tsROIPolys);
  StrArrEdit->setObjectName("StrArrEdit");
  pl->addWidget(StrArrEdit);

  tsAdd = Sheet(pcROI, "tsAdd", "Add polygon");
  auto* ag = new QGridLayout(tsAdd);
  ag->addWidget(new QLabel("Polygon kind to add", tsAdd), 0, 0, 1, 2);
  rbRectangle = new QRadioButton("Rectangle", tsAdd);
  rbRectangle->setObjectName("rbRectangle");
  rbCircle = new QRadioButton("Circle", tsAdd);
  rbCircle->setObjectName("rbCircle");
  auto* kinds = new QButtonGroup(tsAdd);
  kinds->addButton(rbRectangle);
  kinds->addButton(rbCircle);
  ag->addWidget(rbRectangle, 1, 0);
  ag->addWidget(rbCircle, 1, 1);
  eX = NumberEdit(tsAdd, "eX");
  eY = NumberEdit(tsAdd, "eY");
  edX = NumberEdit(tsAdd, "edX");
  edY = NumberEdit(tsAdd, "edY");
  eA = NumberEdit(tsAdd, "eA");
  eR = NumberEdit(tsAdd, "eR");
  const std::pair<QLineEdit*, const char*> rows[] = {{eX, "Center-X"}, {eY, "Center-Y"}, {edX, "dX"},
                                                     {edY, "dY"},      {eA, "Angle"},    {eR, "Radius"}};
  int row = 2;
  for (const auto& [edit, caption] : rows) {
    ag->addWidget(new QLabel(caption, tsAdd), row, 0);
    ag->addWidget(edit, row++, 1);
  }
  bAddPolygon = Button(tsAdd, "bAddPolygon", "Add");
  bCopyPolygon = Button(tsAdd, "bCopyPolygon", "Copy");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bAddPolygon);
  buttons->addWidget(bCopyPolygon);
  buttons->addStretch();
  ag->addLayout(buttons, row++, 0, 1, 2);
  // The six edits fill rows 2 to 7 and the buttons row 8; the empty row 9 takes the spare height
  // and keeps the form at the top.
  ag->setRowStretch(row, 1);
  ag->setColumnStretch(2, 1);

  StrArrEdit->OnApply = [this](TStrArrEdit4*) { frame_.Changed(); };
  // clicked is not emitted by setChecked, so ToolToControls calls RadioClick itself after checking
  // a button.
  connect(rbRectangle, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(rbCircle, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(pcROI, &QTabWidget::currentChanged, this, [this] { Preview(); });
  connect(bAddPolygon, &QPushButton::clicked, this, [this] { bAddPolygonClick(); });
  connect(bCopyPolygon, &QPushButton::clicked, this, [this] { bCopyPolygonClick(); });
  // The frame's own pages change which sheet shows, too.
  connect(frame_.PageControl(), &QTabWidget::currentChanged, this, [this] { Preview(); });
  SubscribeClipboardChange(this, [this](const void*) { Preview(); });
}

// Both registrations hold callbacks that capture this page, so they must be gone before it is.
TPolygonRoiPage::~TPolygonRoiPage() {
  UnsubscribeClipboardChange(this);
  Bind(nullptr);
}

// Moves the page from one tool to another; nullptr only releases the old one. Binding the same
// tool again does nothing, so repeated fills do not subscribe twice.
void TPolygonRoiPage::Bind(TPolygonBlobTool* tool) {
  if (bound_ == tool) return;
  if (bound_) {
    // Another page may have become the tool's RoiFrame since; its entry is left alone.
    if (bound_->RoiFrame == this) bound_->RoiFrame = nullptr;
    bound_->Unsubscribe(this);
  }
  bound_ = tool;
  if (!tool) return;
  tool->RoiFrame = this;
  // Forgets the tool when it reports itself, so that a later Bind or the destructor does not reach
  // through the old pointer.
  tool->Subscribe(this, [this](TCustomCheckerTool* gone) {
    if (gone == bound_) bound_ = nullptr;
  });
}

bool TPolygonRoiPage::PasteToActive() { return StrArrEdit->PasteToActive(); }

void TPolygonRoiPage::ShowTool() {
  if (TCustomCheckerTool* t = frame_.Tool()) frame_.ToolToControls(*t);
}

// Null both without a tool and for a tool of another kind; Preview tests for it.
TVisualCheckerTool* TPolygonRoiPage::Tool() const { return dynamic_cast<TVisualCheckerTool*>(frame_.Tool()); }

// Only this overload binds. A tool shown through the other one does not get this page as its
// RoiFrame.
void TPolygonRoiPage::ToolToControls(TPolygonBlobTool& tool) {
  Bind(&tool);
  ToolToControls(tool, tool.Polygons, tool.GridString, tool.DlgNumbers);
}

void TPolygonRoiPage::ToolToControls(TVisualCheckerTool& tool, const TXPolygonList& list, const std::string& grid,
                                     const float numbers[6]) {
  StrArrEdit->SetTool(&tool);
  StrArrEdit->SetDecimals(1);
  StrArrEdit->SetPolygons(&list);
  StrArrEdit->GridText = grid;
  StrArrEdit->SetCustomTraceEnabled(false);
  StrArrEdit->SetCustomMatchEnabled(false);
  StrArrEdit->SetDefaultTraceEnabled(false);
  StrArrEdit->SetDefaultMatchEnabled(false);
  StrArrEdit->UpdateLayout();
  // The position in this array is the meaning of each number, so ControlsToTool must use the same
  // order.
  QLineEdit* edits[6] = {eX, eY, edX, edY, eA, eR};
  for (int i = 0; i < 6; ++i) edits[i]->setText(FloatText(numbers[i], 3));
  rbRectangle->setChecked(true);
  RadioClick();
  // Later fills leave the user on the sheet in use, unless PolygonsOnEveryFill is set.
  if (!filledOnce_ || PolygonsOnEveryFill) {
    pcROI->setCurrentWidget(tsROIPolys);
    filledOnce_ = true;
  }
}

void TPolygonRoiPage::ValidateControls() const {
  for (const QLineEdit* e : {eX, eY, edX, edY, eA, eR}) TextToFloat(e->text());
}

void TPolygonRoiPage::ControlsToTool(TPolygonBlobTool& tool) const {
  ControlsToTool(tool.Polygons, tool.GridString, tool.DlgNumbers);
}

// The list and grid text are assigned before the numbers are parsed, so ValidateControls should
// have passed first.
void TPolygonRoiPage::ControlsToTool(TXPolygonList& list, std::string& grid, float numbers[6]) const {
  list.Assign(StrArrEdit->Polygons());
  grid = StrArrEdit->GridText;
  const QLineEdit* edits[6] = {eX, eY, edX, edY, eA, eR};
  for (int i = 0; i < 6; ++i) numbers[i] = static_cast<float>(TextToFloat(edits[i]->text()));
}

void TPolygonRoiPage::ListToTool(TPolygonBlobTool& tool) const { tool.Polygons.Assign(StrArrEdit->Polygons()); }

void TPolygonRoiPage::ReloadFromTool(const TPolygonBlobTool& tool) { Reload(tool.Polygons); }

void TPolygonRoiPage::Reload(const TXPolygonList& list) { StrArrEdit->SetPolygons(&list); }

XYfArr TPolygonRoiPage::RectangleShape() const {
  return RectangleOf(TextToFloat(eX->text()), TextToFloat(eY->text()), TextToFloat(edX->text()),
                     TextToFloat(edY->text()), TextToFloat(eA->text()));
}

XYfArr TPolygonRoiPage::CircleShape() const {
  const double cx = TextToFloat(eX->text()), cy = TextToFloat(eY->text()), r = TextToFloat(eR->text());
  XYfArr unit;
  {
    // The points are copied into `unit` while the scope is open; the scaling below works on that
    // copy alone. The edits were parsed earlier, so bad text fails before the scope is entered.
    ArrScope scope(frame_.ArrState());
    VecToXYfArr(kravik::_regularPolygon2f(frame_.ArrState(), 100), unit);
  }
  XYfArr out;
  out.reserve(unit.size());
  for (const XYf& p : unit) out.push_back({static_cast<float>(p.x * r + cx), static_cast<float>(p.y * r + cy)});
  return out;
}

// Both levels are tested because the inner tab control keeps its current sheet while another page
// of the frame is in front.
bool TPolygonRoiPage::PolygonsPageShowing() const {
  return frame_.PageControl()->currentWidget() == setup_ && pcROI->currentWidget() == tsROIPolys;
}

bool TPolygonRoiPage::AddPageShowing() const {
  return frame_.PageControl()->currentWidget() == setup_ && pcROI->currentWidget() == tsAdd;
}

// Disabled edits keep their text and are still parsed by ValidateControls and ControlsToTool, so
// they must hold numbers too.
void TPolygonRoiPage::RadioClick() {
  const bool rect = rbRectangle->isChecked();
  for (QLineEdit* e : {edX, edY, eA}) e->setEnabled(rect);
  eR->setEnabled(!rect);
  Preview();
}

void TPolygonRoiPage::bAddPolygonClick() {
  if (AddOnlyOnAddPage && !AddPageShowing()) return;
  XYfArr shape;
  try {
    if (rbRectangle->isChecked())
      shape = RectangleShape();
    else if (rbCircle->isChecked())
      shape = CircleShape();
    else
      return;
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), &frame_);
    return;
  }
  TXPolygonList list;
  // Works on a copy and appends in text form; the editor changes only once the complete list is
  // handed over.
  list.Assign(StrArrEdit->Polygons());
  list.SetPolygonsText(list.GetPolygonsText() + XYfArrToStr(shape, 1, 5));
  StrArrEdit->SetPolygons(&list);
  // With the copied points gone, a later Preview finds no shape to draw over the polygon just
  // added.
  ClearClipboard();
  frame_.Changed();
}

void TPolygonRoiPage::bCopyPolygonClick() {
  try {
    if (rbRectangle->isChecked()) {
      frame_.CopyText(XYfArrToStr(RectangleShape(), 1, 5));
    } else {
      const float x = static_cast<float>(TextToFloat(eX->text())), y = static_cast<float>(TextToFloat(eY->text()));
      const float r = static_cast<float>(TextToFloat(eR->text()));
      // A circle is copied as its centre and one point on the rim, the two-point form Preview
      // reads back: centre (5, 5) with radius 3 gives (5, 5) and (5, 8), whose distance is 3
      // again.
      frame_.CopyText(XYfArrToStr(XYfArr{{x, y}, {x, y + r}}, 0, 5));
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), &frame_);
  }
}

void TPolygonRoiPage::Preview() {
  TVisualCheckerTool* tool = Tool();
  TOverlay* overlay = tool ? tool->Overlay() : nullptr;
  if (!overlay) return;
  // The old item goes first on every path, so at most one preview exists and leaving the sheet
  // removes it.
  overlay->DeleteItem(kPreviewItem);
  if (!AddPageShowing()) {
    if (OnPreviewElsewhere) OnPreviewElsewhere();
    overlay->Refresh();
    return;
  }
  int kind = 0;
  const XYfArr points = StrToXYfArrWithKind(tool->PasteText(), 0, kind);
  XYfArr shape;
  // Without points the edits stay as they are and nothing is drawn; the same holds for points that
  // do not fit the checked kind.
  if (!points.empty()) {
    if (rbRectangle->isChecked()) {
      float cx = 0, cy = 0, sx = 0, sy = 0, angle = 0;
      if (PolygonToRotatedRectangle(points, cx, cy, sx, sy, angle)) {
        SetEditSingle(eX, cx);
        SetEditSingle(eY, cy);
        SetEditSingle(edX, sx);
        SetEditSingle(edY, sy);
        SetEditSingle(eA, angle);
        // Built from the edits just filled rather than from the points, so the preview shows what
        // "Add" would append.
        shape = RectangleShape();
      }
    } else if (rbCircle->isChecked() && points.size() == 2) {
      SetEditSingle(eX, points[0].x);
      SetEditSingle(eY, points[0].y);
      SetEditSingle(eR, std::hypot(points[1].x - points[0].x, points[1].y - points[0].y));
      shape = CircleShape();
    }
  }
  if (!shape.empty()) {
    try {
      ArrScope scope(frame_.ArrState());
      const XYfArr pixels = LocalToPixXYfArrIn(*tool, frame_.ArrState(), shape, tool->GetReferenceSystem());
      overlay->SetVertexStyle(0, 0xFF0000, 1);
      overlay->SetPen(2, 0xFF0000, 1);
      if (TOverlayPolygon* p = overlay->AddPolygon(pixels)) {
        p->closed = true;
        // DeleteItem finds the item by this name on the next call.
        p->name = kPreviewItem;
      }
    } catch (const std::exception&) {
      // a reference that cannot map the shape shows no preview
    }
  }
  // Needed without a new shape too, so that the removal becomes visible.
  overlay->Refresh();
}

}  // namespace zyl
