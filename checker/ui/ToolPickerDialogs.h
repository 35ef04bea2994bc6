// The small list dialogs in which a user picks another tool, a guard, a variant, an image
// reference, a colour plane or a group, and the image-index dialog.  Every dialog runs
// through the prompt interface (ExecDialog), so tests script them.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ui/SharedDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;
using TColorPlane = uint8_t;

// The shared list dialog (TListBoxDlg) run through the prompt; the chosen text, or none when
// cancelled or nothing was chosen.
std::optional<QString> PickFromList(const QString& title, const QStringList& items,
                                    const QString& selected, QWidget* parent = nullptr,
                                    std::function<QString(const QString&)> preview = {});

// The value-name picker (TTagNameSelectDlg) over dotted names; the picked name, or none.
std::optional<QString> PickTagName(const QString& title, const QStringList& names,
                                   const QString& selected, QWidget* parent = nullptr,
                                   std::function<QString(const QString&)> preview = {});

QStringList ToQStringList(const std::vector<std::string>& texts);

// Picker dialogs; each answers true when the user closed it with OK and the choice applied.
bool SelectReferenceTool(QWidget* view, TChecker& list, TCustomCheckerTool& tool,
                         TCustomCheckerTool*& reference, int neededKinds);
bool SelectConfigVariantTool(QWidget* view, TChecker& list, TCustomCheckerTool& tool,
                             TCustomCheckerTool*& variant);
// The guard text of a guard list entry: a result shown by its display name (of a tool
// before the guarded one) becomes its storage name; any other text stays.
std::string GuardTextOfEntry(TCustomCheckerTool& tool, const std::string& entry);
bool SelectGuard(QWidget* view, TCustomCheckerTool& tool);
bool SelectImageReference(QWidget* owner, TChecker& list, TCustomCheckerTool& tool,
                          TVectorItem*& reference);
// Without a tool every tool of the list with a "Value" result is offered.
bool SelectImageReference(QWidget* owner, TChecker& list, TCustomCheckerTool* tool,
                          TVectorItem*& reference);
bool SelectColorPlane(QWidget* view, TColorPlane& plane);
// Input titled "Group": a valid tool name not yet in the group list, stored in upper case.
bool AskNewGroupName(std::vector<std::string>& groups, std::string& name, QWidget* parent = nullptr);
bool SelectToolGroup(QWidget* view, TCustomCheckerTool& tool);
// The checked groups in list order ("UNGROUPED" as the empty text); empty without a group list.
std::vector<std::string> SelectToolGroups(QWidget* view, TChecker& list, bool* accepted = nullptr);

// Image-name combos: the names of the tool list's image source; the index (below the count,
// else the first) selected, nothing for a negative index.
void FillImageCombo(const TCustomCheckerTool& tool, int index, QComboBox* combo);
void FillImageNameCombo(const TCustomCheckerTool& tool, const std::string& name, QComboBox* combo);
std::string GetComboImageName(const QComboBox* combo);

// The image-index dialog (an edit-with-browse dialog): a number (shown from 1) or the name of
// an earlier tool with a "Value" result; "..." lists those tools.
class TImageIndexDlg : public TTextEditBrowseDlg {
  Q_OBJECT
 public:
  TImageIndexDlg(QWidget* owner, TCustomCheckerTool* tool, TChecker& list);
  bool IsValidEntry(const QString& text) const;
  void BrowseReference();
  void SetImageIndex(int index);
  void SetReference(const TVectorItem* item);
  TVectorItem* GetReference() const;
  // 0 with a reference, else the number minus 1; raises EConvertError for other texts.
  int GetImageIndex() const;
  QLineEdit* Edit() const { return eText; }

 private:
  // The list dialog over the earlier value tools; the chosen name, or none.
  std::optional<QString> PickReference(const QString& current);
  TCustomCheckerTool* tool_;
  TChecker& list_;
};

}  // namespace zyl
