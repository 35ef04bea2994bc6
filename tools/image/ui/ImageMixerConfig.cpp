/*
 * Builds the settings page for a tool that mixes two images into two outputs, and moves values
 * between the widgets and that tool. Loading fills the widgets from the tool and then calls the
 * click handlers directly, so that the enabled states match the loaded check boxes. Validation
 * looks at the texts without storing them, and applying writes them back and ends with
 * RebuildGrids. Image 2 is held in one text edit that stands for either a tool name or a 1-based
 * number, so the browse, load, validate and apply steps must agree on how that text is read.
 */
#include "tools/image/ui/ImageMixerConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "tools/image/ImageMixer.h"

namespace zyl {

using namespace frameui;

namespace {

// Captions for entry 0 of cbReference2, which stands for "no reference tool". ControlsToTool
// recognises that entry by its index and not by its text, so the wording can change freely but the
// position cannot.
constexpr const char* kIncoming = "<Incoming>";
constexpr const char* kNone = "<None>";
constexpr const char* kPixels = "<Pixels>";

}  // namespace

TImageMixerConfig::TImageMixerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* page = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  page->addLayout(left, 1);
  page->addLayout(right, 1);

  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roiLay = new QVBoxLayout(gbROI);
  cbWholeImage = new QCheckBox("Whole image", gbROI);
  cbWholeImage->setObjectName("cbWholeImage");
  roiLay->addWidget(cbWholeImage);
  // The region's edits and buttons sit in their own container, so a single setEnabled on it greys
  // them all. cbWholeImage stays outside, otherwise ticking it would disable the box needed to
  // untick it.
  plROI = new QWidget(gbROI);
  plROI->setObjectName("plROI");
  auto* roi = new QFormLayout(plROI);
  roi->setContentsMargins(0, 0, 0, 0);
  eCenterX = Edit(plROI, "eCenterX");
  eCenterY = Edit(plROI, "eCenterY");
  eSizeX = Edit(plROI, "eSizeX");
  eSizeY = Edit(plROI, "eSizeY");
  eAngle = Edit(plROI, "eAngle");
  bBrowseCenterX = Browse(plROI, "bBrowseCenterX");
  bBrowseCenterY = Browse(plROI, "bBrowseCenterY");
  bBrowseSizeX = Browse(plROI, "bBrowseSizeX");
  bBrowseSizeY = Browse(plROI, "bBrowseSizeY");
  bBrowseAngle = Browse(plROI, "bBrowseAngle");
  roi->addRow("Center-X", Row(plROI, eCenterX, bBrowseCenterX));
  roi->addRow("Center-Y", Row(plROI, eCenterY, bBrowseCenterY));
  roi->addRow("Size-X", Row(plROI, eSizeX, bBrowseSizeX));
  roi->addRow("Size-Y", Row(plROI, eSizeY, bBrowseSizeY));
  roi->addRow("Angle", Row(plROI, eAngle, bBrowseAngle));
  auto* buttons = new QHBoxLayout;
  bCopyROI = new QPushButton("Copy", plROI);
  bCopyROI->setObjectName("bCopyROI");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  bPasteROI = new QPushButton("Paste", plROI);
  bPasteROI->setObjectName("bPasteROI");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  buttons->addWidget(bCopyROI);
  buttons->addWidget(bPasteROI);
  buttons->addStretch();
  roi->addRow(buttons);
  roiLay->addWidget(plROI);
  left->addWidget(gbROI);

  auto* gbInput1 = new QGroupBox("Input image 1", tsSetup);
  gbInput1->setObjectName("gbInput1");
  auto* in1 = new QFormLayout(gbInput1);
  cbReference = new QComboBox(gbInput1);
  cbReference->setObjectName("cbReference");
  in1->addRow("Reference", cbReference);
  in1->addRow(new QLabel("(This is image index from the General page)", gbInput1));
  left->addWidget(gbInput1);
  auto* gbInput2 = new QGroupBox("Input image 2", tsSetup);
  gbInput2->setObjectName("gbInput2");
  auto* in2 = new QFormLayout(gbInput2);
  eImageIndex2 = Edit(gbInput2, "eImageIndex2");
  bBrowseImageIndex2 = Browse(gbInput2, "bBrowseImageIndex2");
  in2->addRow("Image index", Row(gbInput2, eImageIndex2, bBrowseImageIndex2));
  cbReference2 = new QComboBox(gbInput2);
  cbReference2->setObjectName("cbReference2");
  in2->addRow("Reference", cbReference2);
  left->addWidget(gbInput2);
  auto* gbResampling = new QGroupBox("Resampling", tsSetup);
  gbResampling->setObjectName("gbResampling");
  auto* res = new QFormLayout(gbResampling);
  ePitch = Edit(gbResampling, "ePitch");
  bBrowsePitch = Browse(gbResampling, "bBrowsePitch");
  res->addRow("Pixel size (pitch)", Row(gbResampling, ePitch, bBrowsePitch));
  left->addWidget(gbResampling);
  left->addStretch();

  // Suffixes for the object names, in screen order. The ratio is term 4 but stands in row 3, so
  // array index 2 means term 4 and index 3 means term 3. For the first output, t = 2 gives
  // "cbActive14" and "eFactor14". The captions below and the Term, Factor and Browse arrays use
  // the same index, so reordering one means reordering the others, and the tool's own term arrays
  // too.
  const char* terms[4] = {"1", "2", "4", "3"};
  const char* captions[4] = {"+ Input image 1 ", "+ Input image 2", "/  Input image 2", "+ Constant"};
  for (int k = 0; k < 2; ++k) {
    TOutputControls& o = Outputs[static_cast<size_t>(k)];
    const QString n = QString::number(k + 1);
    auto* g = new QGroupBox("Output image " + n, tsSetup);
    g->setObjectName("gbOutput" + n);
    auto* grid = new QGridLayout(g);
    o.Active = new QCheckBox("Output to image", g);
    o.Active->setObjectName("cbActive" + n);
    o.Destination = new QComboBox(g);
    o.Destination->setObjectName("cbDestination" + n);
    grid->addWidget(o.Active, 0, 0);
    grid->addWidget(o.Destination, 0, 1, 1, 2);
    for (int t = 0; t < 4; ++t) {
      o.Term[static_cast<size_t>(t)] = new QCheckBox(captions[t], g);
      o.Term[static_cast<size_t>(t)]->setObjectName("cbActive" + n + terms[t]);
      o.Factor[static_cast<size_t>(t)] = Edit(g, "eFactor" + n + terms[t]);
      o.Browse[static_cast<size_t>(t)] = Browse(g, "bBrowseFactor" + n + terms[t]);
      grid->addWidget(o.Term[static_cast<size_t>(t)], t + 1, 0);
      grid->addWidget(o.Factor[static_cast<size_t>(t)], t + 1, 1);
      grid->addWidget(o.Browse[static_cast<size_t>(t)], t + 1, 2);
      // clicked is emitted for user actions but not for setChecked, so filling the boxes from code
      // does not run this handler. ToolToControls therefore calls OutputClick itself.
      connect(o.Term[static_cast<size_t>(t)], &QCheckBox::clicked, this, [this] { OutputClick(); });
    }
    connect(o.Active, &QCheckBox::clicked, this, [this] { OutputClick(); });
    right->addWidget(g);
  }
  right->addStretch();

  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  // Starts as if "Whole image" were off; cbWholeImageClick later sets or clears the sheet to match
  // the box.
  SetRoiSheet(tsSetup);
  RegionKind = 1;
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { cbWholeImageClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  connect(bBrowseImageIndex2, &QPushButton::clicked, this, [this] { bBrowseImageIndex2Click(); });
}

// With the whole image chosen there is no region to edit, so the container is disabled and the ROI
// sheet becomes null. The preview call comes last, after the new sheet is set. Also called from
// ToolToControls to bring the page in line with the loaded value.
void TImageMixerConfig::cbWholeImageClick() {
  plROI->setEnabled(!cbWholeImage->isChecked());
  SetRoiSheet(cbWholeImage->isChecked() ? nullptr : tsSetup);
  ShowPasteRoiPreview();
}

// A factor can be edited only if its output is active and its term is ticked; a term box needs
// just the active output. Switching an output off greys its terms but keeps their ticks, so
// switching it on again brings back the former choice. Example: active, with terms 1 and 3 ticked,
// enables the factors at index 0 and 3 and leaves those at 1 and 2 grey.
void TImageMixerConfig::OutputClick() {
  for (TOutputControls& o : Outputs) {
    const bool on = o.Active->isChecked();
    for (size_t t = 0; t < 4; ++t) {
      o.Term[t]->setEnabled(on);
      const bool factor = on && o.Term[t]->isChecked();
      o.Factor[t]->setEnabled(factor);
      o.Browse[t]->setEnabled(factor);
    }
  }
}

void TImageMixerConfig::bPasteROIClick() { PasteRotatedBoxROI(eCenterX, eCenterY, eSizeX, eSizeY, eAngle, 0, true); }

void TImageMixerConfig::bCopyROIClick() { CopyRotatedBoxROI(eCenterX, eCenterY, eSizeX, eSizeY, eAngle, 0); }

// Puts the name of the chosen item's owner into the edit and assigns nothing to ImageRef2 here.
// The choice reaches the tool when ControlsToTool looks that name up again. A cancelled selection,
// a null item or an item without an owner leaves the text as it was.
void TImageMixerConfig::bBrowseImageIndex2Click() {
  auto* t = static_cast<TImageMixer*>(Tool());
  if (!t) return;
  TVectorItem* item = t->ImageRef2;
  if (SelectImageReference(this, t->Checker(), *t, item) && item)
    if (TCustomCheckerTool* owner = TCustomCheckerTool::ToolOfItem(item))
      eImageIndex2->setText(QString::fromStdString(owner->GetName()));
}

void TImageMixerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageMixer&>(tool);
  FillToolReferenceCombo(tool, cbReference);
  DynBoolToCheckBox(cbWholeImage, *t.WholeImage);
  DynXYfToEdits(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t.Center, 3);
  DynXYfToEdits(eSizeX, bBrowseSizeX, eSizeY, bBrowseSizeY, *t.Size, 3);
  DynFloatToEdit(eAngle, bBrowseAngle, *t.Angle, 3);
  DynFloatToEdit(ePitch, bBrowsePitch, *t.Pitch, 3);
  // The names are gathered once and serve both outputs.
  TTextList names;
  ListImageNames(tool, names);
  for (size_t k = 0; k < 2; ++k) {
    TOutputControls& c = Outputs[k];
    TImageMixer::TOutput& o = t.Outputs[k];
    DynBoolToCheckBox(c.Active, *o.Active);
    c.Destination->clear();
    for (const std::string& n : names) c.Destination->addItem(QString::fromStdString(n));
    // findText returns -1 for a destination that is not in the list, which leaves the combo box
    // without a selection.
    c.Destination->setCurrentIndex(c.Destination->findText(QString::fromStdString(o.Destination->Value())));
    for (size_t i = 0; i < 4; ++i) {
      DynBoolToCheckBox(c.Term[i], *o.Term[i]);
      DynFloatToEdit(c.Factor[i], c.Browse[i], *o.Factor[i], 3);
    }
  }
  // A reference to another tool's result takes precedence over the stored number. Without one, the
  // zero-based index is shown 1-based: a stored 0 appears as "1", and ControlsToTool subtracts the
  // 1 again.
  TCustomCheckerTool* refOwner = t.ImageRef2 ? TCustomCheckerTool::ToolOfItem(t.ImageRef2) : nullptr;
  eImageIndex2->setText(refOwner ? QString::fromStdString(refOwner->GetName())
                                 : QString::number(t.ImageIndex2->Value() + 1));
  cbReference2->clear();
  // Entry 0 is the placeholder, added before the tools so that their indices begin at 1. A tool in
  // the tool box gets the incoming caption regardless of Kind3D; otherwise Kind3D picks between
  // the other two.
  cbReference2->addItem(t.IsInToolBox() ? kIncoming : t.NeededReferenceKinds.Kind3D ? kNone : kPixels);
  TTextList refs;
  ListReferenceTools(t.Checker(), refs, 1, &t);
  for (const std::string& n : refs) cbReference2->addItem(QString::fromStdString(n));
  // Both a missing reference (0) and a name that is not listed (-1) end on the placeholder.
  const int sel = t.Reference2 ? cbReference2->findText(QString::fromStdString(t.Reference2->GetName())) : 0;
  cbReference2->setCurrentIndex(sel > 0 ? sel : 0);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The boxes were filled from code, which emits no clicked signal, so the enabled states are
  // brought up to date here. Both calls have to follow the filling of the check boxes they read.
  OutputClick();
  cbWholeImageClick();
  // The handler is stored in the tool and may outlive this frame. QPointer turns null when the
  // widget is destroyed, so a late call does nothing instead of using a dangling pointer.
  // Capturing a plain this would lose that protection.
  QPointer<TImageMixerConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

void TImageMixerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TImageMixer*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCenterX, *t->Center->X);
  CheckDynFloatEdit(eCenterY, *t->Center->Y);
  CheckDynFloatEdit(eSizeX, *t->Size->X);
  CheckDynFloatEdit(eSizeY, *t->Size->Y);
  CheckDynFloatEdit(eAngle, *t->Angle);
  CheckDynFloatEdit(ePitch, *t->Pitch);
  for (size_t k = 0; k < 2; ++k)
    for (size_t i = 0; i < 4; ++i) CheckDynFloatEdit(Outputs[k].Factor[i], *t->Outputs[k].Factor[i]);
  const std::string index = eImageIndex2->text().trimmed().toStdString();
  // Text that names a tool is accepted as it is; other text has to pass as a number. The converted
  // value is discarded, since the call is made here just for the check.
  if (!t->Checker().FindTool(index)) TextToInt(eImageIndex2->text());
}

// Mirror of ToolToControls: each widget goes back to the member it was loaded from. The base class
// runs first, even when there is no tool to write to.
void TImageMixerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageMixer*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  CheckBoxToDynBool(cbWholeImage, *t->WholeImage);
  EditsToDynXYf(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t->Center);
  EditsToDynXYf(eSizeX, bBrowseSizeX, eSizeY, bBrowseSizeY, *t->Size);
  EditToDynFloat(eAngle, bBrowseAngle, *t->Angle);
  EditToDynFloat(ePitch, bBrowsePitch, *t->Pitch);
  for (size_t k = 0; k < 2; ++k) {
    TOutputControls& c = Outputs[k];
    TImageMixer::TOutput& o = t->Outputs[k];
    CheckBoxToDynBool(c.Active, *o.Active);
    // Loading shows Value(), while applying replaces Constant with the chosen name.
    o.Destination->Constant = c.Destination->currentText().toStdString();
    for (size_t i = 0; i < 4; ++i) {
      CheckBoxToDynBool(c.Term[i], *o.Term[i]);
      EditToDynFloat(c.Factor[i], c.Browse[i], *o.Factor[i]);
    }
  }
  // image 2: an earlier tool with a result "Value", else a 1-based number
  const std::string index = eImageIndex2->text().trimmed().toStdString();
  // The tool lookup comes before the number, so a tool named "3" would win over image number 3.
  // With no such tool, "3" is stored as ImageIndex2 = 2. The source must also stand before this
  // tool and have a "Value" result.
  TCustomCheckerTool* source = t->Checker().FindTool(index);
  TVectorItem* value = source && source->IsToolBefore(t) ? source->Results().FindItem("Value") : nullptr;
  if (value) {
    t->ImageRef2 = value;
  } else {
    // The reference has to be cleared for the number to count, because ToolToControls shows a set
    // reference first. In the other branch ImageIndex2 keeps its former constant.
    t->ImageRef2 = nullptr;
    t->ImageIndex2->Constant = TextToInt(eImageIndex2->text()) - 1;
  }
  // Index 0 is the placeholder and -1 means no selection; both store a null reference.
  t->Reference2 = cbReference2->currentIndex() > 0 ? t->Checker().FindTool(cbReference2->currentText().toStdString())
                                                   : nullptr;
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // Called last, once the members above hold their new values.
  t->RebuildGrids();
}

}  // namespace zyl
