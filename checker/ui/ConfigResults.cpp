// The results page of the configuration frame, its result reference group and the pickers.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "foundation/NotificationSubscribers.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/SharedDialogs.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

// 0 scalar, 1 text, 2 array, 3 array of arrays.
int ItemKind(const TVectorItem* item) {
  // The deepest kinds are tested first, so an item that matched several would get the highest. A
  // null item fails every cast and counts as a scalar.
  if (dynamic_cast<const TFloatArrArrVectorItem*>(item) ||
      dynamic_cast<const TXYfArrArrVectorItem*>(item) ||
      dynamic_cast<const TXYZfArrArrVectorItem*>(item))
    return 3;
  if (dynamic_cast<const TFloatArrVectorItem*>(item) ||
      dynamic_cast<const TXYfArrVectorItem*>(item) || dynamic_cast<const TXYZfArrVectorItem*>(item))
    return 2;
  if (dynamic_cast<const TTextVectorItem*>(item)) return 1;
  return 0;
}

// The eight result icons: kinds 0..3 valid, 4..7 not valid.
const QIcon& ResultIcon(int index) {
  // Built once, on the first call, and then shared by all frames. QPixmap needs a running GUI
  // application, so nothing may ask for an icon before that exists.
  static std::vector<QIcon> icons = [] {
    std::vector<QIcon> out;
    const char* marks[] = {"#", "T", "[]", "[[]]"};
    for (int i = 0; i < 8; ++i) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      const bool valid = i < 4;
      p.setBrush(valid ? QColor(60, 150, 60) : QColor(190, 190, 190));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(1, 1, 14, 14, 3, 3);
      p.setPen(Qt::white);
      QFont f = p.font();
      // The four characters of the nested array mark need the smaller font to fit into 16 pixels;
      // this applies to icons 3 and 7.
      f.setPixelSize(i % 4 == 3 ? 7 : 10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, marks[i % 4]);
      out.emplace_back(pm);
    }
    return out;
  }();
  // The index is a kind plus 4 when the item is not assigned, so 6 is a grey array. Beyond 0..7,
  // at() throws.
  return icons.at(static_cast<size_t>(index));
}

}  // namespace

// Has to run before the other methods of the results page, which use these widgets and actions
// without testing them for null.
void TCustomCheckerToolConfig::BuildResults() {
  tsResults = new QWidget;
  tsResults->setObjectName("tsResults");
  // The page was made without a parent; addTab hands it to the tab widget, which then owns it.
  pcConfig->addTab(tsResults, "Results");
  auto* lay = new QVBoxLayout(tsResults);
  gbResultReference = new QGroupBox("Result Reference", tsResults);
  gbResultReference->setObjectName("gbResultReference");
  auto* rl = new QVBoxLayout(gbResultReference);
  cbResultReference = new QComboBox(gbResultReference);
  cbResultReference->setObjectName("cbResultReference");
  rl->addWidget(cbResultReference);
  lay->addWidget(gbResultReference);
  lvParameters = new QTreeWidget(tsResults);
  lvParameters->setObjectName("lvParameters");
  lvParameters->setRootIsDecorated(false);
  // Several rows may be selected together, and the precision and unit commands then apply to all
  // of them.
  lvParameters->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvParameters->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvParameters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvParameters->setHeaderLabels({"Parameter", "Value", "Unit"});
  lvParameters->setColumnWidth(0, 160);
  lvParameters->setColumnWidth(1, 75);
  lvParameters->setColumnWidth(2, 75);
  lvParameters->headerItem()->setTextAlignment(1, Qt::AlignRight);
  lvParameters->headerItem()->setTextAlignment(2, Qt::AlignHCenter);
  // This policy makes the list emit customContextMenuRequested; without it pmParameters would
  // never open.
  lvParameters->setContextMenuPolicy(Qt::CustomContextMenu);
  lay->addWidget(lvParameters, 1);

  pmParameters = new QMenu(this);
  pmParameters->setObjectName("pmParameters");
  aPrecision = pmParameters->addAction("&Precision");
  aPrecision->setObjectName("aPrecision");
  aMeasurementUnit = pmParameters->addAction("&Unit");
  aMeasurementUnit->setObjectName("aMeasurementUnit");
  pmParameters->addSeparator();
  aRefresh = pmParameters->addAction("Refresh");
  aRefresh->setObjectName("aRefresh");
  aRefresh->setToolTip("refresh view");
  aLocalized = pmParameters->addAction("Localized");
  aLocalized->setObjectName("aLocalized");
  aLocalized->setCheckable(true);
  // The first FillParameterList reads this check, so captions are shown until the switch says
  // otherwise.
  aLocalized->setChecked(true);
  connect(aPrecision, &QAction::triggered, this, [this] { aPrecisionExecute(); });
  connect(aMeasurementUnit, &QAction::triggered, this, [this] { aMeasurementUnitExecute(); });
  connect(aRefresh, &QAction::triggered, this, [this] { Update(); });
  // The action's own toggle is undone: the switch decides, and every frame follows it.
  connect(aLocalized, &QAction::triggered, this, [this] {
    // Qt has already flipped the check when triggered arrives. Checked, then clicked: Qt unchecks
    // it, this line checks it again, and aLocalizedExecute asks for the opposite, false.
    // LocalizationChanged then sets the final state. setChecked does not emit triggered, so
    // nothing loops.
    aLocalized->setChecked(!aLocalized->isChecked());
    aLocalizedExecute();
  });
  connect(pmParameters, &QMenu::aboutToShow, this, [this] { pmParametersPopup(); });
  connect(lvParameters, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // In a scroll area the position is relative to the viewport, so it is mapped from there and
    // not from the list, whose header would shift the menu.
    pmParameters->popup(lvParameters->viewport()->mapToGlobal(pos));
  });
}

// The row only borrows the item; the tool's results own it. Once items are replaced or removed the
// list must be refilled before a row is used again. A row out of range gives null.
TVectorItem* TCustomCheckerToolConfig::RowItem(int row) const {
  QTreeWidgetItem* it = lvParameters->topLevelItem(row);
  return it ? static_cast<TVectorItem*>(it->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TCustomCheckerToolConfig::SetRowIcon(QTreeWidgetItem* row, const TVectorItem* item) {
  // An assigned text item gets icon 1, an unassigned one 1 + 4 = 5.
  row->setIcon(0, ResultIcon(ItemKind(item) + (item->Assigned() ? 0 : 4)));
  // The icon's index is kept as plain data as well, next to the item pointer in Qt::UserRole,
  // because a QIcon cannot be asked which one it is.
  row->setData(0, Qt::UserRole + 1, ItemKind(item) + (item->Assigned() ? 0 : 4));
}

// Builds the rows anew, which drops the selection; Update is the lighter way when only values
// changed. Without a tool the list stays empty.
void TCustomCheckerToolConfig::FillParameterList() {
  // Painting is held back until the rows and column widths are done, and must be switched on again
  // at the end or the list would stay frozen.
  lvParameters->setUpdatesEnabled(false);
  lvParameters->clear();
  if (tool_) {
    const TVectorDescriptor& r = tool_->Results();
    for (int i = 0; i < r.Count(); ++i) {
      TVectorItem* item = r.GetItem(i);
      auto* row = new QTreeWidgetItem(lvParameters);
      // The cast to void* starts from TVectorItem*, the type that readers cast back to; storing a
      // derived pointer here could give them a wrong address.
      row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
      SetRowIcon(row, item);
      // The first column shows the caption or the plain name, so a change of the localized switch
      // needs a refill.
      row->setText(0, ToQ(aLocalized->isChecked() ? item->Caption() : item->Name()));
      row->setText(1, ToQ(item->GetAsText()));
      row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      row->setText(2, ToQ(item->MeasurementUnit()));
      row->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    }
  }
  // The names whole, the units as wide as they and the header need.
  lvParameters->resizeColumnToContents(0);
  lvParameters->resizeColumnToContents(2);
  lvParameters->setUpdatesEnabled(true);
}

// Renews the icon and value of the rows already there and keeps the selection. It neither adds nor
// removes rows nor touches names and units, so a changed set of results needs FillParameterList.
void TCustomCheckerToolConfig::Update() {
  QWidget::update();
  for (int i = 0; i < lvParameters->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvParameters->topLevelItem(i);
    if (TVectorItem* item = RowItem(i)) {
      SetRowIcon(row, item);
      row->setText(1, ToQ(item->GetAsText()));
    }
  }
}

void TCustomCheckerToolConfig::aPrecisionExecute() {
  auto rows = lvParameters->selectedItems();
  if (!tool_ || rows.isEmpty()) return;
  TVectorItem* first = static_cast<TVectorItem*>(rows.first()->data(0, Qt::UserRole).value<void*>());
  // The box opens with the first selected row's precision; the number entered then goes to every
  // selected row.
  int32_t n = first ? first->Precision() : 0;
  // A text that is no integer changes nothing, like a cancelled box.
  if (!InputInteger("Configuration", "Number of decimals", n, this)) return;
  // Marked before the loop, so the results count as changed even if some row fails below.
  tool_->Results().Changed = true;
  for (QTreeWidgetItem* row : rows) {
    // Each row has its own try, so an item that throws keeps its old text while the remaining rows
    // are still set.
    try {
      auto* item = static_cast<TVectorItem*>(row->data(0, Qt::UserRole).value<void*>());
      item->SetPrecision(n);
      row->setText(1, ToQ(item->GetAsText()));
    } catch (...) {
    }
  }
}

void TCustomCheckerToolConfig::aMeasurementUnitExecute() {
  auto rows = lvParameters->selectedItems();
  if (!tool_ || rows.isEmpty()) return;
  // The unit is taken from the cell and written back to it below, since Update does not refresh
  // that column.
  QString unit = rows.first()->text(2);
  if (!ZylPrompt().InputQuery("Configuration", "Unit", unit, this)) return;
  tool_->Results().Changed = true;
  for (QTreeWidgetItem* row : rows) {
    auto* item = static_cast<TVectorItem*>(row->data(0, Qt::UserRole).value<void*>());
    item->SetMeasurementUnit(ToStd(unit));
    row->setText(2, unit);
  }
}

void TCustomCheckerToolConfig::aLocalizedExecute() { SetLocalizedNames(!aLocalized->isChecked()); }

void TCustomCheckerToolConfig::LocalizationChanged(bool on) {
  aLocalized->setChecked(on);
  // The check must be set before this call, because the refill reads it to choose between captions
  // and names.
  FillParameterList();
}

void TCustomCheckerToolConfig::pmParametersPopup() {
  // Both commands need at least one row, so they are greyed each time the menu opens without a
  // selection.
  const bool sel = !lvParameters->selectedItems().isEmpty();
  aPrecision->setEnabled(sel);
  aMeasurementUnit->setEnabled(sel);
}

// ---- result reference ----

void TCustomCheckerToolConfig::ShowResultReference() {
  if (!tool_) return;
  TCustomCheckerTool& tool = *tool_;
  // Decides what "no reference" is called for this tool: the global entry for 3D tools, the pixels
  // entry for the rest.
  const bool need3D = tool.NeededReferenceKinds.Kind3D;
  const std::string noRef = need3D ? kGlobalEntry : kPixelsEntry;
  TTextList names;
  ListReferenceTools(tool.Checker(), names,
                     KindBits(tool.ProvidedReferenceKinds.Kind2D, tool.ProvidedReferenceKinds.Kind3D),
                     &tool);
  if (!need3D || tool.ArrayImage) names.insert(names.begin(), noRef);
  // Inserted last and therefore first in the list. With the tools A and B a 2D tool shows
  // incoming, pixels, A, B, and the 0 selected below relies on that order.
  names.insert(names.begin(), kIncomingEntry);
  cbResultReference->clear();
  cbResultReference->addItems(ToQStringList(names));
  int sel = -1;
  // Compared before the null case, so a tool with neither reference shows the incoming entry and
  // not the pixels one.
  if (tool.ResultReference() == tool.Reference())
    sel = 0;
  else if (tool.ResultReference())
    sel = cbResultReference->findText(ToQ(tool.ResultReference()->GetName()));
  else
    sel = cbResultReference->findText(ToQ(noRef));
  // A reference that is not listed, or a "no reference" entry left out for a 3D tool without an
  // array image, falls back to the incoming entry.
  cbResultReference->setCurrentIndex(sel >= 0 ? sel : 0);
  gbResultReference->setVisible(true);
}

void TCustomCheckerToolConfig::ApplyResultReference() {
  if (!tool_) return;
  const QString t = cbResultReference->currentText();
  // Incoming is resolved to the reference the tool has at this moment, so a new reference has to
  // be applied to the tool before this runs.
  if (cbResultReference->currentIndex() < 0 || t == kIncomingEntry)
    tool_->SetResultReference(tool_->Reference());
  else if (t == kPixelsEntry || t == kGlobalEntry)
    tool_->SetResultReference(nullptr);
  else
    tool_->SetResultReference(tool_->Checker().FindTool(ToStd(t)));
}

// ---- reference and tool combos ----

void TCustomCheckerToolConfig::FillReferenceCombo(TCustomCheckerTool& tool, int kinds,
                                                  QComboBox* combo) {
  TTextList names;
  ListReferenceTools(tool.Checker(), names, kinds, &tool);
  // At most one fixed entry leads the tools: incoming inside a tool box, else pixels when bit 2 of
  // kinds is clear, else global if the tool has an array image. In the remaining case the combo
  // may end up empty.
  if (tool.IsInToolBox())
    names.insert(names.begin(), kIncomingEntry);
  else if (!(kinds & 2))
    names.insert(names.begin(), kPixelsEntry);
  else if (tool.ArrayImage)
    names.insert(names.begin(), kGlobalEntry);
  combo->clear();
  combo->addItems(ToQStringList(names));
  const int i = tool.Reference() ? combo->findText(ToQ(tool.Reference()->GetName())) : -1;
  // An unknown or null reference selects the first entry, which is the fixed one where there is
  // one; an empty combo gets -1.
  combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
}

void TCustomCheckerToolConfig::FillToolReferenceCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  FillReferenceCombo(tool, KindBits(tool.NeededReferenceKinds.Kind2D, tool.NeededReferenceKinds.Kind3D),
                     combo);
}

void TCustomCheckerToolConfig::ApplyReferenceCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  const QString t = combo->currentText();
  // All three fixed entries, and the empty text of an empty combo, mean a null reference; other
  // texts are looked up as tool names.
  if (t == kPixelsEntry || t == kGlobalEntry || t == kIncomingEntry || t.isEmpty())
    tool.SetReference(nullptr);
  else
    tool.SetReference(tool.Checker().FindTool(ToStd(t)));
}

void TCustomCheckerToolConfig::FillToolCombo(TCustomCheckerTool& tool, QComboBox* combo,
                                             const TCustomCheckerTool* selected) {
  TTextList names;
  // Only the tools listed for this one are offered, so a selected tool outside that list is
  // replaced by the first entry.
  ListToolsBefore(tool.Checker(), names, &tool);
  combo->clear();
  combo->addItems(ToQStringList(names));
  const int i = selected ? combo->findText(ToQ(selected->GetName())) : -1;
  combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
}

TCustomCheckerTool* TCustomCheckerToolConfig::GetComboTool(TCustomCheckerTool& tool,
                                                            QComboBox* combo) const {
  if (combo->currentIndex() < 0) return nullptr;
  // Tools are found again by name and not by a stored pointer, so the combo holds nothing that
  // could dangle when a tool goes.
  return tool.Checker().FindTool(ToStd(combo->currentText()));
}

// ---- compound pickers ----

void TCustomCheckerToolConfig::SetupPicker(TPickKind kind, QComboBox* toolCombo,
                                           QComboBox* itemCombo, const TVectorPointItem& ref,
                                           int extra, bool enabled) {
  // Both combos are emptied before the tests, so a disabled picker shows nothing and GetPicked
  // returns a default item for it.
  toolCombo->clear();
  itemCombo->clear();
  if (!enabled || !tool_) return;
  TTextList names;
  ListKindResultTools(tool_->Checker(), names, tool_, kind, extra);
  toolCombo->addItems(ToQStringList(names));
  const int ti = ref.Tool ? toolCombo->findText(ToQ(ref.Tool->GetName())) : -1;
  // An empty list keeps the index at -1 even when 0 is asked for, and GetComboTool then returns
  // null.
  toolCombo->setCurrentIndex(ti >= 0 ? ti : 0);
  TCustomCheckerTool* chosen = GetComboTool(*tool_, toolCombo);
  if (!chosen) return;
  const auto entries = ListKindItems(*chosen, kind, extra);
  for (const auto& e : entries) itemCombo->addItem(ToQ(e.Caption));
  const int ii = IndexOfRefByName(entries, ref.Name);
  itemCombo->setCurrentIndex(ii);
}

TVectorPointItem TCustomCheckerToolConfig::GetPicked(TPickKind kind, QComboBox* toolCombo,
                                                     QComboBox* itemCombo, int extra) const {
  TVectorPointItem out;
  if (!tool_) return out;
  TCustomCheckerTool* chosen = GetComboTool(*tool_, toolCombo);
  if (!chosen) return out;
  // The combo holds captions only, so the entries are listed again and picked by position. Kind
  // and extra must be those the combo was filled with, or the position would point to another
  // item.
  const auto entries = ListKindItems(*chosen, kind, extra);
  const int i = itemCombo->currentIndex();
  // The bounds test covers results that shrank since the combo was filled; the default item is
  // returned then.
  if (i >= 0 && i < static_cast<int>(entries.size())) out = entries[static_cast<size_t>(i)];
  return out;
}

void TCustomCheckerToolConfig::RefreshItems(TPickKind kind, QComboBox* toolCombo,
                                            QComboBox* itemCombo, int extra) {
  // Read before the clear, which would lose it. The choice is carried over by caption, so a
  // like-named item of the newly chosen tool stays selected.
  const QString keep = itemCombo->currentText();
  itemCombo->clear();
  if (!tool_) return;
  TCustomCheckerTool* chosen = GetComboTool(*tool_, toolCombo);
  if (!chosen) return;
  const auto entries = ListKindItems(*chosen, kind, extra);
  for (const auto& e : entries) itemCombo->addItem(ToQ(e.Caption));
  itemCombo->setCurrentIndex(IndexOfRefByCaption(entries, ToStd(keep)));
}

void TCustomCheckerToolConfig::FillResultCombo(TCustomCheckerTool& tool, QComboBox* combo,
                                               const std::string& caption) {
  TTextList caps;
  ListToolResultCaptions(tool, caps);
  combo->clear();
  combo->addItems(ToQStringList(caps));
  const int i = combo->findText(ToQ(caption));
  combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
}

void TCustomCheckerToolConfig::SelectResultItem(TCustomCheckerTool& tool, QComboBox* combo,
                                                const TVectorItem* item) {
  std::string cap;
  // A null item stands for the tool's first result.
  if (item)
    cap = item->Caption();
  else if (tool.Results().Count())
    cap = tool.Results().GetItem(0)->Caption();
  FillResultCombo(tool, combo, cap);
}

TVectorItem* TCustomCheckerToolConfig::GetComboResultItem(TCustomCheckerTool& tool,
                                                          QComboBox* combo) const {
  if (combo->currentIndex() < 0) return nullptr;
  // The way back from the text FillResultCombo put in; both sides have to use captions.
  return tool.Results().FindByCaption(ToStd(combo->currentText()));
}

// ---- value browser ----

bool TCustomCheckerToolConfig::BrowseValueItem(std::string& text) {
  if (!tool_) return false;
  TTextList names;
  ListResultCaptions(tool_->Checker(), tool_, names);
  TChecker& list = tool_->Checker();
  // Gives the dialog the current value of the name under the cursor or selection; a caption that
  // finds no result shows as an empty text.
  auto preview = [&list](const QString& name) {
    TVectorItem* item = list.FindResultItemByCaption(ToStd(name));
    return item ? ToQ(item->GetAsText()) : QString();
  };
  auto pick = PickTagName("Select.....", ToQStringList(names), ToQ(text), this, preview);
  // Text is written only after a pick, so a cancelled dialog leaves the caller's value alone.
  if (!pick) return false;
  text = ToStd(*pick);
  return true;
}

bool TCustomCheckerToolConfig::BrowseValueEdit(QLineEdit* edit) {
  std::string t = ToStd(edit->text());
  if (!BrowseValueItem(t)) return false;
  edit->setText(ToQ(t));
  return true;
}

bool TCustomCheckerToolConfig::BrowseInnerValueItem(std::string& text) {
  // Serves tool boxes only, offering the results of their inner list. The cast also turns down a
  // null tool_.
  auto* box = dynamic_cast<TCustomToolBox*>(tool_);
  if (!box) return false;
  TTextList names;
  ListResultCaptions(box->InnerList(), nullptr, names);
  auto pick = PickTagName("Select.....", ToQStringList(names), ToQ(text), this);
  if (!pick) return false;
  text = ToStd(*pick);
  return true;
}

bool TCustomCheckerToolConfig::BrowseInnerValueEdit(QLineEdit* edit) {
  std::string t = ToStd(edit->text());
  // As in BrowseValueEdit, the edit is rewritten only when something was picked.
  if (!BrowseInnerValueItem(t)) return false;
  edit->setText(ToQ(t));
  return true;
}

}  // namespace zyl
