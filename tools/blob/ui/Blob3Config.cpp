/*
 * Extends the Blob2 frame with sorting, hole filter, decimation, border and status settings by
 * inserting widgets into the page columns its base class has built. Loading, validating and
 * storing each run the base class step first and then handle the added controls. Two click
 * handlers keep Sobel, decimation and the border option from being chosen together; loading reuses
 * one of them to bring the enabled states into line. The tool is cast to TBlob3 without a check,
 * so the frame must only be given that type.
 */
#include "tools/blob/ui/Blob3Config.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/ui/PolygonRoiPage.h"

namespace zyl {

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption) {
  return Named(new QGroupBox(caption, parent), name);
}

// Inserts before the column's closing stretch.
void Insert(QVBoxLayout* column, QWidget* w) { column->insertWidget(column->count() - 1, w); }

}  // namespace

// The base constructor has already built the pages and columns when this body runs. Nested columns
// have no widget of their own; parentWidget() climbs through the enclosing layout to the page.
TBlob3Config::TBlob3Config(QWidget* parent) : TBlob2Config(parent) {
  setObjectName("TBlob3Config");
  QWidget* setup = setupColumn_->parentWidget();
  cbWholePicture = Named(new QCheckBox("Use whole picture (override any settings below)", setup), "cbWholePicture");
  // Index 1 lies between the reference group at 0 and the polygon page's group.
  setupColumn_->insertWidget(1, cbWholePicture);

  QWidget* adv = advancedLeft_->parentWidget();
  QGroupBox* sort = Group(adv, "gbSortOrder", "Sort results by");
  auto* sg = new QGridLayout(sort);
  SortOrder = new QButtonGroup(sort);
  rbSortContourArea = Named(new QRadioButton("Contour area", sort), "rbSortContourArea");
  rbSortX = Named(new QRadioButton("Strictly by X position", sort), "rbSortX");
  rbSortY = Named(new QRadioButton("Strictly by Y position", sort), "rbSortY");
  rbSortXY = Named(new QRadioButton("Grid: X, then Y position", sort), "rbSortXY");
  rbSortYX = Named(new QRadioButton("Grid: Y, then X position", sort), "rbSortYX");
  // The tag is both the grid row and the button id, and the id is the number stored in the tool's
  // SortOrder. The third button, rbSortY, gets 2, so SortOrder 2 checks it. Changing the order of
  // this list would change what stored values mean.
  int tag = 0;
  for (QRadioButton* rb : {rbSortContourArea, rbSortX, rbSortY, rbSortXY, rbSortYX}) {
    SortOrder->addButton(rb, tag);
    sg->addWidget(rb, tag++, 0, 1, 2);
  }
  cbAscendingContourArea = Named(new QCheckBox("Ascending", sort), "cbAscendingContourArea");
  cbAscendingX = Named(new QCheckBox("Ascending X", sort), "cbAscendingX");
  cbAscendingY = Named(new QCheckBox("Ascending Y", sort), "cbAscendingY");
  eDistThreshold = Named(new QLineEdit(sort), "eDistThreshold");
  sg->addWidget(cbAscendingContourArea, 0, 2);
  sg->addWidget(cbAscendingX, 1, 2);
  sg->addWidget(cbAscendingY, 2, 2);
  sg->addWidget(new QLabel("Grid distance", sort), 5, 0);
  sg->addWidget(eDistThreshold, 5, 1, 1, 2);
  Insert(advancedLeft_, sort);

  QGroupBox* holes = Group(adv, "gbHoleFilter", "Hole filter");
  auto* hg = new QGridLayout(holes);
  cbActiveSmallHoleFilter = Named(new QCheckBox("Ignore holes smaller than", holes), "cbActiveSmallHoleFilter");
  eSmallHoleFilterArea = Named(new QLineEdit(holes), "eSmallHoleFilterArea");
  cbActiveLargeHoleFilter = Named(new QCheckBox("Ignore holes larger than", holes), "cbActiveLargeHoleFilter");
  eLargeHoleFilterArea = Named(new QLineEdit(holes), "eLargeHoleFilterArea");
  hg->addWidget(cbActiveSmallHoleFilter, 0, 0);
  hg->addWidget(eSmallHoleFilterArea, 0, 1);
  hg->addWidget(cbActiveLargeHoleFilter, 1, 0);
  hg->addWidget(eLargeHoleFilterArea, 1, 1);
  // Each Insert goes just before the closing stretch, so the groups appear in the order of the
  // calls: hole filter, status, decimation.
  Insert(advancedRight_, holes);

  QGroupBox* status = Group(adv, "gbStatus", "Status");
  cbFailIfNone = Named(new QCheckBox("Tool fails if nothing is found", status), "cbFailIfNone");
  (new QVBoxLayout(status))->addWidget(cbFailIfNone);
  Insert(advancedRight_, status);

  QGroupBox* dec = Group(adv, "gbDecimation", "Decimation (disabled if Sobel filter is active)");
  auto* dg = new QGridLayout(dec);
  cbActiveDecimation = Named(new QCheckBox("Decimate", dec), "cbActiveDecimation");
  lDecimation = Named(new QLabel("Decimation factor", dec), "lDecimation");
  eDecimation = Named(new QLineEdit(dec), "eDecimation");
  bBrowseDecimation = Named(new QPushButton("...", dec), "bBrowseDecimation");
  bBrowseDecimation->setFixedWidth(28);
  dg->addWidget(cbActiveDecimation, 0, 0, 1, 3);
  dg->addWidget(lDecimation, 1, 0);
  dg->addWidget(eDecimation, 1, 1);
  dg->addWidget(bBrowseDecimation, 1, 2);
  Insert(advancedRight_, dec);

  QWidget* c2 = constraints2Left_->parentWidget();
  cbActiveBorderBlobs = Named(
      new QCheckBox("Ignore blobs touching ROI border (do not use if ROI contains holes)", c2), "cbActiveBorderBlobs");
  // The column holds three limit groups and the stretch, so count() is 4 and the box goes to index
  // 3, below the groups.
  Insert(constraints2Left_, cbActiveBorderBlobs);

  // "Add polygon" (the button and its command) adds only from its own sheet.
  RoiPage->bAddPolygon->setText("Add polygon");
  RoiPage->AddOnlyOnAddPage = true;

  // The clicked signal comes from the user's clicks and not from setChecked, so filling the
  // controls does not run these handlers. Code that sets the boxes must call the handler itself,
  // as cbSobelClick and ToolToControls do.
  connect(cbActiveDecimation, &QCheckBox::clicked, this, [this] { cbActiveDecimationClick(); });
  connect(cbSobel, &QCheckBox::clicked, this, [this] { cbSobelClick(); });
  connect(bBrowseDecimation, &QPushButton::clicked, this, [this] {
    if (auto* t = static_cast<TBlob3*>(Tool())) {
      DynVarBrowseClick(*t->Decimation);
      // The whole frame is refilled from the tool, not just the decimation edit.
      ToolToControls(*t);
    }
  });
}

// Decimation and ignoring border blobs exclude each other: switching decimation on clears and
// disables the border box. Switching it off only enables that box again; the earlier check mark
// does not come back.
void TBlob3Config::cbActiveDecimationClick() {
  const bool on = cbActiveDecimation->isChecked();
  lDecimation->setEnabled(on);
  eDecimation->setEnabled(on);
  bBrowseDecimation->setEnabled(on);
  if (on) cbActiveBorderBlobs->setChecked(false);
  cbActiveBorderBlobs->setEnabled(!on);
}

// Turning Sobel on clears and locks decimation. The closing call is needed because setChecked does
// not raise clicked; it disables the factor controls and frees the border box.
void TBlob3Config::cbSobelClick() {
  if (cbSobel->isChecked()) cbActiveDecimation->setChecked(false);
  cbActiveDecimation->setEnabled(!cbSobel->isChecked());
  cbActiveDecimationClick();
}

void TBlob3Config::ToolToControls(TCustomCheckerTool& tool) {
  // Must come first, since it sets cbSobel, which decides below whether the decimation box is
  // enabled.
  TBlob2Config::ToolToControls(tool);
  auto& t = static_cast<TBlob3&>(tool);
  cbWholePicture->setChecked(t.WholePicture);
  if (QAbstractButton* b = SortOrder->button(t.SortOrder)) {
    b->setChecked(true);
  } else {
    // an order the frame does not offer shows no button checked
    SortOrder->setExclusive(false);
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
    // around this loop. Afterwards checkedId() is -1, and ControlsToTool leaves the tool's order
    // alone.
    for (QAbstractButton* rb : SortOrder->buttons()) rb->setChecked(false);
    SortOrder->setExclusive(true);
  }
  cbAscendingContourArea->setChecked(t.AscendingContourArea);
  cbAscendingX->setChecked(t.AscendingX);
  cbAscendingY->setChecked(t.AscendingY);
  SetEditSingle(eDistThreshold, t.DistThreshold);
  cbActiveSmallHoleFilter->setChecked(t.ActiveSmallHoleFilter);
  SetEditSingle(eSmallHoleFilterArea, t.SmallHoleFilterArea);
  cbActiveLargeHoleFilter->setChecked(t.ActiveLargeHoleFilter);
  SetEditSingle(eLargeHoleFilterArea, t.LargeHoleFilterArea);
  cbFailIfNone->setChecked(t.FailIfNone);
  DynBoolToCheckBox(cbActiveDecimation, *t.ActiveDecimation);
  DynIntToEdit(eDecimation, bBrowseDecimation, *t.Decimation);
  cbActiveBorderBlobs->setChecked(t.ActiveBorderBlobs);
  cbActiveDecimation->setEnabled(!cbSobel->isChecked());
  // Has to follow the loading of the decimation and border boxes, because it derives its states
  // from the first and may clear the second. A tool with both options set is shown with the border
  // box clear.
  cbActiveDecimationClick();
}

void TBlob3Config::ValidateControls() {
  TBlob2Config::ValidateControls();
  // The numbers are read only to check them, and even when the matching filter box is clear.
  for (QLineEdit* e : {eDistThreshold, eSmallHoleFilterArea, eLargeHoleFilterArea}) GetEditSingle(e);
  // This check needs the tool's own Decimation object, so it is skipped without a tool.
  if (auto* t = static_cast<TBlob3*>(Tool())) CheckDynIntEdit(eDecimation, *t->Decimation);
}

void TBlob3Config::ControlsToTool() {
  TBlob2Config::ControlsToTool();
  auto* t = static_cast<TBlob3*>(Tool());
  if (!t) return;
  t->WholePicture = cbWholePicture->isChecked();
  // No checked button gives -1; the tool then keeps an order this frame cannot show instead of
  // having it overwritten.
  if (SortOrder->checkedId() >= 0) t->SortOrder = static_cast<uint8_t>(SortOrder->checkedId());
  t->AscendingContourArea = cbAscendingContourArea->isChecked();
  t->AscendingX = cbAscendingX->isChecked();
  t->AscendingY = cbAscendingY->isChecked();
  t->DistThreshold = GetEditSingle(eDistThreshold);
  t->ActiveSmallHoleFilter = cbActiveSmallHoleFilter->isChecked();
  t->SmallHoleFilterArea = GetEditSingle(eSmallHoleFilterArea);
  t->ActiveLargeHoleFilter = cbActiveLargeHoleFilter->isChecked();
  t->LargeHoleFilterArea = GetEditSingle(eLargeHoleFilterArea);
  t->FailIfNone = cbFailIfNone->isChecked();
  CheckBoxToDynBool(cbActiveDecimation, *t->ActiveDecimation);
  EditToDynInt(eDecimation, bBrowseDecimation, *t->Decimation);
  t->ActiveBorderBlobs = cbActiveBorderBlobs->isChecked();
}

}  // namespace zyl
