/*
 * Runs the modal pickers and applies their answers. A picker function collects names, shows them
 * through PickFromList or a dialog of its own, and maps the chosen text back to a tool, result
 * item, colour plane or group. Caller variables passed by reference change after an accepted
 * choice and keep their value on a cancel. Entries that stand for no tool or no group are added to
 * a local list and translated on the way back. TImageIndexDlg keeps its choice as the text of the
 * edit field, which is read as a tool name first and as a number second.
 */
#include "checker/ui/ToolPickerDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "foundation/AsciiCase.h"
#include "foundation/NamedValues.h"
#include "foundation/StrUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "views/ui/ListBoxDlg.h"

namespace zyl {

QStringList ToQStringList(const std::vector<std::string>& texts) {
  QStringList out;
  for (const auto& t : texts) out << ToQ(t);
  return out;
}

// Builds the dialog, runs it and reads the selection back. A cancel and an accepted dialog with an
// empty selection both answer nullopt, so an entry with empty text can never be picked.
std::optional<QString> PickFromList(const QString& title, const QStringList& items,
                                    const QString& selected, QWidget* parent,
                                    std::function<QString(const QString&)> preview) {
  TListBoxDlg dlg(parent, false);
  dlg.setWindowTitle(title);
  dlg.SetItems(items);
  if (preview) {
    auto* status = new QLabel(&dlg);
    status->setObjectName("lPreview");
    if (dlg.layout()) dlg.layout()->addWidget(status);
    // Connected before SetSelected, so a preselection that changes the current text already fills
    // the preview. The label is the context object, which ends the connection when the dialog
    // destroys it.
    QObject::connect(dlg.lb, &QListWidget::currentTextChanged, status,
                     [status, preview](const QString& s) { status->setText(preview(s)); });
  }
  dlg.SetSelected(selected);
  if (ExecDialog(dlg) != QDialog::Accepted) return std::nullopt;
  const QString s = dlg.GetSelected();
  if (s.isEmpty()) return std::nullopt;
  return s;
}

std::optional<QString> PickTagName(const QString& title, const QStringList& names,
                                   const QString& selected, QWidget* parent,
                                   std::function<QString(const QString&)> preview) {
  TTagNameSelectDlg dlg(parent, TFormPosition::OwnerFormCenter);
  dlg.setWindowTitle(title);
  dlg.SetTagNames(names);
  if (preview)
    dlg.SetPreviewCallback([preview](TTagNameSelectDlg*, const QString& name, QVariant& value) {
      const QString text = preview(name);
      // An empty preview text counts as no preview, and value is then left untouched.
      if (text.isEmpty()) return false;
      value = text;
      return true;
    });
  dlg.SetTagName(selected);
  if (ExecDialog(dlg) != QDialog::Accepted) return std::nullopt;
  const QString s = dlg.GetTagName();
  if (s.isEmpty()) return std::nullopt;
  return s;
}

// Offers the tools that ListReferenceTools finds for neededKinds, with one extra entry in front
// that maps to a null reference. The current reference is preselected by name, or the extra entry
// when there is none.
bool SelectReferenceTool(QWidget* view, TChecker& list, TCustomCheckerTool& tool,
                         TCustomCheckerTool*& reference, int neededKinds) {
  TTextList names;
  ListReferenceTools(list, names, neededKinds, &tool);
  // Bit 2 of neededKinds selects the wording of the extra entry: 3 & 2 is nonzero and gives
  // kNoneEntry, while 1 & 2 is 0 and gives kPixelsEntry. The comparison after the pick must use
  // the same text.
  const std::string first = (neededKinds & 2) ? kNoneEntry : kPixelsEntry;
  names.insert(names.begin(), first);
  const QString pre = ToQ(reference ? reference->GetName() : first);
  auto pick = PickFromList("Select Reference", ToQStringList(names), pre, view);
  if (!pick) return false;
  reference = *pick == ToQ(first) ? nullptr : list.FindTool(ToStd(*pick));
  return true;
}

bool SelectConfigVariantTool(QWidget* view, TChecker& list, TCustomCheckerTool& tool,
                             TCustomCheckerTool*& variant) {
  TTextList names;
  ListConfigVariantTools(list, names, &tool);
  names.insert(names.begin(), kNoneEntry);
  auto pick = PickFromList("Select Variant", ToQStringList(names),
                           ToQ(variant ? variant->GetName() : kNoneEntry), view);
  if (!pick) return false;
  variant = *pick == kNoneEntry ? nullptr : list.FindTool(ToStd(*pick));
  return true;
}

// Tries the entry as a tool name and as a result name first, and leaves it alone when either is
// found. After that it is looked up as a display name, and the storage name is returned if
// IsResultBefore accepts that result for this tool.
std::string GuardTextOfEntry(TCustomCheckerTool& tool, const std::string& entry) {
  TChecker& list = tool.Checker();
  if (list.FindTool(entry) || list.FindResultItem(entry)) return entry;
  // The lists show a result by its display name; the guard keeps its storage name.
  TVectorItem* item = list.FindResultItemByCaption(entry);
  return item && tool.IsResultBefore(item) ? item->GetFullName() : entry;
}

bool SelectGuard(QWidget* view, TCustomCheckerTool& tool) {
  TTextList names;
  ListGuardCandidates(tool.Checker(), names, &tool);
  names.insert(names.begin(), kNoneEntry);
  auto pick = PickFromList("Select Guard", ToQStringList(names),
                           ToQ(tool.HasGuard() ? tool.GetGuardCaption() : kNoneEntry), view);
  if (!pick) return false;
  // The none entry gets no translation of its own here: when it matches no tool or result,
  // GuardTextOfEntry hands it on and SetGuardText receives that very text.
  tool.SetGuardText(GuardTextOfEntry(tool, ToStd(*pick)));
  return true;
}

bool SelectImageReference(QWidget* owner, TChecker& list, TCustomCheckerTool& tool,
                          TVectorItem*& reference) {
  return SelectImageReference(owner, list, &tool, reference);
}

// This list has no none entry, so the dialog can replace a reference but not clear it. The
// reference is stored as the tool's value item, and the current one is turned back into its tool's
// name for the preselection.
bool SelectImageReference(QWidget* owner, TChecker& list, TCustomCheckerTool* tool,
                          TVectorItem*& reference) {
  TTextList names;
  ListValueTools(list, tool, names);
  TCustomCheckerTool* cur = reference ? TCustomCheckerTool::ToolOfItem(reference) : nullptr;
  auto pick = PickFromList("Select Image Reference", ToQStringList(names),
                           ToQ(cur ? cur->GetName() : std::string()), owner);
  if (!pick) return false;
  TVectorItem* v = ToolValueItem(list.FindTool(ToStd(*pick)));
  // A pick without a value item counts as no choice, and the old reference stays.
  if (!v) return false;
  reference = v;
  return true;
}

bool SelectColorPlane(QWidget* view, TColorPlane& plane) {
  QStringList caps;
  // Offers the plane values 0 to 3 by caption. ColorPlaneByCaption turns the picked caption back
  // into a value, so it has to know each caption that ColorPlaneCaption gives for them.
  for (int p = 0; p < 4; ++p) caps << ToQ(ColorPlaneCaption(static_cast<TColorPlane>(p)));
  auto pick = PickFromList("Select Color Plane", caps, ToQ(ColorPlaneCaption(plane)), view);
  if (!pick) return false;
  plane = ColorPlaneByCaption(ToStd(*pick));
  return true;
}

// Checks the typed text and, if it passes, appends it to groups and returns it in name. False
// covers a cancel, an invalid name and a duplicate alike, and leaves both arguments unchanged.
bool AskNewGroupName(std::vector<std::string>& groups, std::string& name, QWidget* parent) {
  QString text = ToQ(name);
  if (!ZylPrompt().InputQuery("Group", "Group", text, parent)) return false;
  const std::string t = ToStd(text);
  // A hyphen is refused in addition to what IsValidToolName rejects.
  if (!IsValidToolName(t) || t.find('-') != std::string::npos) return false;
  for (const auto& g : groups)
    if (SameText(g, t)) return false;
  // Duplicates are compared without regard to case and the name is stored in upper case: "abc" is
  // refused when "ABC" exists, otherwise "ABC" is added.
  name = UpperCase(t);
  groups.push_back(name);
  return true;
}

bool SelectToolGroup(QWidget* view, TCustomCheckerTool& tool) {
  auto* groups = tool.Checker().Groups;
  if (!groups) return false;
  // A copy, so that the ungrouped entry does not get into the checker's own group list.
  TTextList names(*groups);
  names.push_back(kUngroupedEntry);
  auto pick = PickFromList("Select Group", ToQStringList(names),
                           ToQ(tool.Group().empty() ? kUngroupedEntry : tool.Group()), view);
  if (!pick) return false;
  tool.SetGroup(*pick == kUngroupedEntry ? std::string() : ToStd(*pick));
  return true;
}

// An empty result can mean a cancel, a missing group list or nothing checked. The accepted flag
// tells them apart, as it becomes true only after OK.
std::vector<std::string> SelectToolGroups(QWidget* view, TChecker& list, bool* accepted) {
  if (accepted) *accepted = false;
  if (!list.Groups) return {};
  TTextList names(*list.Groups);
  names.push_back(kUngroupedEntry);
  TCheckListboxDlg dlg(view);
  dlg.setWindowTitle("Select Group");
  dlg.SetItems(ToQStringList(names));
  if (ExecDialog(dlg) != QDialog::Accepted) return {};
  if (accepted) *accepted = true;
  std::vector<std::string> out;
  // The dialog's rows and names share their indexes. With groups A and B the ungrouped entry is
  // row 2, and checking rows 1 and 2 returns "B" and the empty text.
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (dlg.ItemState(i)) out.push_back(names[static_cast<size_t>(i)] == kUngroupedEntry ? std::string() : names[static_cast<size_t>(i)]);
  return out;
}

void FillImageCombo(const TCustomCheckerTool& tool, int index, QComboBox* combo) {
  TTextList names;
  ListImageNames(tool, names);
  combo->clear();
  combo->addItems(ToQStringList(names));
  if (names.empty()) return;
  // Qt normally selects the first item when an empty combo is filled, so a negative index has to
  // set -1 explicitly. With three names, index 1 selects the second, 5 falls back to the first,
  // and -1 selects none.
  combo->setCurrentIndex(index < 0 ? -1 : (index < combo->count() ? index : 0));
}

void FillImageNameCombo(const TCustomCheckerTool& tool, const std::string& name, QComboBox* combo) {
  FillImageCombo(tool, ImageIndexOfName(tool, name), combo);
}

std::string GetComboImageName(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? std::string() : ToStd(combo->currentText());
}

TImageIndexDlg::TImageIndexDlg(QWidget* owner, TCustomCheckerTool* tool, TChecker& list)
    : TTextEditBrowseDlg(owner), tool_(tool), list_(list) {
  setObjectName("TImageIndexDlg");
  setWindowTitle("Select Image");
  // What the field takes, since the title alone does not say it: a line above the edit row.
  auto* caption = new QLabel("Image number, or a tool with a \"Value\" result", this);
  caption->setObjectName("lText");
  // Moves the base dialog's edit row from row 0 to row 1 to make room for the caption, which
  // relies on the base placing that row at (0, 0). removeItem does not delete the item, so it can
  // be added again.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    QLayoutItem* row = grid->itemAtPosition(0, 0);
    grid->removeItem(row);
    grid->removeWidget(bOK);
    grid->removeWidget(bCancel);
    grid->addWidget(caption, 0, 0, 1, 3);
    grid->addItem(row, 1, 0, 1, 3);
    grid->addWidget(bOK, 2, 1);
    grid->addWidget(bCancel, 2, 2);
  }
  SetValidateHandler([this](TTextEditBrowseDlg*, const QString& text) { return IsValidEntry(text); });
  // The text is replaced only when something was picked; the returned flag reports whether that
  // happened.
  SetBrowseHandler([this](TTextEditBrowseDlg*, QString& text) {
    auto pick = PickReference(text);
    if (pick) text = *pick;
    return pick.has_value();
  });
  // ImageIndex counts from 0 but the field shows numbers from 1, so 2 appears as "3". Without a
  // tool the field starts at "1".
  SetImageIndex(tool ? tool->ImageIndex : 0);
}

// Text that names a tool is judged by its value item alone and is not tried as a number. Otherwise
// it must be a number from 0 up; for "0", GetImageIndex answers -1.
bool TImageIndexDlg::IsValidEntry(const QString& text) const {
  if (TCustomCheckerTool* t = list_.FindTool(ToStd(text))) return HasValueItem(t);
  int32_t v = 0;
  return TryStrToInt(TrimText(ToStd(text)), v) && v >= 0;
}

std::optional<QString> TImageIndexDlg::PickReference(const QString& current) {
  TTextList names;
  ListValueTools(list_, tool_, names);
  return PickFromList("Reference", ToQStringList(names), current, this);
}

void TImageIndexDlg::BrowseReference() {
  if (auto pick = PickReference(eText->text())) eText->setText(*pick);
}

void TImageIndexDlg::SetImageIndex(int index) { eText->setText(QString::number(index + 1)); }

// No item, or an item that belongs to no tool, puts "1" in the field, which stands for image index
// 0.
void TImageIndexDlg::SetReference(const TVectorItem* item) {
  TCustomCheckerTool* t = item ? TCustomCheckerTool::ToolOfItem(item) : nullptr;
  eText->setText(t ? ToQ(t->GetName()) : QString("1"));
}

// Looks the tool up from the current text at each call, so the answer follows the user's typing
// and no pointer is kept between calls. A plain number that names no tool gives null.
TVectorItem* TImageIndexDlg::GetReference() const {
  return ToolValueItem(list_.FindTool(ToStd(eText->text())));
}

int TImageIndexDlg::GetImageIndex() const {
  // Checked before the conversion, because a tool name is not a number and TextToInt would raise
  // on it. A plain "5" gives 4.
  if (GetReference()) return 0;
  return TextToInt(eText->text()) - 1;
}

}  // namespace zyl
