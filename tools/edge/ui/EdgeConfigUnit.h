// What the edge tools' frames share: the profile chart over the frame's sample dialog, and
// small builders and number binders of their edits.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/edge/EdgeUnit.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace zyl {

class ISampleChart;
class TCustomCheckerTool;
class TCustomCheckerToolConfig;
class TDynVar;

// The engine's profile chart drawn into a frame's sample chart (not owned).
class TProfileChartAdapter : public edge::IProfileChart {
 public:
  explicit TProfileChartAdapter(ISampleChart* chart) : dialog_(chart) {}
  void ClearSeries() override;
  void SetMode(int mode) override;
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override;
  void SetThreshold(int mode, double threshold) override;
  void SetThresholds(int mode, double threshold, double maximum) override;
  void SetCaption(const std::string& caption) override;

 private:
  ISampleChart* dialog_;
};

namespace edgeui {

QLineEdit* Edit(QWidget* parent, const char* name);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, int tag);
QGroupBox* Group(QWidget* parent, const char* name, const QString& caption);
QLabel* Label(QWidget* parent, const char* name, const QString& caption);
// The left and right column of a page laid out in two.
std::pair<QVBoxLayout*, QVBoxLayout*> Columns(QWidget* page);
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption);
// The unit choices "Ref.coord." (tag 0) and "Pixels" (tag 1) side by side in a row widget of
// that name (the two form their own radio group); `stretch` keeps them at the left.
QWidget* Units(QWidget* parent, const char* name, QRadioButton*& ref, const char* refName, QRadioButton*& pix,
               const char* pixName, bool stretch = false);
// The edit and its browse button, which sit together in one row widget.
void EnableRow(QLineEdit* e, bool on);
// A number shown with `decimals` decimals ("." separator); an integer as is.
void SetEditFloat(QLineEdit* e, double v, int decimals = 3);
void SetEditInt(QLineEdit* e, int v);
// Read with "." or ","; raise EConvertError naming the edit for a text that is no number.
float GetEditFloat(const QLineEdit* e);
int GetEditInt(const QLineEdit* e);

// The "Trace line samples dialog" group: its popup button and the three sample modes in rows
// 0 to 3 of its grid, the line indices in row 4; later rows are the frame's own.
struct TSampleGroup {
  QGroupBox* Box;
  QGridLayout* Grid;
  QPushButton* ShowTrace;
  QRadioButton *Middle, *Edges, *Selection;
  QLabel* SelectionLabel;
  QLineEdit* SelectionEdit;
};
TSampleGroup SampleGroup(QWidget* parent);

// The sample group's controls as a frame keeps them.
struct TSampleControls {
  QPushButton* bShowTrace = nullptr;
  QRadioButton *rbMiddle = nullptr, *rbEdges = nullptr, *rbSelection = nullptr;
  QLabel* lSelection = nullptr;
  QLineEdit* eSelection = nullptr;
  // Builds the group in `parent` (SampleGroup) and keeps its controls.
  TSampleGroup AddSampleGroup(QWidget* parent);
};

// A frame's edits bound to dynamic parameters (numbers and texts) of its tool.
class TDynEditBindings {
 public:
  using TVar = std::function<TDynVar*(TCustomCheckerTool&)>;
  // The parameter of a tool of class T.
  template <class T, class F>
  static TVar Of(F var) {
    return [var](TCustomCheckerTool& t) -> TDynVar* { return var(static_cast<T&>(t)); };
  }
  // An edit in a row widget named "p" + its name without the first letter, beside its "..."
  // button "b" + the same; the button browses the parameter and shows the tool again.
  QLineEdit* Add(TCustomCheckerToolConfig& frame, QWidget* parent, const char* name, TVar var);
  void ToControls(TCustomCheckerTool& tool) const;
  // The numbers' checks without writing (for ValidateControls).
  void Check(TCustomCheckerTool& tool) const;
  void ToTool(TCustomCheckerTool& tool) const;

 private:
  struct TBinding {
    QLineEdit* Edit;
    QPushButton* Browse;
    TVar Var;
  };
  std::vector<TBinding> items_;
};

}  // namespace edgeui
}  // namespace zyl
