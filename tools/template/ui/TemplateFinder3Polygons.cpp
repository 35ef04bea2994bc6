// The polygons page of the TemplateFinder3 frame: the shown template's polygon list in the
// polygon editor, drawn over the template picture, the highlight, the custom trace and match
// records, the centre of gravity and the auto fit of a drawn line to the picture's edges.
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

#include "checker/PolygonList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/GrayBitmap.h"
#include "foundation/TextForms.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

// Lays out the polygons page and connects its controls to handlers that work on the shown
// template's slot. The polygon choice is stored in that slot, while the centre of gravity goes to
// the centre fields and PaintBox. Trace and match defaults and the fit settings are fetched when
// asked for, so they follow later changes. Two flags, polygonGuard_ and centreGuard_, mark updates
// made by code rather than by the user.
void TTemplateFinder3Config::BuildPolygonsPage(QWidget* page, QVBoxLayout* layout) {
  QWidget* box = nullptr;
  QVBoxLayout* right = BuildPolygonColumns(page, layout, 260, box);
  AddTemplateActive2(box, right);
  AddPolygonEdit(box, right, "PolygonEdit", 240);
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

  ConnectPolygonSheet();
  // The second check box follows the first with its signals blocked, so the copied state does not
  // come back as another user change.
  connect(cbTemplateActive, &QCheckBox::toggled, this, [this](bool on) {
    QSignalBlocker block(cbTemplateActive2);
    cbTemplateActive2->setChecked(on);
  });
  PolygonEdit->OnHighlight = [this](TStrArrEdit4*, bool on, const std::string& text) { HighlightPolygon(on, text); };
  PolygonEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomTrace(this, old, DefaultTraceText(), result);
  };
  PolygonEdit->OnCustomMatch = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomMatch(this, old, DefaultMatchText(), result);
  };
  connect(bGetCenterOfGravity, &QPushButton::clicked, this, [this] { GetCenterOfGravityClick(); });
  connect(bDefaultTrace, &QPushButton::clicked, this, [this] { DefaultTraceClick(); });
  // Qt also emits this signal while the list is cleared and refilled, with -1 for an empty list;
  // without the tests a refill would overwrite the stored choice. The slot keeps the zero-based
  // index: picking the entry labelled 3 stores 2.
  connect(cbFromPolygon, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (polygonGuard_ || i < 0 || shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
    slots_[static_cast<size_t>(shown_)].FromPolygon = i;
  });
}

// Refills the choices under the guard, so the slot's FromPolygon survives. An index past the end
// is lowered for display only: with FromPolygon 4 and count 3 the box shows entry 3, yet the slot
// still holds 4. A count of 0 gives index -1, no selection.
void TTemplateFinder3Config::ShowPolygonChoices(int count) {
  const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
  polygonGuard_ = true;
  cbFromPolygon->clear();
  for (int i = 0; i < count; ++i) cbFromPolygon->addItem(QString::number(i + 1));
  if (any) cbFromPolygon->setCurrentIndex(std::min(slots_[static_cast<size_t>(shown_)].FromPolygon, count - 1));
  polygonGuard_ = false;
}

void TTemplateFinder3Config::HighlightPolygon(bool on, const std::string& text) {
  templateui::DrawHighlightPolygon(*polygonOverlay_, *PolygonView, on, text, CheckOf("cbClosedPolygons")->isChecked(), 2, 0);
}

std::string TTemplateFinder3Config::DefaultTraceText() const { return TraceTextOf(true); }

// Reads the tool, not the controls, so edits not yet applied do not show. With the minimum active
// at 0.5 the values are 4, 1, 0.5, 0; without a tool the text is empty.
std::string TTemplateFinder3Config::DefaultMatchText() const {
  const TTemplateFinder3* t = Finder();
  if (!t) return {};
  return PolygonFloatsToText({4, t->B("PPMinMatchActive") ? 1.f : 0.f, t->F("PPMinMatch"), 0});
}

void TTemplateFinder3Config::GetCenterOfGravityClick() {
  if (shown_ < 0) return;
  XYf c{0, 0};
  if (!PolygonEdit->Polygons().GetCenterOfGravity(cbFromPolygon->currentIndex(), c)) return;
  // The guard spans both texts and the picture, because after the first setText the fields hold
  // the new x beside the old y.
  centreGuard_ = true;
  eTemplateCenterX->setText(FloatText(c.x, 3));
  eTemplateCenterY->setText(FloatText(c.y, 3));
  PaintBox->SetCenter(c);
  centreGuard_ = false;
}

// Copies the texts as typed, unparsed, so unlike the match defaults it takes edits not yet
// applied.
void TTemplateFinder3Config::DefaultTraceClick() {
  EditOf("eWStepLength")->setText(EditOf("eStepLength")->text());
  EditOf("eWTraceStart")->setText(EditOf("eTraceStart")->text());
  EditOf("eWTraceStop")->setText(EditOf("eTraceStop")->text());
}

bool TTemplateFinder3Config::AutoFit() {
  TTemplateFinder3* t = Finder();
  if (!t) return false;
  // The settings come from the tool, so changed controls affect the fit only once the frame is
  // applied.
  TPolylineFitSettings s;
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
  return AutoFitWith(s, true);
}

}  // namespace zyl
