// What the frames of the tools that measure through the edge tool library share: the "Setup",
// "Advanced" and "Visualisation" pages, the reference combo, the base line frame of the base
// line tools with its paste and copy buttons, and number edits bound to the tool's settings.
#pragma once

#include <QStringList>

#include <functional>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"

class QGridLayout;
class QRadioButton;
class QVBoxLayout;

namespace zyl {

class TBaseLineTool;
class TLin2fConfig;
class TOverlayColorSelector;

class TEdgeFamilyConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  // With a base line: the line frame "Baseline" on the Setup page; without `advanced` the
  // frame has no "Advanced" page.
  TEdgeFamilyConfig(QWidget* parent, bool baseLine, bool advanced = true);
  ~TEdgeFamilyConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void BaselinebPasteROIClick();
  void BaselinebCopyROIClick();

  QComboBox* cbReference = nullptr;
  TLin2fConfig* Baseline = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 protected:
  using TGet = std::function<double(TCustomCheckerTool&)>;
  using TSet = std::function<void(TCustomCheckerTool&, double)>;

  // A group with a grid in one of the page columns.
  QGroupBox* Group(QVBoxLayout* column, const char* name, const QString& caption);
  // A labelled edit in the next row of the group's grid; shown as get() · scale with the
  // decimals (integers without), taken back divided by the scale.
  QLineEdit* Number(QGroupBox* group, const char* name, const QString& caption, TGet get, TSet set, int decimals = 3,
                    double scale = 1);
  QLineEdit* Integer(QGroupBox* group, const char* name, const QString& caption, TGet get, TSet set);
  // A float or int member of the tool class T.
  template <class T, class M>
  static TGet Get(M T::*m) {
    return [m](TCustomCheckerTool& t) { return static_cast<double>(static_cast<T&>(t).*m); };
  }
  template <class T, class M>
  static TSet Set(M T::*m) {
    return [m](TCustomCheckerTool& t, double v) { static_cast<T&>(t).*m = static_cast<M>(v); };
  }
  QComboBox* Combo(QGroupBox* group, const char* name, const QString& caption, const QStringList& items);
  QCheckBox* CheckIn(QGroupBox* group, const char* name, const QString& caption);
  // Two radio buttons side by side in the next row, after a caption (none when empty).
  void RadioPair(QGroupBox* group, const QString& caption, QRadioButton*& first, const char* firstName,
                 const QString& firstCaption, QRadioButton*& second, const char* secondName, const QString& secondCaption);
  // The base line tools' "Trace lines" group (start, stop, step, width, count) and "Filter" group.
  QGroupBox* TraceLinesGroup(const char* name, const QString& caption, const QString& stepCaption);
  QGroupBox* FilterGroup(const QString& countCaption, const QString& diffCaption);

  // Ends the page columns with their stretches; the groups of the base line's column (the
  // line's "Orientation" and the frame's own) put their fields at one x.
  void EndColumns();

  // A frame's own settings, after the common ones.
  virtual void LoadOwn(TCustomCheckerTool&) {}
  virtual void StoreOwn(TCustomCheckerTool&) {}
  void WithCentredLine(const std::function<void(QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*)>& run);

  QWidget* setup_;
  QWidget* advanced_;
  QVBoxLayout *setupLeft_, *setupRight_, *advLeft_, *advRight_;

 private:
  struct TBinding {
    QLineEdit* Edit;
    TGet Get;
    TSet Set;
    int Decimals;  // −1 an integer
    double Scale;
  };
  QLineEdit* Bind(QGroupBox* group, const char* name, const QString& caption, TBinding b);
  std::vector<TBinding> numbers_;
  bool baseLine_;
};

}  // namespace zyl
