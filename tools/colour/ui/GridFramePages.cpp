/*
 * Implements the controls shared by the grid analysers' frames: region and grid switching, blob
 * and hole filters, result order and the cell size for a pick. The filter and sort structs follow
 * one cycle: build the group, load it with ToControls, check it with Validate, then store. Storing
 * parses the edits again and may throw midway, so Validate belongs directly before it. The cell
 * size functions instead read the edits at any moment and fall back to a default when the text is
 * no number.
 */
#include "tools/colour/ui/GridFramePages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <optional>
#include <string>

#include "checker/ToolMapping.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/colour/ui/MatcherPages.h"

namespace zyl {

using namespace frameui;

namespace {

// Turns the conversion exception into an empty result, for callers that must cope with half-typed
// text instead of reporting it.
std::optional<double> EditValue(const QLineEdit* e) {
  try {
    return TextToFloat(e->text());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The pixel length of a unit step along x at the point.
double ScaleAt(TCustomCheckerTool& tool, XYf at) {
  // Maps a unit step along x at `at` into pixels and takes its length, so rotation does not
  // matter: a mapped step of (3, 4) gives 5. The scale is measured at that point and may differ
  // elsewhere.
  const Lin2f step = LocalToPixLine(tool, tool.ArrState, Lin2f{at, {1, 0}});
  return std::hypot(step.d.x, step.d.y);
}

// The four tables share one index, which is also the index of the `filters` arrays passed to
// TBlobFilterControls. kHoleCountFilter below refers to position 1, so moving "HoleCount" means
// changing it as well.
const char* const kFilterNames[8] = {"BlobArea", "HoleCount", "AxisRatio", "Angle",
                                     "BoxLength", "BoxWidth", "ContourArea", "Circularity"};
const char* const kFilterGroups[8] = {"Blob area", "Hole count", "Axis ratio", "Angle", "Length of bounding box",
                                      "Width of bounding box", "Contour area", "Blob circularity"};
const char* const kFilterMin[8] = {"Minimum blob area", "Minimum hole count", "Minimum axis ratio", "Minimum angle",
                                   "Minimum length", "Minimum width", "Minimum contour area", "Minimum circularity"};
const char* const kFilterMax[8] = {"Maximum blob area", "Maximum hole count", "Maximum axis ratio", "Maximum angle",
                                   "Maximum length", "Maximum width", "Maximum contour area", "Maximum circularity"};

}  // namespace

// Expects the labels to carry exactly the captions compared below; a reworded caption would no
// longer be switched together with its edit.
void EnableRegionAndGrid(QWidget* frame, QWidget* regionPanel, QCheckBox* pasteAngle, bool wholeImage, bool useCount,
                         QLineEdit* sizeX, QLineEdit* sizeY, QLineEdit* rows, QLineEdit* cols) {
  for (QWidget* w : regionPanel->findChildren<QWidget*>()) w->setEnabled(!wholeImage);
  // Must follow the loop, which also disables this box when it lies inside the region panel.
  pasteAngle->setEnabled(true);
  for (QLineEdit* e : {sizeX, sizeY}) e->setVisible(!useCount);
  for (QLineEdit* e : {rows, cols}) e->setVisible(useCount);
  // The labels have no pointers of their own here, so they are found by text throughout the frame.
  for (QLabel* l : frame->findChildren<QLabel*>()) {
    const QString t = l->text();
    if (t == "Grid-X (pix)" || t == "Grid-Y (pix)") l->setVisible(!useCount);
    if (t == "Grid rows" || t == "Grid cols") l->setVisible(useCount);
  }
}

// The handlers capture the pointers by value and read the boxes at click time, so later changes of
// "Paste angle" or the whole image box count. `frame` is the context object: its destruction ends
// the connections, but the controls have to live as long as it does.
void ConnectRegionCopyPaste(TCustomCheckerToolConfig* frame, QPushButton* paste, QPushButton* copy, QCheckBox* wholeImage,
                            QCheckBox* pasteAngle, QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy,
                            QLineEdit* angle) {
  QObject::connect(paste, &QPushButton::clicked, frame, [=] {
    if (wholeImage->isChecked()) return;
    // The region calls may meet an edit that is no number; the exception is shown to the user and
    // goes no further.
    ShowErrorsOf(frame, [=] {
      if (pasteAngle->isChecked())
        frame->PasteRotatedBoxROI(cx, cy, sx, sy, angle, 0, true);
      else
        frame->PasteBoxROI(cx, cy, sx, sy, true);
    });
  });
  QObject::connect(copy, &QPushButton::clicked, frame, [=] {
    if (wholeImage->isChecked()) return;
    ShowErrorsOf(frame, [=] {
      if (pasteAngle->isChecked())
        frame->CopyRotatedBoxROI(cx, cy, sx, sy, angle, 0);
      else
        frame->CopyBoxROI(cx, cy, sx, sy);
    });
  });
}

// Uses two grid cells, the label at `col` and the edit at `col + 1`, so neighbouring entries in a
// row must be two columns apart.
QLineEdit* LabelledEdit(QGridLayout* l, int row, int col, const QString& caption, const char* name, QWidget* parent) {
  QLineEdit* e = Edit(parent, name);
  l->addWidget(new QLabel(caption, parent), row, col);
  l->addWidget(e, row, col + 1);
  return e;
}

// Fills the pointers in `c`, which are null before; the other methods of the struct dereference
// them without a test, so this has to run first.
void BuildBlobFilterGroups(QWidget* parent, QGridLayout* into, TBlobFilterControls& c) {
  for (int i = 0; i < TBlobFilterControls::kCount; ++i) {
    QGroupBox* g = Group(parent, QString("gb") + kFilterNames[i], kFilterGroups[i]);
    auto* l = new QGridLayout(g);
    // The names are kept in local strings because the pointers from c_str() must stay valid during
    // the calls below.
    const std::string minBox = std::string("cbActiveMin") + kFilterNames[i], minEdit = std::string("eMin") + kFilterNames[i];
    const std::string maxBox = std::string("cbActiveMax") + kFilterNames[i], maxEdit = std::string("eMax") + kFilterNames[i];
    CheckEditRow(l, 0, c.cbActiveMin[i], minBox.c_str(), kFilterMin[i], c.eMin[i], minEdit.c_str(), g);
    CheckEditRow(l, 1, c.cbActiveMax[i], maxBox.c_str(), kFilterMax[i], c.eMax[i], maxEdit.c_str(), g);
    // Two groups per row: index 5, the box width, goes to row 2, column 1.
    into->addWidget(g, i / 2, i % 2);
  }
}

namespace {
// The hole count bounds are whole numbers.
constexpr int kHoleCountFilter = 1;
// Rounds a hole count to the nearest whole number, so 2.6 appears as "3" and can be read back by
// the integer conversion in ReadBound.
QString BoundText(int filter, double v) {
  return filter == kHoleCountFilter ? QString::number(static_cast<long long>(std::llround(v))) : FloatText(v, 3);
}
// Counterpart of BoundText: the hole count goes through the integer conversion, the other bounds
// through the floating point one. Both throw on text they cannot convert.
double ReadBound(int filter, const QLineEdit* e) {
  return filter == kHoleCountFilter ? TextToInt(e->text()) : TextToFloat(e->text());
}
}  // namespace

// `filters` must hold kCount valid pointers in the order of the name tables.
void TBlobFilterControls::ToControls(TRangeFilter* const filters[kCount]) {
  for (int i = 0; i < kCount; ++i) {
    cbActiveMin[i]->setChecked(filters[i]->ActiveMin);
    cbActiveMax[i]->setChecked(filters[i]->ActiveMax);
    eMin[i]->setText(BoundText(i, filters[i]->Min));
    eMax[i]->setText(BoundText(i, filters[i]->Max));
  }
}

// Uses the same ReadBound as ToFilters, so both accept the same text. Bounds whose box is
// unchecked are parsed too and also need a number.
void TBlobFilterControls::Validate() const {
  for (int i = 0; i < kCount; ++i) ReadBound(i, eMin[i]), ReadBound(i, eMax[i]);
}

// Writes filter by filter: a bad bound at index 3 would leave filters 0 to 2 changed, hence the
// need for a preceding Validate.
void TBlobFilterControls::ToFilters(TRangeFilter* const filters[kCount]) const {
  for (int i = 0; i < kCount; ++i) {
    filters[i]->ActiveMin = cbActiveMin[i]->isChecked();
    filters[i]->ActiveMax = cbActiveMax[i]->isChecked();
    filters[i]->Min = ReadBound(i, eMin[i]);
    filters[i]->Max = ReadBound(i, eMax[i]);
  }
}

// Returns the struct by value; the widgets belong to the group, and the group to `parent`.
THoleFilterControls BuildHoleFilterGroup(QWidget* parent) {
  THoleFilterControls c;
  c.Group = Group(parent, "gbHoleFilter", "Hole filter");
  auto* hl = new QGridLayout(c.Group);
  CheckEditRow(hl, 0, c.cbActiveMinHoleFilter, "cbActiveMinHoleFilter", "Ignore holes smaller than", c.eMinHoleFilter,
               "eMinHoleFilter", c.Group);
  CheckEditRow(hl, 1, c.cbActiveMaxHoleFilter, "cbActiveMaxHoleFilter", "Ignore holes larger than", c.eMaxHoleFilter,
               "eMaxHoleFilter", c.Group);
  return c;
}

void THoleFilterControls::ToControls(const TRangeFilter& f) {
  cbActiveMinHoleFilter->setChecked(f.ActiveMin);
  cbActiveMaxHoleFilter->setChecked(f.ActiveMax);
  eMinHoleFilter->setText(FloatText(f.Min, 3));
  eMaxHoleFilter->setText(FloatText(f.Max, 3));
}

void THoleFilterControls::Validate() const {
  TextToFloat(eMinHoleFilter->text());
  TextToFloat(eMaxHoleFilter->text());
}

// The braces follow the member order of TRangeFilter: both flags, then minimum and maximum. A bad
// number throws before a filter is returned, so the caller's old one stays intact.
TRangeFilter THoleFilterControls::Filter() const {
  return {cbActiveMinHoleFilter->isChecked(), cbActiveMaxHoleFilter->isChecked(), TextToFloat(eMinHoleFilter->text()),
          TextToFloat(eMaxHoleFilter->text())};
}

// The row of each radio button equals its order number, and the matching direction box stands
// beside it in rows 0 to 2.
TSortControls BuildSortGroup(QWidget* parent) {
  TSortControls c;
  c.Group = Group(parent, "gbSort", "Results sorted by");
  auto* ol = new QGridLayout(c.Group);
  const char* names[5] = {"rbSortContourArea", "rbSortX", "rbSortY", "rbSortXY", "rbSortYX"};
  const char* captions[5] = {"Contour area", "Strictly by X position", "Strictly by Y position",
                             "Grid: X, then Y position", "Grid: Y, then X position"};
  for (int i = 0; i < 5; ++i) {
    c.rbSort[i] = Radio(c.Group, names[i], captions[i]);
    // The tag repeats the index that ToControls and ToSettings use as the order, so the names and
    // captions above must keep their sequence.
    c.rbSort[i]->setProperty("Tag", i);
    ol->addWidget(c.rbSort[i], i, 0);
  }
  c.cbAscendingContourArea = Check(c.Group, "cbAscendingContourArea", "Ascending area");
  c.cbAscendingX = Check(c.Group, "cbAscendingX", "Ascending X");
  c.cbAscendingY = Check(c.Group, "cbAscendingY", "Ascending Y");
  ol->addWidget(c.cbAscendingContourArea, 0, 1);
  ol->addWidget(c.cbAscendingX, 1, 1);
  ol->addWidget(c.cbAscendingY, 2, 1);
  auto* dl = new QGridLayout;
  // The label and edit share a nested grid, which lets both fit into the single outer cell beside
  // "Grid: X, then Y position".
  c.eDistThreshold = LabelledEdit(dl, 0, 0, "Grid distance", "eDistThreshold", c.Group);
  ol->addLayout(dl, 3, 1);
  return c;
}

// Checking the matching button clears the previous one, as the buttons are exclusive.
void TSortControls::ToControls(int order, bool area, bool x, bool y, float distance) {
  for (int i = 0; i < 5; ++i) rbSort[i]->setChecked(order == i);
  cbAscendingContourArea->setChecked(area);
  cbAscendingX->setChecked(x);
  cbAscendingY->setChecked(y);
  eDistThreshold->setText(FloatText(distance, 3));
}

// The distance is the only text among these controls, and it is parsed whichever order is
// selected.
void TSortControls::Validate() const { TextToFloat(eDistThreshold->text()); }

// The distance is parsed last, after the other references have been written; Validate beforehand
// keeps a bad number from leaving a partial update. The order becomes -1 when no button is
// checked.
void TSortControls::ToSettings(int32_t& order, bool& area, bool& x, bool& y, float& distance) const {
  order = -1;
  for (int i = 0; i < 5; ++i)
    if (rbSort[i]->isChecked()) order = i;
  area = cbAscendingContourArea->isChecked();
  x = cbAscendingX->isChecked();
  y = cbAscendingY->isChecked();
  distance = static_cast<float>(TextToFloat(eDistThreshold->text()));
}

// With dX = 200 and 4 rows the cell is 50 wide in tool units. Without row and column counts, a
// grid of 20 pixels at a scale of 4 gives 5.
XYf TCellEdits::Local(TCustomCheckerTool& tool, XYf at) const {
  if (UseCount->isChecked()) {
    const auto dx = EditValue(SizeX), dy = EditValue(SizeY), rows = EditValue(Rows), cols = EditValue(Cols);
    // A count of 0 is handled like unreadable text, which avoids a division by zero.
    if (!dx || !dy || !rows || !cols || *rows == 0 || *cols == 0) return {10, 10};
    return {float(*dx / *rows), float(*dy / *cols)};
  }
  const auto gx = EditValue(GridX), gy = EditValue(GridY);
  const double s = ScaleAt(tool, at);
  // Written as a negated comparison so that a NaN scale is caught as well as zero.
  if (!gx || !gy || !(s > 0)) return {10, 10};
  return {float(*gx / s), float(*gy / s)};
}

// Converts the local size with the scale along x for both axes: a local width of 50 at a scale of
// 2 becomes 100 pixels. With pixel edits the values are returned directly and no scale is
// computed.
XYf TCellEdits::Pixels(TCustomCheckerTool& tool, XYf at) const {
  if (UseCount->isChecked()) {
    const XYf local = Local(tool, at);
    const double s = ScaleAt(tool, at);
    return {float(local.x * s), float(local.y * s)};
  }
  const auto gx = EditValue(GridX), gy = EditValue(GridY);
  if (!gx || !gy) return {10, 10};
  return {float(*gx), float(*gy)};
}

}  // namespace zyl
