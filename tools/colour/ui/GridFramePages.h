// Controls the grid analysers' frames share: the eight blob filter groups, the hole filter, the
// blob order and a labelled edit.
#pragma once

#include <QString>

#include "foundation/VectorAlgebra.h"
#include "tools/colour/GridBlobs.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zyl {

// The region edits off for the whole image ("Paste angle" stays on), and either the cell size
// edits or the row and column edits shown, with their labels.
void EnableRegionAndGrid(QWidget* frame, QWidget* regionPanel, QCheckBox* pasteAngle, bool wholeImage, bool useCount,
                         QLineEdit* sizeX, QLineEdit* sizeY, QLineEdit* rows, QLineEdit* cols);

class TCustomCheckerToolConfig;
// The region's paste and copy buttons: nothing with the whole image; with "Paste angle" the
// rotated box of centre, size and angle, else the box of centre and size.
void ConnectRegionCopyPaste(TCustomCheckerToolConfig* frame, QPushButton* paste, QPushButton* copy, QCheckBox* wholeImage,
                            QCheckBox* pasteAngle, QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy,
                            QLineEdit* angle);

QLineEdit* LabelledEdit(QGridLayout* l, int row, int col, const QString& caption, const char* name, QWidget* parent);

class TCustomCheckerTool;
// The grid edits a pick's cell is sized by: "dX", "dY", "Grid rows", "Grid cols", "Grid-X (pix)",
// "Grid-Y (pix)" and "Use rows/cols".
struct TCellEdits {
  QLineEdit *SizeX, *SizeY, *Rows, *Cols, *GridX, *GridY;
  QCheckBox* UseCount;
  // One cell at the point in the tool's coordinates: (dX / rows, dY / cols) with "Use rows/cols",
  // else the pixel edits over the scale at the point (the pixel length of a unit step along x);
  // (10, 10) when an edit is no number.
  XYf Local(TCustomCheckerTool& tool, XYf at) const;
  // The same cell in pixels: with "Use rows/cols" the local size times the scale at the point,
  // else the pixel edits; (10, 10) when an edit is no number.
  XYf Pixels(TCustomCheckerTool& tool, XYf at) const;
};

// Groups "Blob area", "Hole count", "Axis ratio", "Angle", "Length of bounding box", "Width of
// bounding box", "Contour area", "Blob circularity" (in this order), each with
// cbActiveMin<Key>/eMin<Key> and cbActiveMax<Key>/eMax<Key>, two groups a row.
struct TBlobFilterControls {
  static constexpr int kCount = 8;
  QCheckBox *cbActiveMin[kCount] = {}, *cbActiveMax[kCount] = {};
  QLineEdit *eMin[kCount] = {}, *eMax[kCount] = {};
  void ToControls(TRangeFilter* const filters[kCount]);
  void Validate() const;
  void ToFilters(TRangeFilter* const filters[kCount]) const;
};
void BuildBlobFilterGroups(QWidget* parent, QGridLayout* into, TBlobFilterControls& c);

// Group "Hole filter": "Ignore holes smaller than" / "Ignore holes larger than".
struct THoleFilterControls {
  QGroupBox* Group = nullptr;
  QCheckBox *cbActiveMinHoleFilter = nullptr, *cbActiveMaxHoleFilter = nullptr;
  QLineEdit *eMinHoleFilter = nullptr, *eMaxHoleFilter = nullptr;
  void ToControls(const TRangeFilter& f);
  void Validate() const;
  TRangeFilter Filter() const;
};
THoleFilterControls BuildHoleFilterGroup(QWidget* parent);

// Group "Results sorted by": the five orders (tags 0..4), the three directions, "Grid distance".
struct TSortControls {
  QGroupBox* Group = nullptr;
  QRadioButton* rbSort[5] = {};
  QCheckBox *cbAscendingContourArea = nullptr, *cbAscendingX = nullptr, *cbAscendingY = nullptr;
  QLineEdit* eDistThreshold = nullptr;
  void ToControls(int order, bool area, bool x, bool y, float distance);
  void Validate() const;
  void ToSettings(int32_t& order, bool& area, bool& x, bool& y, float& distance) const;
};
TSortControls BuildSortGroup(QWidget* parent);

}  // namespace zyl
