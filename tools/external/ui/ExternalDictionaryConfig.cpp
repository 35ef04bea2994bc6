#include "tools/external/ui/ExternalDictionaryConfig.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/StrUtils.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/external/ExternalDictionary.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

namespace {

// Our own clipboard subscription beside the base frame's (same owner).
const char kClipboardCode = 0;
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

TExternalDictionaryConfig::TExternalDictionaryConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TExternalDictionaryConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QHBoxLayout(page);
  auto* gbVariants = new QGroupBox("Variants", page);
  gbVariants->setObjectName("gbVariants");
  auto* vl = new QVBoxLayout(gbVariants);
  lvDict = new QTreeWidget(gbVariants);
  lvDict->setObjectName("lvDict");
  lvDict->setHeaderLabels({"#", "Name", "ID"});
  lvDict->setRootIsDecorated(false);
  lvDict->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDict->setColumnWidth(0, 60);
  vl->addWidget(lvDict, 1);
  pmDict = new QMenu(this);
  auto action = [this](const char* name, const QString& caption, const QString& hint) {
    return frameui::Action(this, name, caption, hint);
  };
  aAdd = action("aAdd", "Add", "add new variant");
  aRename = action("aRename", "Rename", "rename selected variant");
  aID = action("aID", "ID", "set ID of selected variant");
  aDelete = action("aDelete", "Delete", "delete selected variant");
  aCurrent = action("aCurrent", "Current", "set current variant");
  aDefault = action("aDefault", "Default", "set default variant");
  aUp = action("aUp", "Up", "move selected variant up");
  aDown = action("aDown", "Down", "move selected variant down");
  aPaste = action("aPaste", "Paste", "paste image from clipboard");
  aLoad = action("aLoad", "Load", "load image from file");
  aClear = action("aClear", "Clear", "clears image");
  for (QAction* a : {aAdd, aRename, aID, aDelete, aCurrent, aDefault, aUp, aDown}) pmDict->addAction(a);
  auto buttons = [&](QWidget* parent, std::initializer_list<QAction*> acts) {
    auto* row = new QHBoxLayout;
    for (QAction* a : acts) {
      auto* b = new QPushButton(a->text(), parent);
      b->setObjectName("b" + a->objectName().mid(1));
      b->setToolTip(a->toolTip());
      connect(b, &QPushButton::clicked, a, &QAction::trigger);
      connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
      row->addWidget(b);
    }
    row->addStretch();
    return row;
  };
  vl->addLayout(buttons(gbVariants, {aAdd, aID, aDefault, aCurrent}));
  lay->addWidget(gbVariants, 1);
  auto* gbSelected = new QGroupBox("Selected Variant", page);
  gbSelected->setObjectName("gbSelectedVariant");
  auto* sl = new QVBoxLayout(gbSelected);
  VariantImage = new TOverlayImageWidget(gbSelected);
  VariantImage->setObjectName("VariantImage");
  VariantImage->setMinimumSize(160, 120);
  // Copy, paste, load and save of the shown image, and its info.
  VariantImage->SetOptions(overlayoption::CopyImage | overlayoption::Paste | overlayoption::LoadFromFile |
                           overlayoption::SaveImage | overlayoption::Info);
  sl->addWidget(VariantImage, 1);
  sl->addLayout(buttons(gbSelected, {aPaste, aLoad, aClear}));
  sl->addWidget(new QLabel("Description", gbSelected));
  mVariantDescription = new QPlainTextEdit(gbSelected);
  mVariantDescription->setObjectName("mVariantDescription");
  mVariantDescription->setMaximumHeight(80);
  sl->addWidget(mVariantDescription);
  lay->addWidget(gbSelected, 1);

  connect(aAdd, &QAction::triggered, this, [this] { aAddExecute(); });
  connect(aRename, &QAction::triggered, this, [this] { aRenameExecute(); });
  connect(aID, &QAction::triggered, this, [this] { aIDExecute(); });
  connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
  connect(aCurrent, &QAction::triggered, this, [this] { aCurrentExecute(); });
  connect(aDefault, &QAction::triggered, this, [this] { aDefaultExecute(); });
  connect(aUp, &QAction::triggered, this, [this] { aUpExecute(); });
  connect(aDown, &QAction::triggered, this, [this] { aDownExecute(); });
  connect(aPaste, &QAction::triggered, this, [this] { aPasteExecute(); });
  connect(aLoad, &QAction::triggered, this, [this] { aLoadExecute(); });
  connect(aClear, &QAction::triggered, this, [this] { aClearExecute(); });
  connect(lvDict, &QTreeWidget::itemSelectionChanged, this, [this] {
    StoreShown();
    ShowSelected();
    UpdateActions();
  });
  connect(lvDict, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { aRenameExecute(); });
  lvDict->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvDict, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ZylPrompt().PopupMenu(*pmDict, lvDict->viewport()->mapToGlobal(p)); });
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &kClipboardCode);
  UpdateActions();
}

TExternalDictionaryConfig::~TExternalDictionaryConfig() {
  UnsubscribeClipboardChange(this, &kClipboardCode);
  VariantImage->SetBitmap(nullptr);
  if (auto* t = dynamic_cast<TExternalDictionary*>(Tool())) t->OnFrameRefresh = nullptr;
}

QTreeWidgetItem* TExternalDictionaryConfig::Selected() const {
  const auto sel = lvDict->selectedItems();
  return sel.size() == 1 ? sel.first() : nullptr;
}

void TExternalDictionaryConfig::Renumber() {
  for (int i = 0; i < lvDict->topLevelItemCount(); ++i) {
    QTreeWidgetItem* r = lvDict->topLevelItem(i);
    r->setText(0, QString::number(i + 1) + (i == defaultRow_ ? " *" : ""));
    r->setIcon(0, i == currentRow_ ? style()->standardIcon(QStyle::SP_MediaPlay) : QIcon());
  }
}

void TExternalDictionaryConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalDictionary&>(tool);
  const int keep = Selected() ? lvDict->indexOfTopLevelItem(Selected()) : 0;
  QSignalBlocker block(lvDict);
  VariantImage->SetBitmap(nullptr);
  shownRow_ = nullptr;
  images_.clear();
  descriptions_.clear();
  lvDict->clear();
  const TDictionary& d = t.Dictionary();
  for (int i = 0; i < d.Count(); ++i) {
    const TDictionaryItem& e = d.Item(i);
    auto* row = new QTreeWidgetItem({QString(), Q(e.Name), Q(e.ID)});
    lvDict->addTopLevelItem(row);
    if (e.Image) {
      auto copy = std::make_shared<TBitmap>();
      copy->Assign(*e.Image);
      images_[row] = copy;
    }
    descriptions_[row] = Q(e.Description);
  }
  defaultRow_ = t.DefaultIndex();
  currentRow_ = t.CurrentIndex();
  Renumber();
  if (QTreeWidgetItem* r = lvDict->topLevelItem(keep < lvDict->topLevelItemCount() ? keep : 0)) r->setSelected(true);
  ShowSelected();
  changed_ = false;
  t.OnFrameRefresh = [this] {
    if (!changed_ && Tool()) ToolToControls(*Tool());
  };
  UpdateActions();
}

void TExternalDictionaryConfig::StoreShown() {
  if (!shownRow_) return;
  descriptions_[shownRow_] = DescriptionOfMemo();
}

// The description is the comma text of the memo's lines.
QString TExternalDictionaryConfig::DescriptionOfMemo() const {
  const QString text = mVariantDescription->toPlainText();
  std::vector<std::string> lines;
  if (!text.isEmpty())
    for (const QString& l : text.split('\n')) lines.push_back(S(l));
  return Q(ToCommaText(lines));
}

void TExternalDictionaryConfig::ShowDescription(const QString& description) {
  QStringList lines;
  for (const std::string& l : FromCommaText(S(description))) lines << Q(l);
  mVariantDescription->setPlainText(lines.join('\n'));
}

void TExternalDictionaryConfig::ShowSelected() {
  StoreShown();  // what was typed stays when the image changes
  QTreeWidgetItem* r = Selected();
  shownRow_ = r;
  auto it = r ? images_.find(r) : images_.end();
  VariantImage->SetBitmap(it != images_.end() ? it->second.get() : nullptr);
  ShowDescription(r ? descriptions_[r] : QString());
  mVariantDescription->setEnabled(r != nullptr);
  VariantImage->setEnabled(r != nullptr);
}

void TExternalDictionaryConfig::UpdateActions() {
  const auto sel = lvDict->selectedItems();
  const bool one = sel.size() == 1;
  aRename->setEnabled(!sel.isEmpty() && !changed_);
  aID->setEnabled(one);
  aDefault->setEnabled(one);
  aCurrent->setEnabled(one && !changed_);
  aDelete->setEnabled(!sel.isEmpty());
  aUp->setEnabled(!sel.isEmpty());
  aDown->setEnabled(!sel.isEmpty());
  aPaste->setEnabled(one && ClipboardHasBitmap());
  aLoad->setEnabled(one);
  aClear->setEnabled(one && images_.count(sel.first()) && images_[sel.first()]);
}

void TExternalDictionaryConfig::MarkChanged() {
  changed_ = true;
  Renumber();
  UpdateActions();
}

bool TExternalDictionaryConfig::NameUsable(const QString& name, const QTreeWidgetItem* except) const {
  if (!IsValidName(S(name))) return false;
  for (int i = 0; i < lvDict->topLevelItemCount(); ++i)
    if (lvDict->topLevelItem(i) != except && lvDict->topLevelItem(i)->text(1) == name) return false;
  return true;
}

void TExternalDictionaryConfig::aAddExecute() {
  QString name;
  if (!ZylPrompt().InputQuery("Dictionary", "Name", name, this)) return;
  name = name.trimmed();
  if (!NameUsable(name, nullptr)) return;
  QTreeWidgetItem* sel = Selected();
  const int at = sel ? lvDict->indexOfTopLevelItem(sel) + 1 : lvDict->topLevelItemCount();
  auto* row = new QTreeWidgetItem({QString(), name, QString::number(at + 1)});
  lvDict->insertTopLevelItem(at, row);
  if (currentRow_ >= at && lvDict->topLevelItemCount() > 1) ++currentRow_;
  if (defaultRow_ >= at && lvDict->topLevelItemCount() > 1) ++defaultRow_;
  lvDict->clearSelection();
  row->setSelected(true);
  MarkChanged();
}

void TExternalDictionaryConfig::aRenameExecute() {
  QTreeWidgetItem* r = Selected();
  auto* t = dynamic_cast<TExternalDictionary*>(Tool());
  if (!r || !t || changed_) return;
  QString name = r->text(1);
  if (!ZylPrompt().InputQuery("Dictionary", "Name", name, this)) return;
  name = name.trimmed();
  if (name == r->text(1) || !NameUsable(name, r)) return;
  const std::string old = S(r->text(1));
  r->setText(1, name);
  // The tools using this one keep their settings under the new name at once, and so does
  // the entry (its description and image follow it).
  t->Checker().RenameVariant(*t, old, S(name));
  const int i = t->Dictionary().IndexOfName(old);
  if (i >= 0) t->Dictionary().Item(i).Name = S(name);
  t->PublishDictionary();
}

void TExternalDictionaryConfig::aIDExecute() {
  QTreeWidgetItem* r = Selected();
  if (!r) return;
  QString id = r->text(2);
  if (!ZylPrompt().InputQuery("Dictionary", "ID", id, this)) return;
  r->setText(2, id.trimmed());
  MarkChanged();
}

void TExternalDictionaryConfig::aDeleteExecute() {
  auto* t = dynamic_cast<TExternalDictionary*>(Tool());
  for (int i = lvDict->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* r = lvDict->topLevelItem(i);
    if (!r->isSelected()) continue;
    if (t) t->Checker().DeleteVariant(*t, S(r->text(1)));
    if (r == shownRow_) {
      VariantImage->SetBitmap(nullptr);
      shownRow_ = nullptr;
    }
    images_.erase(r);
    descriptions_.erase(r);
    if (currentRow_ > i) --currentRow_;
    if (defaultRow_ > i) --defaultRow_;
    delete r;
  }
  if (currentRow_ >= lvDict->topLevelItemCount()) currentRow_ = 0;
  if (defaultRow_ >= lvDict->topLevelItemCount()) defaultRow_ = 0;
  MarkChanged();
}

void TExternalDictionaryConfig::aDefaultExecute() {
  if (QTreeWidgetItem* r = Selected()) {
    defaultRow_ = lvDict->indexOfTopLevelItem(r);
    MarkChanged();
  }
}

void TExternalDictionaryConfig::aCurrentExecute() {
  QTreeWidgetItem* r = Selected();
  auto* t = dynamic_cast<TExternalDictionary*>(Tool());
  if (!r || !t || changed_) return;
  currentRow_ = lvDict->indexOfTopLevelItem(r);
  Renumber();
  t->SelectByName(S(r->text(1)));
  if (Tool()) ToolToControls(*Tool());
}

void TExternalDictionaryConfig::Move(int delta) {
  const int n = lvDict->topLevelItemCount();
  QTreeWidgetItem* cur = lvDict->topLevelItem(currentRow_);
  QTreeWidgetItem* def = lvDict->topLevelItem(defaultRow_);
  QSignalBlocker block(lvDict);
  for (int k = 0; k < n; ++k) {
    const int i = delta < 0 ? k : n - 1 - k;
    QTreeWidgetItem* r = lvDict->topLevelItem(i);
    const int j = i + delta;
    if (!r->isSelected() || j < 0 || j >= n || lvDict->topLevelItem(j)->isSelected()) continue;
    lvDict->takeTopLevelItem(i);
    lvDict->insertTopLevelItem(j, r);
    r->setSelected(true);
  }
  currentRow_ = cur ? lvDict->indexOfTopLevelItem(cur) : 0;
  defaultRow_ = def ? lvDict->indexOfTopLevelItem(def) : 0;
  MarkChanged();
}

void TExternalDictionaryConfig::aUpExecute() { Move(-1); }
void TExternalDictionaryConfig::aDownExecute() { Move(1); }

void TExternalDictionaryConfig::aPasteExecute() {
  QTreeWidgetItem* r = Selected();
  if (!r) return;
  std::unique_ptr<TBitmap> bmp = PasteBitmapFromClipboardChecked(this);
  if (!bmp || bmp->Empty()) return;
  images_[r] = std::shared_ptr<TBitmap>(std::move(bmp));
  ShowSelected();
  UpdateActions();
}

void TExternalDictionaryConfig::aLoadExecute() {
  QTreeWidgetItem* r = Selected();
  if (!r) return;
  const QString file = ZylPrompt().OpenPictureName("Load image", QString(), "Images (*.bmp *.jpg *.jpeg)", this);
  if (file.isEmpty()) return;
  auto bmp = std::make_shared<TBitmap>();
  try {
    if (IsJpegFileName(S(file))) {
      if (!LoadBitmapFromJpeg(S(file), *bmp)) return;
    } else {
      bmp->LoadFromFile(S(file));
    }
  } catch (const std::exception&) {
    return;  // a file that does not load changes nothing
  }
  if (bmp->Empty()) return;
  images_[r] = bmp;
  ShowSelected();
  UpdateActions();
}

void TExternalDictionaryConfig::aClearExecute() {
  QTreeWidgetItem* r = Selected();
  if (!r) return;
  VariantImage->SetBitmap(nullptr);
  images_.erase(r);
  ShowSelected();
  UpdateActions();
}

void TExternalDictionaryConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalDictionary*>(Tool());
  if (!t) return;
  StoreShown();
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < lvDict->topLevelItemCount(); ++i)
    entries.emplace_back(S(lvDict->topLevelItem(i)->text(1)), S(lvDict->topLevelItem(i)->text(2)));
  t->Dictionary().Parse(DictionaryToText(entries));
  // Every row's image and description (the frame held them while it was open).
  for (int i = 0; i < lvDict->topLevelItemCount() && i < t->Dictionary().Count(); ++i) {
    QTreeWidgetItem* r = lvDict->topLevelItem(i);
    TDictionaryItem& e = t->Dictionary().Item(i);
    e.Description = S(descriptions_[r]);
    auto img = images_.find(r);
    if (img != images_.end() && img->second) {
      e.Image = std::make_unique<TBitmap>();
      e.Image->Assign(*img->second);
    } else {
      e.Image.reset();
    }
  }
  t->SetIndices(defaultRow_, currentRow_);
  t->PublishDictionary();
  if (t->VariantCount() > 0) t->SelectByName(t->CurrentVariant());
  changed_ = false;
  UpdateActions();
}

}  // namespace zyl
