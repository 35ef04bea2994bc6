// The polygons page of the TemplateFinder3 frame: the shown template's polygon list in the
// polygon editor, drawn over the template picture, the highlight, the custom trace and match
// records, the centre of gravity and the auto fit of a drawn line to the picture's edges.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "checker/PolygonList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/GrayBitmap.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

namespace {
constexpr TOverlayColor kGreen = 0x00FF00, kRed = 0x0000FF;

bool SamePoints(const XYfArr& a, const XYfArr& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}
}

TOverlay& TTemplateFinder3Config::PolygonOverlay() { return *polygonOverlay_; }

void TTemplateFinder3Config::BuildPolygonsPage(QWidget* page, QVBoxLayout* layout) {
  auto* box = new QWidget(page);
  box->setObjectName("pnPolygons");
  auto* cols = new QHBoxLayout(box);
  cols->setContentsMargins(0, 0, 0, 0);
  templateui::BuildPolygonViewColumn(box, cols, 260, tcPolygons, PolygonView, polygonOverlay_);

  auto* right = new QVBoxLayout;
  cols->addLayout(right, 2);
  cbTemplateActive2 = new QCheckBox("Template active", box);
  cbTemplateActive2->setObjectName("cbTemplateActive2");
  right->addWidget(cbTemplateActive2);
  PolygonEdit = new TStrArrEdit4(box);
  PolygonEdit->setObjectName("PolygonEdit");
  PolygonEdit->SetUpDownVisible(false);
  PolygonEdit->SetClipboardImage(PolygonView);
  PolygonEdit->setMinimumHeight(240);
  right->addWidget(PolygonEdit, 1);
  auto* cog = new QHBoxLayout;
  cog->addWidget(new QLabel("From polygon", box));
  cbFromPolygon = new QComboBox(box);
  cbFromPolygon->setObjectName("cbFromPolygon");
  cog->addWidget(cbFromPolygon);
  bGetCenterOfGravity = new QPushButton("Get center of gravity", box);
  bGetCenterOfGravity->setObjectName("bGetCenterOfGravity");
  cog->addWidget(bGetCenterOfGravity);
  cog->addStretch();
  right->addLayout(cog);
  bDefaultTrace = new QPushButton("Get default", box);
  bDefaultTrace->setObjectName("bDefaultTrace");
  bDefaultTrace->setToolTip("Step length, trace start and trace stop from the trace line settings");
  auto* def = new QHBoxLayout;
  def->addWidget(bDefaultTrace);
  def->addStretch();
  right->addLayout(def);
  layout->insertWidget(0, box, 1);

  connect(tcPolygons, &QTabBar::currentChanged, this, [this](int index) {
    if (index != tcTemplates->currentIndex()) tcTemplates->setCurrentIndex(index);
    if (tcTemplates->currentIndex() != index) {  // the change was refused
      QSignalBlocker block(tcPolygons);
      tcPolygons->setCurrentIndex(tcTemplates->currentIndex());
    }
  });
  connect(cbTemplateActive2, &QCheckBox::toggled, this, [this](bool on) { cbTemplateActive->setChecked(on); });
  connect(cbTemplateActive, &QCheckBox::toggled, this, [this](bool on) {
    QSignalBlocker block(cbTemplateActive2);
    cbTemplateActive2->setChecked(on);
  });
  PolygonEdit->OnChange = [this](TStrArrEdit4*) { PolygonsChanged(); };
  PolygonEdit->OnHighlight = [this](TStrArrEdit4*, bool on, const std::string& text) { HighlightPolygon(on, text); };
  PolygonEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomTrace(this, old, DefaultTraceText(), result);
  };
  PolygonEdit->OnCustomMatch = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomMatch(this, old, DefaultMatchText(), result);
  };
  connect(bGetCenterOfGravity, &QPushButton::clicked, this, [this] { GetCenterOfGravityClick(); });
  connect(bDefaultTrace, &QPushButton::clicked, this, [this] { DefaultTraceClick(); });
  connect(cbFromPolygon, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (polygonGuard_ || i < 0 || shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
    slots_[static_cast<size_t>(shown_)].FromPolygon = i;
  });
}

void TTemplateFinder3Config::ShowPolygons() {
  {
    QSignalBlocker block(tcPolygons);
    while (tcPolygons->count() > static_cast<int>(slots_.size())) tcPolygons->removeTab(tcPolygons->count() - 1);
    while (tcPolygons->count() < static_cast<int>(slots_.size())) tcPolygons->addTab(QString::number(tcPolygons->count() + 1));
    for (int i = 0; i < tcPolygons->count(); ++i) tcPolygons->setTabText(i, QString::number(i + 1));
    tcPolygons->setCurrentIndex(shown_);
  }
  const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
  if (QWidget* sheet = pcTemplates->findChild<QWidget*>("tsPolygons")) {
    const int i = pcTemplates->indexOf(sheet);
    if (i >= 0) pcTemplates->setTabEnabled(i, any);
  }
  PolygonView->SetBitmap(nullptr);
  polygonBitmap_.reset();
  PolygonOverlay().Clear();
  {
    QSignalBlocker block(cbTemplateActive2);
    cbTemplateActive2->setChecked(any && slots_[static_cast<size_t>(shown_)].Active);
  }
  if (!any) {
    polygonGuard_ = true;
    PolygonEdit->SetPolygons(nullptr);
    cbFromPolygon->clear();
    polygonGuard_ = false;
    PolygonView->Invalidate();
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(shown_)];
  if (s.Bitmap && !s.Bitmap->Empty()) {
    polygonBitmap_ = std::make_unique<TBitmap>();
    polygonBitmap_->Assign(*s.Bitmap);
    PolygonView->SetBitmap(polygonBitmap_.get());
  }
  TXPolygonList list(Tool());
  if (!s.Polygons.empty()) list.LoadFromText(s.Polygons);
  polygonGuard_ = true;
  PolygonEdit->SetPolygons(&list);
  polygonGuard_ = false;
  PolygonsChanged();
}

void TTemplateFinder3Config::PolygonsChanged() {
  if (polygonGuard_) return;
  const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
  const TXPolygonList& list = PolygonEdit->Polygons();
  if (any) slots_[static_cast<size_t>(shown_)].Polygons = list.Count() ? list.SaveToText() : std::string();
  polygonGuard_ = true;
  cbFromPolygon->clear();
  for (int i = 0; i < list.Count(); ++i) cbFromPolygon->addItem(QString::number(i + 1));
  if (any) cbFromPolygon->setCurrentIndex(std::min(slots_[static_cast<size_t>(shown_)].FromPolygon, list.Count() - 1));
  polygonGuard_ = false;
  DrawPolygons();
}

void TTemplateFinder3Config::DrawPolygons() {
  templateui::DrawPolygonList(PolygonOverlay(), PolygonEdit->Polygons(), !PolygonView->IsEmpty());
  PolygonView->Invalidate();
}

void TTemplateFinder3Config::HighlightPolygon(bool on, const std::string& text) {
  templateui::DrawHighlightPolygon(PolygonOverlay(), *PolygonView, on, text, CheckOf("cbClosedPolygons")->isChecked(), 2, 0);
}

std::string TTemplateFinder3Config::DefaultTraceText() const {
  const TTemplateFinder3* t = Finder();
  if (!t) return {};
  auto b = [t](const char* k) { return t->B(k) ? 1.f : 0.f; };
  auto f = [t](const char* k) { return t->F(k); };
  auto combo = [this](const char* n) { return static_cast<float>(qobject_cast<QComboBox*>(Control(n))->currentIndex()); };
  const floatArr v = {4,
                      b("ClosedPolygons"),
                      b("UseTraceLineCount"),
                      static_cast<float>(t->I("TraceLines")),
                      f("StepLength"),
                      -1,
                      f("TraceStart"),
                      f("TraceStop"),
                      f("TraceStep"),
                      static_cast<float>(t->I("TraceWidth")),
                      static_cast<float>(t->I("SmoothBase")),
                      static_cast<float>(t->I("SmoothCount")),
                      static_cast<float>(t->I("Differentiation")),
                      b("PThresholdActive"),
                      f("PThreshold"),
                      f("EdgeThreshold"),
                      combo("cbPolarity"),
                      combo("cbEdgeMode"),
                      combo("cbEdgeSelect"),
                      b("MaxThresholdActive"),
                      f("MaxThreshold")};
  return PolygonFloatsToText(v);
}

std::string TTemplateFinder3Config::DefaultMatchText() const {
  const TTemplateFinder3* t = Finder();
  if (!t) return {};
  return PolygonFloatsToText({4, t->B("PPMinMatchActive") ? 1.f : 0.f, t->F("PPMinMatch"), 0});
}

void TTemplateFinder3Config::GetCenterOfGravityClick() {
  if (shown_ < 0) return;
  XYf c{0, 0};
  if (!PolygonEdit->Polygons().GetCenterOfGravity(cbFromPolygon->currentIndex(), c)) return;
  centreGuard_ = true;
  eTemplateCenterX->setText(FloatText(c.x, 3));
  eTemplateCenterY->setText(FloatText(c.y, 3));
  PaintBox->SetCenter(c);
  centreGuard_ = false;
}

void TTemplateFinder3Config::DefaultTraceClick() {
  EditOf("eWStepLength")->setText(EditOf("eStepLength")->text());
  EditOf("eWTraceStart")->setText(EditOf("eTraceStart")->text());
  EditOf("eWTraceStop")->setText(EditOf("eTraceStop")->text());
}

bool TTemplateFinder3Config::AutoFit() {
  TTemplateFinder3* t = Finder();
  if (!t || PolygonView->IsEmpty()) return false;
  XYfArr points;
  int kind = 0;
  if (!PolygonView->ReadClipboardPolygon(points, kind) || points.size() < 2) return false;
  TPolylineFitSettings s;
  try {
    s.StepLength = static_cast<float>(TextToFloat(EditOf("eWStepLength")->text()));
    s.TraceStart = static_cast<float>(TextToFloat(EditOf("eWTraceStart")->text()));
    s.TraceStop = static_cast<float>(TextToFloat(EditOf("eWTraceStop")->text()));
  } catch (const std::exception&) {
    return false;
  }
  s.TraceStep = t->F("TraceStep");
  s.TraceWidth = t->I("TraceWidth");
  s.SmoothBase = t->I("SmoothBase");
  s.SmoothCount = t->I("SmoothCount");
  s.Differentiation = t->I("Differentiation");
  s.PThresholdActive = t->B("PThresholdActive");
  s.PThreshold = t->F("PThreshold");
  s.EdgeThreshold = t->F("EdgeThreshold");
  s.MaxThresholdActive = t->B("MaxThresholdActive");
  s.MaxThreshold = t->F("MaxThreshold");
  s.Polarity = t->I("Polarity");
  s.EdgeMode = t->I("EdgeMode");
  const int selected = PolygonEdit->GetActiveIndex();
  if (selected >= 0 && selected < PolygonEdit->Polygons().Count())
    s = AutoFitFromCustomTrace(s, PolygonEdit->Polygons().GetCustomTrace(selected));

  return templateui::AutoFitOnView(*PolygonView, PolygonOverlay(), ArrState() ? ArrState() : GlobalArrState, points, s, true, lastFit_,
                       this);
}

void TTemplateFinder3Config::ClipboardChanged() {
  TTemplateFinder3* t = Finder();
  TOverlay* o = t ? t->Overlay() : nullptr;
  if (o) o->DeleteItem("TemplateRect");
  QWidget* page = pcTemplates->currentWidget();
  const std::string sheet = page ? page->objectName().toStdString() : std::string();
  if (sheet == "tsPolygons" && CheckOf("cbAutoFit")->isChecked()) {
    XYfArr points;
    int kind = 0;
    if (PolygonView->ReadClipboardPolygon(points, kind) && !SamePoints(points, lastFit_)) AutoFit();
  }
  if (sheet == "tsTemplateSheet") {
    const bool haveTemplate = !slots_.empty() && shown_ >= 0;
    bPasteTemplate->setEnabled(haveTemplate && ClipboardHasBitmap());
    XYfArr pts;
    float cx = 0, cy = 0, ex = 0, ey = 0;
    bool rect = false;
    try {
      rect = t && t->PasteRoi(pts) && pts.size() >= 4 && PolygonToRectangle(pts, cx, cy, ex, ey);
    } catch (const std::exception&) {
      rect = false;
    }
    if (rect) {
      Box2i box;
      const bool inside = ClipboardRectangle(box);
      if (inside && haveTemplate) bPasteTemplate->setEnabled(true);
      if (!inside) bPasteTemplate->setEnabled(false);
      if (o)
        templateui::DrawPasteRectangle(*o, *t, ArrState() ? ArrState() : GlobalArrState, cx, cy, ex, ey,
                                       inside ? kGreen : kRed, "TemplateRect");
    }
  }
  if (o) o->Refresh();
}

}  // namespace zyl
