// What the geometry tools' frames share: the "Setup" page with its groups, the reference
// combo, result pickers (a tool combo and a result combo bound to a reference of the tool),
// linked-value edits with their "..." buttons, and the "Visualisation" page.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "checker/ToolPickers.h"
#include "checker/ui/CustomCheckerToolConfig.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;

namespace zyl {

class TDynFloat;
class TOverlayColorSelector;

namespace geoui {

QLineEdit* Edit(QWidget* parent, const char* name);
QPushButton* Browse(QWidget* parent, const char* name);
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption);
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption);
QComboBox* Combo(QWidget* parent, const char* name);
// The combo box named so among w's children.
QComboBox* ChildCombo(QWidget* w, const char* name);

template <class T>
T& As(TCustomCheckerTool& t) {
  return static_cast<T&>(t);
}

}  // namespace geoui

class TGeometryConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  // showResultReference: the frame shows and applies the result reference group.
  TGeometryConfig(QWidget* parent, const char* className, bool showResultReference);

  // Shows the reference, the result reference, the pickers, the linked values and the
  // overlay items; derived frames run it first, after setting the controls their pickers
  // depend on.
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The label column of every group, so that the groups' fields line up.
  static constexpr int kLabelWidth = 90;

  QWidget* tsSetup;
  QWidget* tsVisualisation;
  QComboBox* cbReference = nullptr;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  using TRefAccess = std::function<TVectorPointItem&(TCustomCheckerTool&)>;
  using TFloatAccess = std::function<TDynFloat*(TCustomCheckerTool&)>;

  // A group on the setup page, in the order added.
  QGroupBox* AddGroup(const char* name, const QString& caption);
  // The group with the "Reference" combo (2D systems of earlier tools).
  QComboBox* AddReferenceGroup(const QString& caption = "Coordinate system");
  // A picker in `group`: "Tool" and "Result" rows.  `kind` answers the result kind now
  // (fixed for most frames); `enabled`, when given, says whether the picker is in use: an
  // unused picker shows nothing and clears its reference on apply.
  void AddPicker(QGroupBox* group, const char* toolName, const char* itemName, TRefAccess ref,
                 std::function<TPickKind()> kind, std::function<bool()> enabled = {});
  void AddPicker(QGroupBox* group, const char* toolName, const char* itemName, TRefAccess ref, TPickKind kind) {
    AddPicker(group, toolName, itemName, std::move(ref), [kind] { return kind; });
  }
  // Refills the picker whose tool combo this is (all kinds), or sets it up from the tool.
  void RefreshPicker(QComboBox* toolCombo);
  void SetupPickerOf(QComboBox* toolCombo);
  // A linked-value edit at (row, column) of `grid`: label, edit and "..." button.
  QLineEdit* AddValueEdit(QGridLayout* grid, int row, int column, const QString& label, const char* editName,
                          const char* browseName, int decimals, TFloatAccess var);
  QPushButton* BrowseOf(const QLineEdit* edit) const;
  // Setup page layout: groups stack in one column.
  QVBoxLayout* SetupColumn() const { return column_; }

 private:
  struct TPicker {
    QComboBox* Tool;
    QComboBox* Item;
    TRefAccess Ref;
    std::function<TPickKind()> Kind;
    std::function<bool()> Enabled;
  };
  struct TValueEdit {
    QLineEdit* Edit;
    QPushButton* Browse;
    int Decimals;
    TFloatAccess Var;
  };
  const TPicker* PickerOf(const QComboBox* toolCombo) const;
  bool showResultReference_;
  QVBoxLayout* column_;
  std::vector<TPicker> pickers_;
  std::vector<TValueEdit> values_;
};

}  // namespace zyl
