// The "Search area" group of the polygon-list tools' frames: the polygon editor on a
// "Polygons" sheet and an "Add polygon" sheet that builds a rectangle or a circle from typed
// numbers (or from clipboard points, previewed in the tool's overlay) and appends it.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "foundation/ArrBinding.h"
#include "tools/blob/PolygonBlobTool.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace zyl {

class TCustomCheckerToolConfig;
class TStrArrEdit4;
class TVisualCheckerTool;
class TXPolygonList;

// It is the open frame of the polygon-list tool it shows (IPolygonRoiFrame).
class TPolygonRoiPage : public QObject, public IPolygonRoiFrame {
  Q_OBJECT

 public:
  static constexpr const char* kPreviewItem = "Polygon";

  // Builds the group into `parent` (a page of the frame's page control); the frame owns the widgets, the page lives as the
  // frame's child and follows clipboard changes while it lives.
  TPolygonRoiPage(TCustomCheckerToolConfig& frame, QWidget* parent);
  ~TPolygonRoiPage() override;

  QGroupBox* Group() const { return gbSearchArea; }

  // Part of the frame's ToolToControls / ValidateControls / ControlsToTool.
  void ToolToControls(TPolygonBlobTool& tool);
  void ValidateControls() const;
  void ControlsToTool(TPolygonBlobTool& tool) const;
  // The same for a tool that keeps its list, grid text and six numbers elsewhere.
  void ToolToControls(TVisualCheckerTool& tool, const TXPolygonList& list, const std::string& grid,
                      const float numbers[6]);
  void ControlsToTool(TXPolygonList& list, std::string& grid, float numbers[6]) const;
  // Only the editor's list into the tool's (what "Save" writes).
  void ListToTool(TPolygonBlobTool& tool) const;
  // The editor takes the tool's list again (after the tool read its polygon file).
  void ReloadFromTool(const TPolygonBlobTool& tool);
  void Reload(const TXPolygonList& list);

  // The shapes of the "Add polygon" numbers, in the tool's reference coordinates; raise
  // EConvertError for an edit without a number.
  XYfArr RectangleShape() const;
  XYfArr CircleShape() const;

  bool PolygonsPageShowing() const override;
  bool AddPageShowing() const;
  bool PasteToActive() override;
  void AddPolygonFromPage() override { bAddPolygonClick(); }
  void ShowTool() override;
  // "Add" adds only while the "Add polygon" sheet shows.
  bool AddOnlyOnAddPage = false;
  // Every fill shows the "Polygons" sheet, not only the first.
  bool PolygonsOnEveryFill = false;

  // Handlers, as the controls run them.
  void RadioClick();
  void bAddPolygonClick();
  void bCopyPolygonClick();
  // Reads the clipboard points into the numbers and draws the shape as the overlay item
  // "Polygon" while "Add polygon" shows; otherwise only removes the item (and runs
  // OnPreviewElsewhere, when set, before the overlay is redrawn).
  void Preview();
  std::function<void()> OnPreviewElsewhere;

  QGroupBox* gbSearchArea;
  QTabWidget* pcROI;
  QWidget* tsROIPolys;
  QWidget* tsAdd;
  TStrArrEdit4* StrArrEdit;
  QRadioButton *rbRectangle, *rbCircle;
  QLineEdit *eX, *eY, *edX, *edY, *eA, *eR;
  QPushButton *bAddPolygon, *bCopyPolygon;

 private:
  TVisualCheckerTool* Tool() const;
  void Bind(TPolygonBlobTool* tool);
  TPolygonBlobTool* bound_ = nullptr;  // the tool whose RoiFrame this page is

  TCustomCheckerToolConfig& frame_;
  QWidget* setup_;  // the frame's page that holds the group
  bool filledOnce_ = false;
};

}  // namespace zyl
