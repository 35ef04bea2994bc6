#include "tools/template/ui/TemplateFinderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/GrayBitmap.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/ui/MaskImage.h"

namespace zyl {

using namespace frameui;

namespace {

// Our own clipboard subscription, apart from the base frame's.
const char kClipboardCode = 0;

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, int tag) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  r->setProperty("Tag", tag);
  return r;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setText(text);
  return b;
}

// The brushes: name and the centred black run of each row.
struct TBrushDef {
  const char* Name;
  std::vector<int> Rows;
};
const std::vector<TBrushDef>& BrushDefs() {
  static const std::vector<TBrushDef> defs = {
      {"Image1x1", {1}},
      {"Image3x3", {3, 3, 3}},
      {"Image5x5", {5, 5, 5, 5, 5}},
      {"Image5x5r", {3, 5, 5, 5, 3}},
      {"Image7x7", {7, 7, 7, 7, 7, 7, 7}},
      {"Image7x7r", {3, 5, 7, 7, 7, 5, 3}},
      {"Image3x3r", {1, 3, 1}},
      {"Image9x9r", {5, 7, 9, 9, 9, 9, 9, 7, 5}},
      {"Image9x9", {9, 9, 9, 9, 9, 9, 9, 9, 9}},
  };
  return defs;
}

std::unique_ptr<TBitmap> MakeBrush(const TBrushDef& d) {
  const int n = static_cast<int>(d.Rows.size());
  auto b = std::make_unique<TBitmap>(n, n, pf8bit);
  b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < n; ++r) {
    uint8_t* s = b->ScanLine(r);
    const int k = d.Rows[static_cast<size_t>(r)], start = (n - k) / 2;
    for (int c = 0; c < n; ++c) s[c] = c >= start && c < start + k ? 0 : 255;
  }
  return b;
}

// The brush at twice its size, centred on a white square, so that the sizes tell apart.
QIcon BrushIcon(const TBitmap& b) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(qRgb(255, 255, 255));
  const int r0 = (20 - 2 * b.Height()) / 2, c0 = (20 - 2 * b.Width()) / 2;
  for (int r = 0; r < 2 * b.Height(); ++r)
    for (int c = 0; c < 2 * b.Width(); ++c)
      if (b.ScanLine(r / 2)[c / 2] == 0) img.setPixel(c0 + c, r0 + r, qRgb(0, 0, 0));
  return QIcon(QPixmap::fromImage(img));
}

std::unique_ptr<TBitmap> CopyBitmap(const TBitmap* b) {
  auto c = std::make_unique<TBitmap>();
  if (b) c->Assign(*b);
  return c;
}

int CheckedTag(std::initializer_list<QRadioButton*> buttons) {
  for (QRadioButton* b : buttons)
    if (b && b->isChecked()) return b->property("Tag").toInt();
  return -1;
}

void CheckByTag(std::initializer_list<QRadioButton*> buttons, int tag) {
  for (QRadioButton* b : buttons)
    if (b) b->setChecked(b->property("Tag").toInt() == tag);
}

}  // namespace

TTemplateFinderConfig::TTemplateFinderConfig(QWidget* parent, bool reduced)
    : TCustomCheckerToolConfig(parent), reduced_(reduced) {
  setObjectName(reduced ? "TDovrelTemplateFinderConfig" : "TTemplateFinderConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  QGroupBox* reference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(reference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  (new QVBoxLayout(reference))->addWidget(cbReference);
  left->addWidget(reference);

  QGroupBox* area = Group(setup, "gbSearchArea", "Search area");
  auto* ag = new QGridLayout(area);
  rbRect = Radio(area, "rbRect", "Rectangular", 0);
  rbCirc = Radio(area, "rbCirc", "Circular", 1);
  ag->addWidget(rbRect, 0, 0);
  ag->addWidget(rbCirc, 0, 1);
  eCenterX = Edit(area, "eCenterX");
  eCenterY = Edit(area, "eCenterY");
  edx = Edit(area, "edx");
  edy = Edit(area, "edy");
  eAngle = Edit(area, "eAngle");
  eRadius = Edit(area, "eRadius");
  ldx = Label(area, "ldx", "dX");
  ldy = Label(area, "ldy", "dY");
  lAngle = Label(area, "lAngle", "Angle");
  lRadius = Label(area, "lRadius", "Radius");
  const std::pair<QLabel*, QLineEdit*> rows[] = {{Label(area, nullptr, "Center-X"), eCenterX},
                                                 {Label(area, nullptr, "Center-Y"), eCenterY},
                                                 {ldx, edx},
                                                 {ldy, edy},
                                                 {lAngle, eAngle},
                                                 {lRadius, eRadius}};
  int r = 1;
  for (const auto& [label, edit] : rows) {
    ag->addWidget(label, r, 0);
    ag->addWidget(edit, r++, 1);
  }
  bPasteROI = new QPushButton("Paste ROI", area);
  bPasteROI->setObjectName("bPasteROI");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  bCopyROI = new QPushButton("Copy ROI", area);
  bCopyROI->setObjectName("bCopyROI");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  ag->addWidget(bPasteROI, r, 0);
  ag->addWidget(bCopyROI, r, 1);
  left->addWidget(area);

  QGroupBox* dec = Group(setup, "gbDecimation", "Decimation ");
  auto* dg = new QGridLayout(dec);
  cbDecimate = Check(dec, "cbDecimate", "Use decimation");
  lDecimateFactor = Label(dec, "lDecimateFactor", "Factor");
  eDecimateFactor = Edit(dec, "eDecimateFactor");
  bBrowseDecimateFactorVID = Browse(dec, "bBrowseDecimateFactorVID");
  rbEliminate = Radio(dec, "rbEliminate", "Eliminate lines", 0);
  rbSmooth = Radio(dec, "rbSmooth", "Smoothing", 1);
  dg->addWidget(cbDecimate, 0, 0, 1, 3);
  dg->addWidget(lDecimateFactor, 1, 0);
  dg->addWidget(eDecimateFactor, 1, 1);
  dg->addWidget(bBrowseDecimateFactorVID, 1, 2);
  dg->addWidget(rbEliminate, 2, 0, 1, 3);
  dg->addWidget(rbSmooth, 3, 0, 1, 3);
  left->addWidget(dec);
  left->addStretch();

  QGroupBox* tg = Group(setup, "gbTemplate", "Template/Mask");
  auto* tv = new QVBoxLayout(tg);
  auto* tabRow = new QHBoxLayout;
  TemplateTabControl = new QTabBar(tg);
  TemplateTabControl->setObjectName("TemplateTabControl");
  TemplateTabControl->setExpanding(false);
  // Laid out before its first tab, a tab bar would keep no height: room for one tab always.
  TemplateTabControl->addTab("1");
  TemplateTabControl->setMinimumHeight(TemplateTabControl->sizeHint().height());
  TemplateTabControl->removeTab(0);
  bOpen = ToolButton(tg, "bOpen", "Load template from file", "Open");
  bPaste = ToolButton(tg, "bPaste", "Paste template from Clipboard", "Paste");
  bAdd = ToolButton(tg, "bAdd", "New Template", "+");
  bDelete = ToolButton(tg, "bDelete", "Delete this template", "-");
  tabRow->addWidget(TemplateTabControl, 1);
  for (QToolButton* b : {bOpen, bPaste, bAdd, bDelete}) tabRow->addWidget(b);
  tv->addLayout(tabRow);
  PaintBox = new TMaskImage(tg);
  PaintBox->setObjectName("PaintBox");
  PaintBox->setMinimumSize(260, 200);
  tv->addWidget(PaintBox, 1);
  auto* info = new QHBoxLayout;
  HeightLabel = Label(tg, "HeightLabel", "0");
  WidthLabel = Label(tg, "WidthLabel", "0");
  MaskedLabel = Label(tg, "MaskedLabel", "0/0");
  info->addWidget(Label(tg, nullptr, "Height"));
  info->addWidget(HeightLabel);
  info->addWidget(Label(tg, nullptr, "Width"));
  info->addWidget(WidthLabel);
  info->addWidget(Label(tg, nullptr, "Masked"));
  info->addWidget(MaskedLabel);
  info->addStretch();
  tv->addLayout(info);
  auto* tgrid = new QGridLayout;
  cbTemplateActive = Check(tg, "cbTemplateActive", "Active");
  tgrid->addWidget(cbTemplateActive, 0, 0);
  int tr = 0;
  if (!reduced) {
    eTemplateName = Edit(tg, "eTemplateName");
    tgrid->addWidget(Label(tg, nullptr, "Name"), 0, 1);
    tgrid->addWidget(eTemplateName, 0, 2, 1, 2);
  }
  eThreshold = Edit(tg, "eThreshold");
  bBrowseThresholdVID = Browse(tg, "bBrowseThresholdVID");
  tgrid->addWidget(Label(tg, nullptr, "Threshold"), ++tr, 1);
  tgrid->addWidget(eThreshold, tr, 2);
  tgrid->addWidget(bBrowseThresholdVID, tr, 3);
  if (!reduced) {
    cbSubActive = Check(tg, "cbSubActive", "Use subimage");
    eSubThreshold = Edit(tg, "eSubThreshold");
    bBrowseSubThresholdVID = Browse(tg, "bBrowseSubThresholdVID");
    cbInvSubThreshold = Check(tg, "cbInvSubThreshold", "Inv");
    tgrid->addWidget(cbSubActive, ++tr, 0);
    tgrid->addWidget(Label(tg, nullptr, "Threshold"), tr, 1);
    tgrid->addWidget(eSubThreshold, tr, 2);
    tgrid->addWidget(bBrowseSubThresholdVID, tr, 3);
    tgrid->addWidget(cbInvSubThreshold, tr, 4);
  }
  tv->addLayout(tgrid);
  auto* brushes = new QHBoxLayout;
  brushes->addWidget(Label(tg, nullptr, "Brush"));
  for (size_t i = 0; i < BrushDefs().size(); ++i) {
    brushes_.push_back(MakeBrush(BrushDefs()[i]));
    QToolButton* b = ToolButton(tg, BrushDefs()[i].Name, "", "");
    b->setIcon(BrushIcon(*brushes_.back()));
    b->setAutoRaise(false);
    b->setIconSize(QSize(20, 20));
    BrushButtons.push_back(b);
    brushes->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, i] { SelectImage(static_cast<int>(i)); });
  }
  brushes->addStretch();
  tv->addLayout(brushes);
  columns->addWidget(tg, 1);

  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cv = new QVBoxLayout(cons);
  auto limitGroup = [&](const char* name, const char* caption) {
    QGroupBox* g = Group(cons, name, caption);
    cv->addWidget(g);
    return new QGridLayout(g);
  };
  auto limitRow = [&](QGridLayout* g, int row, const char* label, QCheckBox*& box, const char* boxName,
                      QLineEdit*& edit, const char* editName, QPushButton*& button, const char* buttonName) {
    QWidget* parent = g->parentWidget();
    box = Check(parent, boxName, "Active");
    edit = Edit(parent, editName);
    button = Browse(parent, buttonName);
    g->addWidget(box, row, 0);
    if (label) g->addWidget(Label(parent, nullptr, label), row, 1);
    g->addWidget(edit, row, 2);
    g->addWidget(button, row, 3);
  };
  if (!reduced) {
    QGridLayout* g = limitGroup("gbMaxCount", "Max no of matches");
    limitRow(g, 0, nullptr, cbMaxCountActive, "cbMaxCountActive", eMaxCount, "eMaxCount", bBrowseMaxCountVID,
             "bBrowseMaxCountVID");
  }
  {
    QGridLayout* g = limitGroup("gbMinAccept", "Minimum score for accept");
    limitRow(g, 0, nullptr, cbMinAcceptActive, "cbMinAcceptActive", eMinAccept, "eMinAccept", bBrowseMinAcceptVID,
             "bBrowseMinAcceptVID");
  }
  if (!reduced) {
    QGridLayout* g = limitGroup("gbMinDist", "Minimum distance between matches");
    limitRow(g, 0, nullptr, cbMinDistActive, "cbMinDistActive", eMinDist, "eMinDist", bBrowseMinDistVID,
             "bBrowseMinDistVID");
    rbDistRef = Radio(g->parentWidget(), "rbDistRef", "Ref.coord", 0);
    rbDistPix = Radio(g->parentWidget(), "rbDistPix", "Pixels", 1);
    g->addWidget(rbDistRef, 1, 2);
    g->addWidget(rbDistPix, 1, 3, 1, 2);
  }
  {
    QGridLayout* g = limitGroup("gbIntensity", "Intensity");
    limitRow(g, 0, "Min", cbMinIntensActive, "cbMinIntensActive", eMinIntens, "eMinIntens", bBrowseMinIntensVID,
             "bBrowseMinIntensVID");
    limitRow(g, 1, "Max", cbMaxIntensActive, "cbMaxIntensActive", eMaxIntens, "eMaxIntens", bBrowseMaxIntensVID,
             "bBrowseMaxIntensVID");
  }
  {
    QGridLayout* g = limitGroup("gbSTD", "Standard deviation");
    limitRow(g, 0, "Min", cbMinSTDActive, "cbMinSTDActive", eMinSTD, "eMinSTD", bBrowseMinSTDVID, "bBrowseMinSTDVID");
    limitRow(g, 1, "Max", cbMaxSTDActive, "cbMaxSTDActive", eMaxSTD, "eMaxSTD", bBrowseMaxSTDVID, "bBrowseMaxSTDVID");
  }
  cv->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  PaintBox->OnMaskChanged = [this](TMaskImage&) { UpdateMaskLabels(); };
  if (!reduced) SetRoiSheet(setup);
  RegionKind = 0;
  connect(rbRect, &QRadioButton::clicked, this, [this] { RoiShapeClick(); });
  connect(rbCirc, &QRadioButton::clicked, this, [this] { RoiShapeClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  connect(bOpen, &QToolButton::clicked, this, [this] { OpenClick(); });
  connect(bPaste, &QToolButton::clicked, this, [this] { PasteClick(); });
  connect(bAdd, &QToolButton::clicked, this, [this] { AddClick(); });
  connect(bDelete, &QToolButton::clicked, this, [this] { DeleteClick(); });
  connect(TemplateTabControl, &QTabBar::currentChanged, this, [this](int) {
    TemplateTabControlChanging();
    TemplateTabControlChange();
  });
  if (cbSubActive)
    connect(cbSubActive, &QCheckBox::clicked, this, [this](bool on) { PaintBox->SetSubBoxActive(on); });
  for (QCheckBox* b : {cbDecimate, cbMaxCountActive, cbMinAcceptActive, cbMinDistActive, cbMinIntensActive,
                       cbMaxIntensActive, cbMinSTDActive, cbMaxSTDActive})
    if (b) connect(b, &QCheckBox::clicked, this, [this] { EnableAll(); });
  for (auto [button, edit] : {std::pair{bBrowseThresholdVID, eThreshold}, {bBrowseSubThresholdVID, eSubThreshold},
                              {bBrowseDecimateFactorVID, eDecimateFactor}, {bBrowseMaxCountVID, eMaxCount},
                              {bBrowseMinAcceptVID, eMinAccept}, {bBrowseMinDistVID, eMinDist},
                              {bBrowseMinIntensVID, eMinIntens}, {bBrowseMaxIntensVID, eMaxIntens},
                              {bBrowseMinSTDVID, eMinSTD}, {bBrowseMaxSTDVID, eMaxSTD}})
    if (button) connect(button, &QPushButton::clicked, this, [this, e = edit] { BrowseValueEdit(e); });
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); }, &kClipboardCode);
  ClipboardChanged();
  EnableAll();
}

TTemplateFinderConfig::~TTemplateFinderConfig() {
  UnsubscribeClipboardChange(this, &kClipboardCode);
  if (auto* t = dynamic_cast<TTemplateFinder*>(Tool())) t->OnPasteRoi = nullptr;
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(Tool())) t->OnPasteRoi = nullptr;
}

int TTemplateFinderConfig::TemplateIndex() const { return TemplateTabControl->currentIndex(); }

TVectorItem* TTemplateFinderConfig::LinkOf(const QString& text) const {
  return Checker() ? Checker()->FindResultItemByCaption(ToStd(text)) : nullptr;
}

QString TTemplateFinderConfig::LinkText(const TVectorItem* link, double value, int decimals) const {
  if (link) return ToQ(link->GetFullCaption());
  return decimals < 0 ? QString::number(static_cast<int>(value)) : FloatText(value, decimals);
}

void TTemplateFinderConfig::EnableAll() {
  auto on = [](QCheckBox* box, std::initializer_list<QWidget*> controls) {
    if (!box) return;
    for (QWidget* w : controls)
      if (w) w->setEnabled(box->isChecked());
  };
  on(cbDecimate, {lDecimateFactor, eDecimateFactor, bBrowseDecimateFactorVID, rbEliminate, rbSmooth});
  on(cbMaxCountActive, {eMaxCount, bBrowseMaxCountVID});
  on(cbMinAcceptActive, {eMinAccept, bBrowseMinAcceptVID});
  on(cbMinDistActive, {eMinDist, bBrowseMinDistVID, rbDistRef, rbDistPix});
  on(cbMinIntensActive, {eMinIntens, bBrowseMinIntensVID});
  on(cbMaxIntensActive, {eMaxIntens, bBrowseMaxIntensVID});
  on(cbMinSTDActive, {eMinSTD, bBrowseMinSTDVID});
  on(cbMaxSTDActive, {eMaxSTD, bBrowseMaxSTDVID});
}

template <class T>
void TTemplateFinderConfig::ShowTool(T& t) {
  t.OnPasteRoi = [this] { bPasteROIClick(); };
  FillReferenceCombo(t, 1, cbReference);
  CheckByTag({rbRect, rbCirc}, t.RoiShape == 1 ? 1 : 0);
  SetEditSingle(eCenterX, t.Center.x);
  SetEditSingle(eCenterY, t.Center.y);
  SetEditSingle(edx, t.Length);
  SetEditSingle(edy, t.Width);
  SetEditSingle(eAngle, t.Angle);
  SetEditSingle(eRadius, t.Radius);
  RoiShapeClick();
  cbDecimate->setChecked(t.Decimate);
  CheckByTag({rbEliminate, rbSmooth}, t.DecimateKind);
  eDecimateFactor->setText(LinkText(t.DecimateFactorLink, t.DecimateFactor, -1));
  auto limit = [&](QCheckBox* box, QLineEdit* edit, const TTemplateFinder::TLimit& l, int decimals) {
    box->setChecked(l.Active);
    edit->setText(LinkText(l.Link, l.Value, decimals));
  };
  if constexpr (std::is_same_v<T, TTemplateFinder>) {
    limit(cbMaxCountActive, eMaxCount, t.MaxCount, -1);
    limit(cbMinDistActive, eMinDist, t.MinDist, 3);
    CheckByTag({rbDistRef, rbDistPix}, t.MinDistPix ? 1 : 0);
  }
  limit(cbMinAcceptActive, eMinAccept, t.MinAccept, 3);
  limit(cbMinIntensActive, eMinIntens, t.MinIntens, 3);
  limit(cbMaxIntensActive, eMaxIntens, t.MaxIntens, 3);
  limit(cbMinSTDActive, eMinSTD, t.MinSTD, 3);
  limit(cbMaxSTDActive, eMaxSTD, t.MaxSTD, 3);
  EnableAll();
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());

  slots_.clear();
  auto numberText = [this](const TVectorItem* link, float v) {
    return link ? link->GetFullCaption() : ToStd(QString::number(v, 'g', 7));
  };
  for (const TTemplateRecord& rec : t.Templates) {
    TSlot s;
    s.Active = rec.Active;
    s.Name = rec.TemplateName;
    s.Threshold = numberText(rec.ThresholdLink, rec.Threshold);
    s.SubActive = rec.SubActive;
    s.SubThreshold = numberText(rec.SubThresholdLink, rec.SubThreshold);
    s.InvSubThreshold = rec.InvSubThreshold;
    s.SubBox = rec.SubBox;
    s.Bitmap = rec.Image ? ArrayToBitmap(rec.Image.Get()) : nullptr;
    s.Mask = rec.Mask ? ArrayToBitmap(rec.Mask.Get()) : nullptr;
    if (!s.Bitmap) s.Bitmap = CopyBitmap(nullptr);
    if (!s.Mask) s.Mask = CopyBitmap(nullptr);
    s.Center = rec.Center;
    slots_.push_back(std::move(s));
  }
  {
    QSignalBlocker block(TemplateTabControl);
    while (TemplateTabControl->count() > 0) TemplateTabControl->removeTab(0);
    for (size_t i = 0; i < slots_.size(); ++i) TemplateTabControl->addTab(QString::number(i + 1));
  }
  shown_ = -1;
  if (slots_.empty()) {
    AddClick();
  } else {
    QSignalBlocker block(TemplateTabControl);
    TemplateTabControl->setCurrentIndex(0);
    TemplateTabControlChange();
  }
  SelectImage(3);  // Image5x5r
}

void TTemplateFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  if (auto* t = dynamic_cast<TTemplateFinder*>(&tool)) ShowTool(*t);
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(&tool)) ShowTool(*t);
}

void TTemplateFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eCenterX, eCenterY, edx, edy, eAngle, eRadius}) GetEditSingle(e);
  auto number = [this](QLineEdit* e, bool integer) {
    if (!e || LinkOf(e->text())) return;
    if (integer)
      TextToInt(e->text());
    else
      TextToFloat(e->text());
  };
  number(eDecimateFactor, true);
  number(eMaxCount, true);
  for (QLineEdit* e : {eMinAccept, eMinDist, eMinIntens, eMaxIntens, eMinSTD, eMaxSTD}) number(e, false);
  number(eThreshold, false);
  number(eSubThreshold, false);
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    if (i == shown_) continue;  // its texts are in the controls
    for (const std::string* text : {&slots_[static_cast<size_t>(i)].Threshold, &slots_[static_cast<size_t>(i)].SubThreshold})
      if (!LinkOf(ToQ(*text))) TextToFloat(ToQ(*text));
  }
}

template <class T>
void TTemplateFinderConfig::WriteTool(T& t) {
  ApplyReferenceCombo(t, cbReference);
  t.RoiShape = static_cast<uint8_t>(std::max(0, CheckedTag({rbRect, rbCirc})));
  t.Radius = GetEditSingle(eRadius);
  t.Center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  t.Angle = GetEditSingle(eAngle);
  t.Length = GetEditSingle(edx);
  t.Width = GetEditSingle(edy);
  t.Decimate = cbDecimate->isChecked();
  t.DecimateFactorLink = LinkOf(eDecimateFactor->text());
  if (!t.DecimateFactorLink) t.DecimateFactor = TextToInt(eDecimateFactor->text());
  t.DecimateKind = static_cast<uint8_t>(std::max(0, CheckedTag({rbEliminate, rbSmooth})));
  auto limit = [&](QCheckBox* box, QLineEdit* edit, TTemplateFinder::TLimit& l, bool integer) {
    l.Active = box->isChecked();
    l.Link = LinkOf(edit->text());
    if (!l.Link) l.Value = integer ? static_cast<float>(TextToInt(edit->text())) : static_cast<float>(TextToFloat(edit->text()));
  };
  if constexpr (std::is_same_v<T, TTemplateFinder>) {
    limit(cbMaxCountActive, eMaxCount, t.MaxCount, true);
    limit(cbMinDistActive, eMinDist, t.MinDist, false);
    t.MinDistPix = CheckedTag({rbDistRef, rbDistPix}) == 1;
  }
  limit(cbMinAcceptActive, eMinAccept, t.MinAccept, false);
  limit(cbMinIntensActive, eMinIntens, t.MinIntens, false);
  limit(cbMaxIntensActive, eMaxIntens, t.MaxIntens, false);
  limit(cbMinSTDActive, eMinSTD, t.MinSTD, false);
  limit(cbMaxSTDActive, eMaxSTD, t.MaxSTD, false);
  t.Visible = OverlayColorSelector->GetShowGraphics();

  // the new templates are complete before the old ones go
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  TTemplateList list;
  for (const TSlot& s : slots_) {
    TTemplateRecord rec;
    rec.Active = s.Active;
    rec.TemplateName = s.Name;
    rec.ThresholdLink = LinkOf(ToQ(s.Threshold));
    if (!rec.ThresholdLink) rec.Threshold = static_cast<float>(TextToFloat(ToQ(s.Threshold)));
    rec.SubActive = s.SubActive;
    rec.SubThresholdLink = LinkOf(ToQ(s.SubThreshold));
    if (!rec.SubThresholdLink) rec.SubThreshold = static_cast<float>(TextToFloat(ToQ(s.SubThreshold)));
    rec.InvSubThreshold = s.InvSubThreshold;
    rec.SubBox = s.SubBox;
    auto matrix = [state](const TBitmap* b) -> void* {
      if (!b || b->Empty()) return nullptr;
      std::unique_ptr<TBitmap> g = ToGrayBitmap(b);
      return g ? BitmapToArray(state, g.get()) : nullptr;
    };
    rec.Image.Reset(state, matrix(s.Bitmap.get()));
    rec.Mask.Reset(state, matrix(s.Mask.get()));
    rec.Center = s.Center;
    list.push_back(std::move(rec));
  }
  t.Templates = std::move(list);
  t.PrepareTemplates();
  t.WriteTemplates();
  t.ReadTemplates();
}

void TTemplateFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  if (!Tool()) return;
  TemplateTabControlChanging();
  ValidateControls();  // a bad text raises here, before anything is written
  if (auto* t = dynamic_cast<TTemplateFinder*>(Tool())) WriteTool(*t);
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(Tool())) WriteTool(*t);
}

void TTemplateFinderConfig::TemplateTabControlChanging() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  TSlot& s = slots_[static_cast<size_t>(shown_)];
  s.Active = cbTemplateActive->isChecked();
  if (eTemplateName) s.Name = ToStd(eTemplateName->text());
  s.Threshold = ToStd(eThreshold->text());
  if (cbSubActive) s.SubActive = cbSubActive->isChecked();
  if (eSubThreshold) s.SubThreshold = ToStd(eSubThreshold->text());
  if (cbInvSubThreshold) s.InvSubThreshold = cbInvSubThreshold->isChecked();
  s.SubBox = PaintBox->SubBox();
  s.Bitmap = CopyBitmap(&PaintBox->Shown());
  s.Mask = CopyBitmap(&PaintBox->Mask());
  s.Center = PaintBox->Center();
}

void TTemplateFinderConfig::ShowSlot(int index) {
  shown_ = index;
  if (index < 0 || index >= static_cast<int>(slots_.size())) {
    shown_ = -1;
    PaintBox->SetBitmap(nullptr);
    PaintBox->SetMask(nullptr);
    PaintBox->SetCenter({0, 0});
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(index)];
  cbTemplateActive->setChecked(s.Active);
  if (eTemplateName) eTemplateName->setText(ToQ(s.Name));
  eThreshold->setText(ToQ(s.Threshold));
  if (cbSubActive) cbSubActive->setChecked(s.SubActive);
  if (eSubThreshold) eSubThreshold->setText(ToQ(s.SubThreshold));
  if (cbInvSubThreshold) cbInvSubThreshold->setChecked(s.InvSubThreshold);
  PaintBox->SetBitmap(s.Bitmap.get());
  PaintBox->SetMask(s.Mask.get());
  PaintBox->SetCenter(s.Center);
  if (!reduced_) {
    PaintBox->SetSubBox(s.SubBox);
    PaintBox->SetSubBoxActive(s.SubActive);
  }
}

void TTemplateFinderConfig::TemplateTabControlChange() { ShowSlot(TemplateTabControl->currentIndex()); }

void TTemplateFinderConfig::AddClick() {
  TemplateTabControlChanging();
  TSlot s;
  s.Bitmap = CopyBitmap(nullptr);
  s.Mask = CopyBitmap(nullptr);
  slots_.push_back(std::move(s));
  QSignalBlocker block(TemplateTabControl);
  TemplateTabControl->addTab(QString::number(slots_.size()));
  TemplateTabControl->setCurrentIndex(static_cast<int>(slots_.size()) - 1);
  ShowSlot(static_cast<int>(slots_.size()) - 1);
}

void TTemplateFinderConfig::DeleteClick() {
  const int index = TemplateTabControl->currentIndex();
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  const int count = static_cast<int>(slots_.size());
  slots_.erase(slots_.begin() + index);
  QSignalBlocker block(TemplateTabControl);
  TemplateTabControl->removeTab(count - 1);
  for (int i = 0; i < TemplateTabControl->count(); ++i) TemplateTabControl->setTabText(i, QString::number(i + 1));
  const int next = std::min(index, count - 2);
  TemplateTabControl->setCurrentIndex(next);
  shown_ = -1;  // the deleted tab's controls are not stored
  ShowSlot(next);
}

void TTemplateFinderConfig::RoiShapeClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{lRadius, eRadius, lAngle, eAngle, ldx, edx, ldy, edy})
    w->setEnabled(true);
  if (rbCirc->isChecked()) {
    for (QWidget* w : std::initializer_list<QWidget*>{lAngle, eAngle, ldx, edx, ldy, edy}) w->setEnabled(false);
    RegionKind = 2;
  } else {
    lRadius->setEnabled(false);
    eRadius->setEnabled(false);
    RegionKind = 1;
  }
  if (!reduced_) ShowPasteRoiPreview();
}

void TTemplateFinderConfig::bPasteROIClick() {
  if (rbCirc->isChecked())
    PasteLineROI(eCenterX, eCenterY, eRadius, eAngle, true);
  else
    PasteRotatedBoxROI(eCenterX, eCenterY, edx, edy, eAngle, 0, true);
}

void TTemplateFinderConfig::bCopyROIClick() {
  if (rbCirc->isChecked())
    CopyLineROI(eCenterX, eCenterY, eRadius, eAngle);
  else
    CopyRotatedBoxROI(eCenterX, eCenterY, edx, edy, eAngle, 0);
}

void TTemplateFinderConfig::OpenClick() {
  try {
    PaintBox->LoadFromFileDialog();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
  }
  if (PaintBox->Shown().PixelFormat() != pf8bit && !PaintBox->Shown().Empty()) {
    std::unique_ptr<TBitmap> g = ToGrayBitmap(&PaintBox->Shown());
    if (g) PaintBox->SetBitmap(g.get());
  }
}

void TTemplateFinderConfig::PasteClick() { PaintBox->PasteFromClipboard(); }

void TTemplateFinderConfig::ClipboardChanged() { bPaste->setEnabled(ClipboardHasBitmap()); }

void TTemplateFinderConfig::UpdateMaskLabels() {
  const TBitmap& m = PaintBox->Mask();
  HeightLabel->setText(QString::number(m.Height()));
  WidthLabel->setText(QString::number(m.Width()));
  MaskedLabel->setText(QString("%1/%2").arg(PaintBox->MaskedCount()).arg(m.Width() * m.Height()));
}

void TTemplateFinderConfig::SelectImage(int index) {
  for (size_t i = 0; i < BrushButtons.size(); ++i)
    BrushButtons[i]->setStyleSheet(static_cast<int>(i) == index ? "background-color: blue;" : "");
  if (index >= 0 && index < static_cast<int>(brushes_.size())) PaintBox->SetBrush(brushes_[static_cast<size_t>(index)].get());
}

bool RegisterTemplateToolFrames() {
  CheckerClassList().RegisterConfigFrame(TTemplateFinder::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           return new TTemplateFinderConfig(parent);
                                         });
  CheckerClassList().RegisterConfigFrame(TDovrelTemplateFinder::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           return new TDovrelTemplateFinderConfig(parent);
                                         });
  return true;
}

namespace {
const bool registered = RegisterTemplateToolFrames();
}

}  // namespace zyl
