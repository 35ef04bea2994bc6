// The external dictionary's frame: the entries (variants) with name, ID, default and current
// marks, and the image and description of the single selected entry.
#pragma once

#include <map>
#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TBitmap;
class TOverlayImageWidget;

class TExternalDictionaryConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TExternalDictionaryConfig(QWidget* parent = nullptr);
  ~TExternalDictionaryConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  void aAddExecute();
  void aRenameExecute();
  void aIDExecute();
  void aDeleteExecute();
  void aDefaultExecute();
  void aCurrentExecute();
  void aUpExecute();
  void aDownExecute();
  void aPasteExecute();
  void aLoadExecute();
  void aClearExecute();
  void UpdateActions();
  bool IsChanged() const { return changed_; }

  QTreeWidget* lvDict;
  TOverlayImageWidget* VariantImage;
  QPlainTextEdit* mVariantDescription;
  QAction *aAdd, *aRename, *aID, *aDelete, *aCurrent, *aDefault, *aUp, *aDown, *aPaste, *aLoad, *aClear;
  QMenu* pmDict;

 private:
  QTreeWidgetItem* Selected() const;
  bool NameUsable(const QString& name, const QTreeWidgetItem* except) const;
  void Renumber();
  void ShowSelected();
  QString DescriptionOfMemo() const;
  void ShowDescription(const QString& description);
  void StoreShown();
  void Move(int delta);
  void MarkChanged();
  QTreeWidgetItem* shownRow_ = nullptr;
  int defaultRow_ = 0;
  int currentRow_ = 0;
  bool changed_ = false;
  // Images and descriptions of the rows while the frame is open.
  std::map<QTreeWidgetItem*, std::shared_ptr<TBitmap>> images_;
  std::map<QTreeWidgetItem*, QString> descriptions_;
};

}  // namespace zyl
