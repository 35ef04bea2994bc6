// What the 3D tools' frames share, written once: pages with a column of groups, the 3D
// reference combo, the result reference group, result pickers (a tool combo and a result
// combo bound to a link of the tool), linked-value edits with their "..." buttons for
// scalars, integers and 3D points, check boxes and radio buttons bound to settings, the
// "Axis size" group and the "Visualisation" page.
//
// A frame is its constructor: each builder binds its controls to the tool, so that
// ToolToControls shows, ValidateControls checks and ControlsToTool writes them all in the
// order they were built; a frame overrides the three only for behaviour of its own.
//
//   TMyPoint3DConfig::TMyPoint3DConfig(QWidget* parent)
//       : TGeometry3DConfig(parent, "TMyPoint3DConfig", true) {
//     QGroupBox* g = AddGroup("gbLine", "3D Line");
//     AddPicker(g, "cbTool1", "cbLine1", RefOf(&TMyPoint3D::Line), TPickKind::Line);
//     AddReferenceGroup();
//     AddAxisGroup();
//   }
#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

#include "checker/ToolPickers.h"
#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;
class TDynString;
struct TDynXYZf;
class TOverlayColorSelector;

class TGeometry3DConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  // resultReference: the frame shows and applies the result reference group; visualisation:
  // it has the "Visualisation" page (visual tools).
  TGeometry3DConfig(QWidget* parent, const char* className, bool resultReference, bool visualisation = true);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The label column of every group, so that fields line up.
  static constexpr int kLabelWidth = 110;
  // A grid laid in the group (its own when it has none).
  static QGridLayout* GridOf(QWidget* group);
  // The group's fields (its grid's first field in column 1) stand under `reference` once both
  // are laid out, wherever the group lies (on a page of a page control, say): its caption
  // column takes up what frames and margins shift it by.
  static void KeepFieldsUnder(QWidget* reference, QWidget* group);

  QWidget* tsSetup;
  QWidget* tsVisualisation = nullptr;
  QComboBox* cbReference = nullptr;  // the tool's Reference, whatever its objectName
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 protected:
  using TRefAccess = std::function<TVectorPointItem&(TCustomCheckerTool&)>;
  template <class T, class M>
  static std::function<M*(TCustomCheckerTool&)> Var(M* T::*member) {
    if constexpr (std::is_base_of_v<TCustomCheckerTool, T>)
      return [member](TCustomCheckerTool& t) { return static_cast<T&>(t).*member; };
    else  // a member of a settings part the tool inherits beside its tool base
      return [member](TCustomCheckerTool& t) { return dynamic_cast<T&>(t).*member; };
  }
  template <class T>
  static TRefAccess RefOf(TVectorPointItem T::*member) {
    return [member](TCustomCheckerTool& t) -> TVectorPointItem& { return static_cast<T&>(t).*member; };
  }
  template <class T>
  static T& As(TCustomCheckerTool& t) {
    return static_cast<T&>(t);
  }

  // ---- pages and groups ----
  // A page after the earlier ones (before "Visualisation"), its groups in one column.
  QWidget* AddColumnPage(const char* name, const QString& caption);
  // A group in the column of the page (Setup when none), in the order added.
  QGroupBox* AddGroup(const char* name, const QString& caption, QWidget* page = nullptr);
  // ---- bound controls (row −1 appends) ----
  // The Reference combo in a group of its own: the tools before providing what the tool needs.
  QComboBox* AddReferenceGroup(const QString& caption = "3D coordinate system", const char* combo = "cb3DReference",
                               const QString& label = "Reference", const char* group = "gbReference");
  // "Tool" and "Result" rows of a link (points and lines 3D unless is3D is false).
  void AddPicker(QWidget* group, const char* toolName, const char* resultName, TRefAccess ref,
                 std::function<TPickKind()> kind, bool is3D = true, std::function<bool()> enabled = {});
  void AddPicker(QWidget* group, const char* toolName, const char* resultName, TRefAccess ref, TPickKind kind,
                 bool is3D = true) {
    AddPicker(group, toolName, resultName, std::move(ref), [kind] { return kind; }, is3D);
  }
  // The same as two combos in one row of a grid (no labels), at (row, column) and beside.
  void AddPickerAt(QWidget* group, int row, int column, const char* toolName, const char* resultName, TRefAccess ref,
                   TPickKind kind, std::function<bool()> enabled = {}, bool is3D = true);
  // Refills the picker of the tool combo (its kind may have changed) keeping the choice.
  void RefreshPicker(QComboBox* toolCombo);
  // Sets the picker of the tool combo up again from the tool (it came into use).
  void SetupPickerOf(QComboBox* toolCombo);
  // A combo choosing a tool kept by the tool: the entries the lister gives (names), the
  // stored tool selected, else the first entry; with firstIsNone the first entry means none.
  QComboBox* AddToolChoice(QWidget* group, const QString& label, const char* name,
                           std::function<std::vector<std::string>(TCustomCheckerTool&)> entries,
                           std::function<TCustomCheckerTool*&(TCustomCheckerTool&)> field, bool firstIsNone,
                           int row = -1);
  // A linked-value edit: label, edit and (with a name) "..." button.
  QLineEdit* AddFloat(QWidget* group, const QString& label, const char* edit, const char* browse, int decimals,
                      std::function<TDynFloat*(TCustomCheckerTool&)> var, int row = -1, int column = 0);
  QLineEdit* AddInt(QWidget* group, const QString& label, const char* edit, const char* browse,
                    std::function<TDynInt*(TCustomCheckerTool&)> var, int row = -1, int column = 0);
  QLineEdit* AddString(QWidget* group, const QString& label, const char* edit, const char* browse,
                       std::function<TDynString*(TCustomCheckerTool&)> var, int row = -1, int column = 0);
  // Three rows (labels and names for x, y, z) of a 3D point parameter.
  void AddXYZ(QWidget* group, const QString (&labels)[3], const char* const (&edits)[3],
              const char* const (&browses)[3], int decimals, std::function<TDynXYZf*(TCustomCheckerTool&)> var,
              int column = 0);
  // span: the grid columns the box takes from column 0.
  QCheckBox* AddBool(QWidget* group, const char* name, const QString& caption,
                     std::function<TDynBool*(TCustomCheckerTool&)> var, int row = -1, int span = 3);
  // Plain fields of the tool (no links): a number edit and a check box.
  QLineEdit* AddFloatField(QWidget* group, const QString& label, const char* edit, int decimals,
                           std::function<float&(TCustomCheckerTool&)> field, int row = -1, int column = 0);
  QCheckBox* AddCheckField(QWidget* group, const char* name, const QString& caption,
                           std::function<bool&(TCustomCheckerTool&)> field, int row = -1);
  // Radio buttons whose tags (their positions 0, 1, … unless given) are the values of an
  // integer parameter; a value of no button checks the first.
  std::vector<QRadioButton*> AddRadios(QWidget* group, const std::vector<const char*>& names,
                                       const QStringList& captions, std::function<TDynInt*(TCustomCheckerTool&)> var,
                                       int column = 0, std::vector<int> tags = {});
  // The same for a plain integer of the tool.
  std::vector<QRadioButton*> AddRadioField(QWidget* group, const std::vector<const char*>& names,
                                           const QStringList& captions,
                                           std::function<int32_t&(TCustomCheckerTool&)> field, int column = 0);
  // "AxisLength" as x, y and z edits with "..." buttons.
  QGroupBox* AddAxisGroup(const QString& caption = "Axis size", const QString& label = "Axis visualization length",
                          const char* group = "gbAxisSize");
  // Any other binding, run in the order of the builders.
  void Bind(std::function<void(TCustomCheckerTool&)> show, std::function<void(TCustomCheckerTool&)> apply,
            std::function<void(TCustomCheckerTool&)> check = {});

  // The "..." button built beside an edit.
  QPushButton* BrowseOf(const QLineEdit* edit) const;
  // A row's label (label, then the control at column + 1).
  QLabel* AddLabel(QWidget* group, const QString& text, int row, int column, QWidget* buddy);
  void showEvent(QShowEvent* event) override;
  // A short text edit (a morphology code) narrowed with the number edits of its group.
  void NarrowLikeNumbers(const QLineEdit* edit);

 private:
  // Grids of only captions, switches, buttons and number edits: the edits a number wide, the
  // room that is left after the last column, so "..." buttons stay beside their edits; such
  // groups of one page share their caption column's width.
  void NarrowNumberGrids();
  // A row of a label (none for an empty text), an edit and (with a name) a "..." button.
  QLineEdit* AddEditRow(QWidget* group, const QString& label, const char* edit, const char* browse, int row,
                        int column, QPushButton*& button);
  struct TBinding {
    std::function<void(TCustomCheckerTool&)> Show, Apply, Check;
  };
  struct TPicker {
    QComboBox* Tool;
    QComboBox* Item;
    TRefAccess Ref;
    std::function<TPickKind()> Kind;
    int Extra;
    std::function<bool()> Enabled;
  };
  std::vector<TBinding> bindings_;
  std::vector<TPicker> pickers_;
  std::vector<std::pair<const QLineEdit*, QPushButton*>> browses_;
  std::vector<const QLineEdit*> numbers_;
  bool narrowed_ = false;
  bool resultReference_;
};

}  // namespace zyl
