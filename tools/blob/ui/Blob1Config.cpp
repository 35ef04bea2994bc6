/*
 * Builds the settings form of TBlob1 and moves values between its widgets and the tool's
 * variables. The constructor creates the widgets and connects them; ToolToControls then loads a
 * tool into them, ValidateControls checks the numeric edits, and ControlsToTool stores the widgets
 * back. The load and store methods are mirror images, so a new setting needs a line in both, and a
 * numeric one also a check. The end of the file registers the configuration frames of this tool
 * and of the other blob and intensity tools while the program's static objects are initialised.
 */
#include "tools/blob/ui/Blob1Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/CheckerClassList.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobTool.h"
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"
#include "tools/blob/MultiIntensity.h"
#include "tools/blob/ui/Blob2Config.h"
#include "tools/blob/ui/Blob3Config.h"
#include "tools/blob/ui/Blob4Config.h"
#include "tools/blob/ui/BlobToolConfig.h"
#include "tools/blob/ui/IntensityConfig.h"
#include "tools/blob/ui/MultiBlobConfig.h"
#include "tools/blob/ui/MultiIntensityConfig.h"

namespace zyl {

using namespace frameui;

// Widgets and layouts are created with a Qt parent or placed under one, so Qt deletes them with
// the frame and there is no matching delete. The signals are connected last, when the member
// pointers they use have been set.
TBlob1Config::TBlob1Config(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TBlob1Config");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  gbReference = new QGroupBox("Reference", setup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);

  gbSearchArea = new QGroupBox("Search area", setup);
  gbSearchArea->setObjectName("gbSearchArea");
  auto* sg = new QGridLayout(gbSearchArea);
  // Holds the addresses of the member pointers, not their values, since the widgets do not exist
  // yet; the loop below creates them and stores them through these addresses.
  struct TRow {
    const char* label;
    QLineEdit** edit;
    const char* editName;
    QPushButton** button;
    const char* buttonName;
  };
  const TRow rows[] = {{"Center-X", &eCX, "eCX", &bBrowseCX, "bBrowseCX"},
                       {"Center-Y", &eCY, "eCY", &bBrowseCY, "bBrowseCY"},
                       {"dX", &eDX, "eDX", &bBrowseDX, "bBrowseDX"},
                       {"dY", &eDY, "eDY", &bBrowseDY, "bBrowseDY"}};
  int r = 0;
  for (const TRow& row : rows) {
    *row.edit = Edit(gbSearchArea, row.editName);
    *row.button = Browse(gbSearchArea, row.buttonName);
    sg->addWidget(new QLabel(row.label, gbSearchArea), r, 0);
    sg->addWidget(*row.edit, r, 1);
    sg->addWidget(*row.button, r, 2);
    ++r;
  }
  bPasteROI = new QPushButton("Paste ROI from Clipboard", gbSearchArea);
  bPasteROI->setObjectName("bPasteROI");
  bCopyROI = new QPushButton("Copy ROI to Clipboard", gbSearchArea);
  bCopyROI->setObjectName("bCopyROI");
  // After the four rows r is 4, so the two buttons take rows 4 and 5, each across the three
  // columns of label, edit and browse button.
  sg->addWidget(bPasteROI, r, 0, 1, 3);
  sg->addWidget(bCopyROI, r + 1, 0, 1, 3);
  left->addWidget(gbSearchArea);

  gbResultValidation = new QGroupBox("Result validation", setup);
  gbResultValidation->setObjectName("gbResultValidation");
  auto* vg = new QGridLayout(gbResultValidation);
  cbActiveMinRange = new QCheckBox("Smallest area", gbResultValidation);
  cbActiveMinRange->setObjectName("cbActiveMinRange");
  cbActiveMaxRange = new QCheckBox("Largest area", gbResultValidation);
  cbActiveMaxRange->setObjectName("cbActiveMaxRange");
  // Qt's default Tab order follows creation order, so here the focus passes from the two check
  // boxes to both edits and then to both browse buttons, whatever their grid cells.
  eMinRange = Edit(gbResultValidation, "eMinRange");
  eMaxRange = Edit(gbResultValidation, "eMaxRange");
  bBrowseMinRange = Browse(gbResultValidation, "bBrowseMinRange");
  bBrowseMaxRange = Browse(gbResultValidation, "bBrowseMaxRange");
  vg->addWidget(cbActiveMinRange, 0, 0);
  vg->addWidget(eMinRange, 0, 1);
  vg->addWidget(bBrowseMinRange, 0, 2);
  vg->addWidget(cbActiveMaxRange, 1, 0);
  vg->addWidget(eMaxRange, 1, 1);
  vg->addWidget(bBrowseMaxRange, 1, 2);
  left->addWidget(gbResultValidation);
  // The stretch takes up the spare height, which keeps the group boxes of this column together at
  // the top.
  left->addStretch();

  gbAreaSearch = new QGroupBox("Area search", setup);
  gbAreaSearch->setObjectName("gbAreaSearch");
  auto* ag = new QGridLayout(gbAreaSearch);
  eMinThreshold = Edit(gbAreaSearch, "eMinThreshold");
  eMaxThreshold = Edit(gbAreaSearch, "eMaxThreshold");
  eSmoothFactor = Edit(gbAreaSearch, "eSmoothFactor");
  bBrowseMinThreshold = Browse(gbAreaSearch, "bBrowseMinThreshold");
  bBrowseMaxThreshold = Browse(gbAreaSearch, "bBrowseMaxThreshold");
  bBrowseSmoothFactor = Browse(gbAreaSearch, "bBrowseSmoothFactor");
  ag->addWidget(new QLabel("Minimum threshold", gbAreaSearch), 0, 0);
  ag->addWidget(eMinThreshold, 0, 1);
  ag->addWidget(bBrowseMinThreshold, 0, 2);
  ag->addWidget(new QLabel("Maximum threshold", gbAreaSearch), 1, 0);
  ag->addWidget(eMaxThreshold, 1, 1);
  ag->addWidget(bBrowseMaxThreshold, 1, 2);
  ag->addWidget(new QLabel("Smooth factor", gbAreaSearch), 2, 0);
  ag->addWidget(eSmoothFactor, 2, 1);
  ag->addWidget(bBrowseSmoothFactor, 2, 2);
  cbMaxInclusive = new QCheckBox("Max is inclusive", gbAreaSearch);
  cbMaxInclusive->setObjectName("cbMaxInclusive");
  // Spans the three columns, as this setting has neither an edit nor a browse button beside it.
  ag->addWidget(cbMaxInclusive, 3, 0, 1, 3);
  right->addWidget(gbAreaSearch);

  gbMorphology = new QGroupBox("Morphology", setup);
  gbMorphology->setObjectName("gbMorphology");
  auto* mg = new QGridLayout(gbMorphology);
  eMorph = Edit(gbMorphology, "eMorph");
  bBrowseMorph = Browse(gbMorphology, "bBrowseMorph");
  mg->addWidget(eMorph, 0, 0);
  mg->addWidget(bBrowseMorph, 0, 1);
  mg->addWidget(new QLabel("[e=erode, d=dilate)", gbMorphology), 1, 0, 1, 2);
  right->addWidget(gbMorphology);

  gbSobel = new QGroupBox("Emphasizing gradients", setup);
  gbSobel->setObjectName("gbSobel");
  cbSobel = new QCheckBox("Sobel filter", gbSobel);
  cbSobel->setObjectName("cbSobel");
  (new QVBoxLayout(gbSobel))->addWidget(cbSobel);
  right->addWidget(gbSobel);

  gbStatus = new QGroupBox("Status", setup);
  gbStatus->setObjectName("gbStatus");
  cbFailIfNone = new QCheckBox("Tool fails if nothing is found", gbStatus);
  cbFailIfNone->setObjectName("cbFailIfNone");
  (new QVBoxLayout(gbStatus))->addWidget(cbFailIfNone);
  right->addWidget(gbStatus);
  right->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  SetRoiSheet(setup);
  RegionKind = 0;
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  // The clicked signal comes from the user and not from setChecked, so loading a tool does not
  // trigger this handler; ToolToControls therefore calls RangeBoxesClick itself.
  connect(cbActiveMinRange, &QCheckBox::clicked, this, [this] { RangeBoxesClick(); });
  connect(cbActiveMaxRange, &QCheckBox::clicked, this, [this] { RangeBoxesClick(); });
  // Pairs a button with a function that picks the variable out of a tool. A stored variable
  // pointer would not do, because no tool is at hand during construction and the pick has to be
  // made from the tool shown at the time of the click.
  struct TBrowse {
    QPushButton* button;
    TDynVar* (*var)(TBlob1&);
  };
  // These lambdas capture nothing, which is what lets them convert to the plain function pointer
  // in TBrowse.
  const TBrowse browsers[] = {
      {bBrowseCX, [](TBlob1& b) -> TDynVar* { return b.Center->X; }},
      {bBrowseCY, [](TBlob1& b) -> TDynVar* { return b.Center->Y; }},
      {bBrowseDX, [](TBlob1& b) -> TDynVar* { return b.Size->X; }},
      {bBrowseDY, [](TBlob1& b) -> TDynVar* { return b.Size->Y; }},
      {bBrowseMinRange, [](TBlob1& b) -> TDynVar* { return b.RangeMin; }},
      {bBrowseMaxRange, [](TBlob1& b) -> TDynVar* { return b.RangeMax; }},
      {bBrowseMinThreshold, [](TBlob1& b) -> TDynVar* { return b.ThresholdMin; }},
      {bBrowseMaxThreshold, [](TBlob1& b) -> TDynVar* { return b.ThresholdMax; }},
      {bBrowseSmoothFactor, [](TBlob1& b) -> TDynVar* { return b.SmoothFactor; }},
      {bBrowseMorph, [](TBlob1& b) -> TDynVar* { return b.Morph; }},
  };
  // br is captured by value because the browsers array is gone when the constructor returns; a
  // captured reference would then dangle. Passing this as the context object ends the connection
  // when the frame is destroyed.
  for (const TBrowse& br : browsers)
    connect(br.button, &QPushButton::clicked, this, [this, br] {
      // With no tool in the frame the click does nothing. The cast is unchecked and relies on this
      // frame being used for TBlob1 tools.
      if (auto* tool = static_cast<TBlob1*>(Tool())) {
        DynVarBrowseClick(*br.var(*tool));
        // Loads the form again, so that the edits and buttons show the variable as it stands after
        // browsing.
        ToolToControls(*tool);
      }
    });
}

// A limit that is not ticked has its edit and browse button disabled, but the number stays in the
// edit. ControlsToTool passes it on regardless of the tick, so switching a limit off does not by
// itself discard its value.
void TBlob1Config::RangeBoxesClick() {
  eMinRange->setEnabled(cbActiveMinRange->isChecked());
  bBrowseMinRange->setEnabled(cbActiveMinRange->isChecked());
  eMaxRange->setEnabled(cbActiveMaxRange->isChecked());
  bBrowseMaxRange->setEnabled(cbActiveMaxRange->isChecked());
}

// Gets the four edits and not the tool's Center and Size; those are written from the edits in
// ControlsToTool.
void TBlob1Config::bPasteROIClick() { PasteBoxROI(eCX, eCY, eDX, eDY, true); }

// Also works from the edits, so it is the box on the form that is copied, not the one held by the
// tool.
void TBlob1Config::bCopyROIClick() { CopyBoxROI(eCX, eCY, eDX, eDY); }

// The tool must be a TBlob1, since the cast below is unchecked. The base class loads its own part
// first.
void TBlob1Config::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TBlob1&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  DynXYfToEdits(eCX, bBrowseCX, eCY, bBrowseCY, *t.Center, 3);
  DynXYfToEdits(eDX, bBrowseDX, eDY, bBrowseDY, *t.Size, 3);
  DynBoolToCheckBox(cbActiveMinRange, *t.ActiveMin);
  DynBoolToCheckBox(cbActiveMaxRange, *t.ActiveMax);
  DynFloatToEdit(eMinRange, bBrowseMinRange, *t.RangeMin, 3);
  DynFloatToEdit(eMaxRange, bBrowseMaxRange, *t.RangeMax, 3);
  DynFloatToEdit(eMinThreshold, bBrowseMinThreshold, *t.ThresholdMin, 3);
  DynFloatToEdit(eMaxThreshold, bBrowseMaxThreshold, *t.ThresholdMax, 3);
  DynIntToEdit(eSmoothFactor, bBrowseSmoothFactor, *t.SmoothFactor);
  DynBoolToCheckBox(cbMaxInclusive, *t.MaxInclusive);
  DynStringToEdit(eMorph, bBrowseMorph, *t.Morph);
  DynBoolToCheckBox(cbSobel, *t.ActiveSobel);
  DynBoolToCheckBox(cbFailIfNone, *t.FailIfNone);
  // The selector receives the address of the tool's own item list, so that list has to exist for
  // as long as the selector uses it. ControlsToTool reads back just the show-graphics state from
  // the selector.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Comes after the edits are loaded, so that the state of the two limit boxes has the last word
  // on which range widgets are enabled.
  RangeBoxesClick();
  // For a tool with a template name the reference and the search area are marked; the remaining
  // groups get no mark. An empty name means no template and no marks.
  if (!t.TemplateName().empty()) {
    MarkTemplated(gbReference);
    MarkTemplated(gbSearchArea);
  }
}

// Checks the nine numeric edits one by one against the variable each belongs to. The check boxes
// need no check, and the morphology text is not examined here.
void TBlob1Config::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TBlob1*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCX, *t->Center->X);
  CheckDynFloatEdit(eCY, *t->Center->Y);
  CheckDynFloatEdit(eDX, *t->Size->X);
  CheckDynFloatEdit(eDY, *t->Size->Y);
  CheckDynFloatEdit(eMinRange, *t->RangeMin);
  CheckDynFloatEdit(eMaxRange, *t->RangeMax);
  CheckDynFloatEdit(eMinThreshold, *t->ThresholdMin);
  CheckDynFloatEdit(eMaxThreshold, *t->ThresholdMax);
  // The smooth factor is an integer variable, so it has an integer check here and integer calls
  // for loading and storing.
  CheckDynIntEdit(eSmoothFactor, *t->SmoothFactor);
}

// Stores the form in the tool, the base class part first, and does nothing more when the frame
// holds no tool.
void TBlob1Config::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TBlob1*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // Each edit is passed together with its browse button, in the same pairs as in ToolToControls; a
  // swapped pair would store a value in the wrong coordinate.
  EditsToDynXYf(eCX, bBrowseCX, eCY, bBrowseCY, *t->Center);
  EditsToDynXYf(eDX, bBrowseDX, eDY, bBrowseDY, *t->Size);
  CheckBoxToDynBool(cbActiveMinRange, *t->ActiveMin);
  CheckBoxToDynBool(cbActiveMaxRange, *t->ActiveMax);
  EditToDynFloat(eMinRange, bBrowseMinRange, *t->RangeMin);
  EditToDynFloat(eMaxRange, bBrowseMaxRange, *t->RangeMax);
  EditToDynFloat(eMinThreshold, bBrowseMinThreshold, *t->ThresholdMin);
  EditToDynFloat(eMaxThreshold, bBrowseMaxThreshold, *t->ThresholdMax);
  EditToDynInt(eSmoothFactor, bBrowseSmoothFactor, *t->SmoothFactor);
  CheckBoxToDynBool(cbMaxInclusive, *t->MaxInclusive);
  EditToDynString(eMorph, bBrowseMorph, *t->Morph);
  CheckBoxToDynBool(cbSobel, *t->ActiveSobel);
  CheckBoxToDynBool(cbFailIfNone, *t->FailIfNone);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

// Ties the ConfigFrameClass of a tool class to a function that creates its frame. These functions
// ignore the tool they are given: a frame gets its values later, when a tool is loaded into it.
// Each call makes a new frame, owned by the parent widget if there is one.
bool RegisterBlobToolFrames() {
  CheckerClassList().RegisterConfigFrame(TBlob1::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TBlob1Config(parent);
  });
  CheckerClassList().RegisterConfigFrame(TBlobTool::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TBlobToolConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TIntensity::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TIntensityConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TIntensityTool::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TIntensityToolConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TBlob2::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TBlob2Config(parent);
  });
  CheckerClassList().RegisterConfigFrame(TBlob3::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TBlob3Config(parent);
  });
  CheckerClassList().RegisterConfigFrame(TMultiBlob::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TMultiBlobConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TMultiIntensity::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TMultiIntensityConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TBlob4::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TBlob4Config(parent);
  });
  // The constant result exists so that the call can initialise a variable.
  return true;
}

namespace {
// Initialising this constant runs the registration during static initialisation, before a
// QApplication can be expected to exist. That works because just the functions are stored now and
// widgets are created when they are called. If this code goes into a static library, the linker
// has to be made to keep this object, or the frames are never registered.
const bool registered = RegisterBlobToolFrames();
}

}  // namespace zyl
