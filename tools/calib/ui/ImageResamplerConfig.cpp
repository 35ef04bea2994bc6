/*
 * Builds the setup and visualization pages of a resampling tool and moves values between their
 * controls and the tool. ToolToControls fills the controls and then applies WholeImageRule and
 * SizeTypeRule, which enable what the current choice uses; ControlsToTool writes the values back
 * and rebuilds the grids. Both rules, and edits to the size and pitch fields, end in
 * UpdatePixelCount, which previews the output size from the current text. When the tool has an
 * OnResampled handler, the reference, destination and size source are fixed and are not written
 * back.
 */
#include "tools/calib/ui/ImageResamplerConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/XBitmap.h"
#include "tools/calib/ImageResampler.h"

namespace zyl {

namespace {

// The parent owns the edit, so callers may keep the raw pointer without deleting it.
QLineEdit* NewEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaximumWidth(90);
  return e;
}
QPushButton* Browse(QWidget* parent, const char* name) {
  auto* b = new QPushButton("...", parent);
  b->setObjectName(name);
  b->setFixedWidth(28);
  return b;
}
const char* const kResampled = "<resampled>";

// A number, or the value of the result the text names.
bool EditValue(TCustomCheckerTool& tool, const QLineEdit* e, double& v) {
  // Result names are looked up before the text is parsed, so a result captioned "12" wins over the
  // number 12. Surrounding blanks are trimmed first and do not affect the match.
  const std::string text = e->text().trimmed().toStdString();
  if (TVectorItem* item = tool.Checker().FindResultItemByCaption(text)) {
    v = tool.Checker().GetItemValue(item);
    return true;
  }
  if (TVectorItem* item = tool.Checker().FindResultItem(text)) {
    v = tool.Checker().GetItemValue(item);
    return true;
  }
  try {
    // Accepts either decimal separator, so the typed text need not follow the system locale.
    v = StrToFloatAnySeparator(text);
    return true;
  } catch (const EConvertError&) {
    // Just conversion failures become false here; other exceptions pass to the caller, and
    // UpdatePixelCount catches them. On false, v keeps its old value.
    return false;
  }
}

}  // namespace

// Creates the widgets first and connects most signals at the end, because the handlers read many
// of the member pointers. No value is loaded here; the frame is filled by ToolToControls.
TImageResamplerConfig::TImageResamplerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TImageResamplerConfig");
  tsSetup = AddPage("tsSetup", "Setup");
  auto* cols = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  cols->addLayout(left);
  gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* gr = new QGridLayout(gbROI);
  struct TRow {
    const char* caption;
    QLineEdit** edit;
    const char* name;
    QPushButton** browse;
    const char* bname;
  };
  // Holds the addresses of the member pointers, so the loop below can create a widget and store it
  // in its member in one pass.
  const TRow rows[] = {{"Center-X", &eCX, "eCX", &bBrowseCX, "bBrowseCX"},
                       {"Center-Y", &eCY, "eCY", &bBrowseCY, "bBrowseCY"},
                       {"dX", &eDX, "eDX", &bBrowseDX, "bBrowseDX"},
                       {"dY", &eDY, "eDY", &bBrowseDY, "bBrowseDY"}};
  // Runs on past the loop: the four coordinate rows take 0 to 3, then the two clipboard buttons
  // and the check box take 4, 5 and 6.
  int r = 0;
  for (const TRow& row : rows) {
    *row.edit = NewEdit(gbROI, row.name);
    *row.browse = Browse(gbROI, row.bname);
    gr->addWidget(new QLabel(row.caption, gbROI), r, 0);
    gr->addWidget(*row.edit, r, 1);
    gr->addWidget(*row.browse, r++, 2);
  }
  bPasteROI = new QPushButton("Paste ROI from Clipboard", gbROI);
  bPasteROI->setObjectName("bPasteROI");
  bCopyROI = new QPushButton("Copy ROI to Clipboard", gbROI);
  bCopyROI->setObjectName("bCopyROI");
  cbWholeImage = new QCheckBox("Resample whole image", gbROI);
  cbWholeImage->setObjectName("cbWholeImage");
  gr->addWidget(bPasteROI, r++, 0, 1, 3);
  gr->addWidget(bCopyROI, r++, 0, 1, 3);
  gr->addWidget(cbWholeImage, r, 0, 1, 3);
  left->addWidget(gbROI);
  gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  left->addStretch(1);

  gbOutput = new QGroupBox("Output image", tsSetup);
  gbOutput->setObjectName("gbOutput");
  auto* go = new QGridLayout(gbOutput);
  lDestination = new QLabel("Output to image", gbOutput);
  lDestination->setObjectName("lDestination");
  cbDestination = new QComboBox(gbOutput);
  cbDestination->setObjectName("cbDestination");
  cbDestination->setEditable(true);
  go->addWidget(lDestination, 0, 0);
  go->addWidget(cbDestination, 0, 1, 1, 3);
  const char* sizeTypes[3] = {"Pixel size (pitch)", "Image size", "Get size from image"};
  // The index is the size type itself: 0 is pitch, 1 is image size, 2 is size from another image.
  // It is also stored as "Tag", which ControlsToTool writes to the tool, so captions and indices
  // must stay in step.
  for (int i = 0; i < 3; ++i) {
    rbSizeType[i] = new QRadioButton(sizeTypes[i], gbOutput);
    rbSizeType[i]->setObjectName(QString("rbSizeType%1").arg(i));
    rbSizeType[i]->setProperty("Tag", i);
    // A switch toggles one button off and another on, and testing "on" makes the rule run once.
    // This is connected before the later widgets exist, so no button may be checked until the
    // constructor has created them.
    connect(rbSizeType[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) SizeTypeRule();
    });
  }
  go->addWidget(rbSizeType[0], 1, 0, 1, 4);
  lPitchX = new QLabel("Pixel size (pitch) - X", gbOutput);
  lPitchY = new QLabel("- Y", gbOutput);
  ePitchX = NewEdit(gbOutput, "ePitchX");
  ePitchY = NewEdit(gbOutput, "ePitchY");
  bBrowsePitchX = Browse(gbOutput, "bBrowsePitchX");
  bBrowsePitchY = Browse(gbOutput, "bBrowsePitchY");
  go->addWidget(lPitchX, 2, 0);
  go->addWidget(ePitchX, 2, 1);
  go->addWidget(bBrowsePitchX, 2, 2);
  go->addWidget(lPitchY, 3, 0);
  go->addWidget(ePitchY, 3, 1);
  go->addWidget(bBrowsePitchY, 3, 2);
  go->addWidget(rbSizeType[1], 4, 0, 1, 4);
  lOutSizeX = new QLabel("Image size - X", gbOutput);
  lOutSizeY = new QLabel("- Y", gbOutput);
  eOutSizeX = NewEdit(gbOutput, "eOutSizeX");
  eOutSizeY = NewEdit(gbOutput, "eOutSizeY");
  bBrowseOutSizeX = Browse(gbOutput, "bBrowseOutSizeX");
  bBrowseOutSizeY = Browse(gbOutput, "bBrowseOutSizeY");
  go->addWidget(lOutSizeX, 5, 0);
  go->addWidget(eOutSizeX, 5, 1);
  go->addWidget(bBrowseOutSizeX, 5, 2);
  go->addWidget(lOutSizeY, 6, 0);
  go->addWidget(eOutSizeY, 6, 1);
  go->addWidget(bBrowseOutSizeY, 6, 2);
  go->addWidget(rbSizeType[2], 7, 0, 1, 4);
  lSizeFrom = new QLabel("Get size from image", gbOutput);
  cbSizeFrom = new QComboBox(gbOutput);
  cbSizeFrom->setObjectName("cbSizeFrom");
  cbSizeFrom->setEditable(true);
  go->addWidget(lSizeFrom, 8, 0);
  go->addWidget(cbSizeFrom, 8, 1, 1, 3);
  go->addWidget(new QLabel("Resulting image in pixels", gbOutput), 9, 0);
  lPixelCount = new QLabel("? x ?", gbOutput);
  lPixelCount->setObjectName("lPixelCount");
  go->addWidget(lPixelCount, 9, 1, 1, 3);
  // Row 10 is empty and takes the spare height, which keeps the rows above it together at the top.
  go->setRowStretch(10, 1);
  cols->addWidget(gbOutput);
  SetRoiSheet(tsSetup);

  tsVisualization = AddPage("tsVisualization", "Visualization");
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(tsVisualization))->addWidget(OverlayColorSelector);

  // The clicked signal comes from the user and not from setChecked, which is why ToolToControls
  // calls WholeImageRule itself.
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { WholeImageRule(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] {
    PasteBoxROI(eCX, eCY, eDX, eDY, true);
    UpdatePixelCount();
  });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { CopyBoxROI(eCX, eCY, eDX, eDY); });
  // The centre edits are left out because the pixel count depends on extent, pitch and size but
  // not on position. Qt emits textChanged for changes made by code too, so the handler may run
  // while the controls are still being filled.
  for (QLineEdit* e : {eDX, eDY, ePitchX, ePitchY, eOutSizeX, eOutSizeY})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdatePixelCount(); });
  for (QPushButton* b : {bBrowseCX, bBrowseCY, bBrowseDX, bBrowseDY, bBrowsePitchX, bBrowsePitchY, bBrowseOutSizeX,
                         bBrowseOutSizeY}) {
    // Resolves the partner edit once, at connection time, and the lambda captures that pointer. A
    // new browse button needs its own branch, otherwise it falls through to eOutSizeY.
    QLineEdit* edit = b == bBrowseCX ? eCX : b == bBrowseCY ? eCY : b == bBrowseDX ? eDX : b == bBrowseDY ? eDY
                      : b == bBrowsePitchX ? ePitchX : b == bBrowsePitchY ? ePitchY : b == bBrowseOutSizeX ? eOutSizeX
                                                                                              : eOutSizeY;
    connect(b, &QPushButton::clicked, this, [this, edit] {
      if (BrowseValueEdit(edit)) UpdatePixelCount();
    });
  }
}

// The tool can outlive this frame, and the handler set in ToolToControls captures "this"; clearing
// it prevents a call into a destroyed object.
TImageResamplerConfig::~TImageResamplerConfig() {
  if (TImageResampler* t = Resampler()) t->OnPasteRoi = nullptr;
}

// Gives null when there is no tool or it is of another type, so callers test the result before
// using it.
TImageResampler* TImageResamplerConfig::Resampler() const { return dynamic_cast<TImageResampler*>(Tool()); }

int TImageResamplerConfig::CheckedSizeType() const {
  for (int i = 0; i < 3; ++i)
    if (rbSizeType[i]->isChecked()) return i;
  // With no button checked, the pitch mode is assumed, so the result is a valid index into
  // rbSizeType.
  return 0;
}

// The static_cast relies on being given a TImageResampler. The two rules come last because they
// read the check box and the radio buttons set before them.
void TImageResamplerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageResampler&>(tool);
  // Going through the button reuses its whole handler, including the pixel count update.
  // QPushButton::click does nothing on a disabled button, so this has no effect while "Resample
  // whole image" has disabled the region controls.
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  FillReferenceCombo(tool, 1, cbReference);
  DynXYfToEdits(eCX, bBrowseCX, eCY, bBrowseCY, *t.Center, 3);
  DynXYfToEdits(eDX, bBrowseDX, eDY, bBrowseDY, *t.Size, 3);
  DynXYfToEdits(ePitchX, bBrowsePitchX, ePitchY, bBrowsePitchY, *t.PitchXY, 6);
  DynXYfToEdits(eOutSizeX, bBrowseOutSizeX, eOutSizeY, bBrowseOutSizeY, *t.OutSize, 3);
  cbWholeImage->setChecked(t.WholeImage->Value());
  // A set OnResampled handler means the result is delivered to that handler's owner, so the
  // controls for choosing other images are disabled.
  const bool inCalibrator = static_cast<bool>(t.OnResampled);
  cbReference->setEnabled(!inCalibrator);
  lDestination->setEnabled(!inCalibrator);
  cbDestination->setEnabled(!inCalibrator);
  rbSizeType[2]->setEnabled(!inCalibrator);
  // The combo must be emptied first, or repeated calls would pile up entries from the earlier
  // mode.
  cbDestination->clear();
  if (inCalibrator) {
    // This text is for display; ControlsToTool skips the destination in this mode, so it does not
    // end up as an image name in the tool.
    cbDestination->addItem(kResampled);
    cbDestination->setCurrentIndex(0);
  } else {
    FillImageNameCombo(tool, t.Destination->Value(), cbDestination);
    cbDestination->setCurrentText(QString::fromStdString(t.Destination->Value()));
    FillImageNameCombo(tool, t.SizeFrom->Value(), cbSizeFrom);
    cbSizeFrom->setCurrentText(QString::fromStdString(t.SizeFrom->Value()));
  }
  // The stored value indexes a three-element array, so it is forced into range: -1 selects button
  // 0 and 7 selects button 2.
  const int st = std::clamp(t.SizeType->Value(), 0, 2);
  rbSizeType[st]->setChecked(true);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Both are called directly because setChecked emits no clicked signal, and emits no toggled
  // signal when the button was already checked.
  WholeImageRule();
  SizeTypeRule();
}

// Pairs every numeric edit with the tool variable it will be written to, so a new edit needs an
// entry here as well as in ToolToControls and ControlsToTool.
void TImageResamplerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  TImageResampler* t = Resampler();
  if (!t) return;
  CheckDynFloatEdit(eCX, *t->Center->X);
  CheckDynFloatEdit(eCY, *t->Center->Y);
  CheckDynFloatEdit(eDX, *t->Size->X);
  CheckDynFloatEdit(eDY, *t->Size->Y);
  CheckDynFloatEdit(ePitchX, *t->PitchXY->X);
  CheckDynFloatEdit(ePitchY, *t->PitchXY->Y);
  CheckDynFloatEdit(eOutSizeX, *t->OutSize->X);
  CheckDynFloatEdit(eOutSizeY, *t->OutSize->Y);
}

void TImageResamplerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TImageResampler* t = Resampler();
  if (!t) return;
  // Skipped with an OnResampled handler, since the combo is disabled then and the tool's own
  // reference must stay as it is.
  if (!t->OnResampled) ApplyReferenceCombo(*t, cbReference);
  EditsToDynXYf(eCX, bBrowseCX, eCY, bBrowseCY, *t->Center);
  EditsToDynXYf(eDX, bBrowseDX, eDY, bBrowseDY, *t->Size);
  EditsToDynXYf(ePitchX, bBrowsePitchX, ePitchY, bBrowsePitchY, *t->PitchXY);
  t->WholeImage->Constant = cbWholeImage->isChecked();
  EditsToDynXYf(eOutSizeX, bBrowseOutSizeX, eOutSizeY, bBrowseOutSizeY, *t->OutSize);
  if (!t->OnResampled) {
    t->Destination->Constant = cbDestination->currentText().toStdString();
    t->SizeFrom->Constant = cbSizeFrom->currentText().toStdString();
  }
  t->SizeType->Constant = rbSizeType[CheckedSizeType()]->property("Tag").toInt();
  // Runs after region, pitch, output size and size type have been stored, so that it works from
  // the new values.
  t->RebuildGrids();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

void TImageResamplerConfig::WholeImageRule() {
  const bool whole = cbWholeImage->isChecked();
  // The search covers nested children, including the row captions that have no member pointer. The
  // check box is itself a child of the group and must be left enabled, or the user could not
  // switch the mode off again.
  for (QWidget* w : gbROI->findChildren<QWidget*>())
    if (w != cbWholeImage) w->setEnabled(!whole);
  // In whole image mode no page is registered as the region sheet, as there is no region to edit.
  SetRoiSheet(whole ? nullptr : tsSetup);
  ShowPasteRoiPreview();
  UpdatePixelCount();
}

// Enables the inputs of the chosen mode and disables those of the other two; their text is kept
// and returns to use when the mode is switched back.
void TImageResamplerConfig::SizeTypeRule() {
  const int st = CheckedSizeType();
  for (QWidget* w : std::initializer_list<QWidget*>{lPitchX, lPitchY, ePitchX, ePitchY, bBrowsePitchX, bBrowsePitchY})
    w->setEnabled(st == 0);
  for (QWidget* w :
       std::initializer_list<QWidget*>{lOutSizeX, lOutSizeY, eOutSizeX, eOutSizeY, bBrowseOutSizeX, bBrowseOutSizeY})
    w->setEnabled(st == 1);
  lSizeFrom->setEnabled(st == 2);
  cbSizeFrom->setEnabled(st == 2);
  UpdatePixelCount();
}

void TImageResamplerConfig::UpdatePixelCount() {
  // Set first, so each early return below leaves the unknown marker in place. Size type 2 has no
  // branch here and keeps it too.
  lPixelCount->setText("? x ?");
  TImageResampler* t = Resampler();
  if (!t) return;
  try {
    double px = 0, py = 0;
    const bool pitchOk = EditValue(*t, ePitchX, px) && EditValue(*t, ePitchY, py);
    const int st = CheckedSizeType();
    // The zero tests protect the divisions below, for example while a user is still typing "0.05"
    // and the text reads "0".
    if (st == 0 && pitchOk && px != 0 && py != 0) {
      double ex = 0, ey = 0;
      if (cbWholeImage->isChecked()) {
        const XYi size = t->CachedSize();
        // Without a cached image there is no extent to measure.
        if (size.x <= 0 || size.y <= 0) return;
        // The four corners are mapped to local coordinates and their bounding box is taken,
        // because a rotated or mirrored mapping can move the extremes to other corners. For a 640
        // x 480 image at 0.1 units per pixel without rotation the extent is 64 x 48.
        const XYf corners[4] = {{0, 0}, {float(size.x), 0}, {float(size.x), float(size.y)}, {0, float(size.y)}};
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (XYf c : corners) {
          XYf l = PixToLocalPoint(*t, GlobalArrState, c);
          lo[0] = std::min(lo[0], l.x), hi[0] = std::max(hi[0], l.x);
          lo[1] = std::min(lo[1], l.y), hi[1] = std::max(hi[1], l.y);
        }
        ex = hi[0] - lo[0], ey = hi[1] - lo[1];
      } else if (!EditValue(*t, eDX, ex) || !EditValue(*t, eDY, ey)) {
        return;
      }
      // Extent divided by pitch, rounded to the nearest integer: 64 x 48 at a pitch of 0.05 shows
      // "1280 x 960", and 10 / 0.3 shows 33.
      lPixelCount->setText(QString("%1 x %2").arg(std::lround(ex / px)).arg(std::lround(ey / py)));
    } else if (st == 1 && pitchOk) {
      double nx = 0, ny = 0;
      if (!EditValue(*t, eOutSizeX, nx) || !EditValue(*t, eOutSizeY, ny)) return;
      lPixelCount->setText(QString("%1 x %2").arg(std::lround(nx)).arg(std::lround(ny)));
    }
  } catch (const std::exception&) {
    // Reading a result or mapping a corner may throw; this handler runs on keystrokes, so a
    // failure shows as unknown and does not leave the slot.
    lPixelCount->setText("? x ?");
  }
}

}  // namespace zyl
