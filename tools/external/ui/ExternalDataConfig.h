// The external data tool's frame: the item list with its "Datatype" dialog, the transfers
// between initial values and results, ROI paste and copy, the Reference and the item that
// carries the outgoing system.
#pragma once

#include <QDialog>

#include "checker/ui/CustomCheckerToolConfig.h"

class QRadioButton;

namespace zyl {

class TOverlayColorSelector;

class TDataTypeDlg : public QDialog {
  Q_OBJECT
 public:
  TDataTypeDlg(QWidget* parent, bool editMode, int type, const QString& name);
  QString ItemName() const;
  int ItemType() const;
  QString ItemValue() const;

  QLineEdit* eAlias;
  QLineEdit* eValue;
  QRadioButton* rbType[9];  // by type code
  QPushButton* bOK;
  QPushButton* bCancel;
};

class TExternalDataConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TExternalDataConfig(QWidget* parent = nullptr);
  ~TExternalDataConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  void aNewExecute();
  void aEditExecute();
  void aDeleteExecute();
  void aUpExecute();
  void aDownExecute();
  void Transfer(bool all);
  void TransferBack(bool all);
  void aPasteROIExecute();
  void aCopyROIExecute();
  void UpdateActions();
  bool Modified() const { return modified_; }

  QGroupBox* gbExternal;
  QCheckBox* cbPersistent;
  QCheckBox* cbInitValueOnReset;
  QCheckBox* cbTransferPaste;
  QTreeWidget* lvData;
  QPushButton *bTransferAll, *bTransferBackAll, *bTransfer, *bTransferBack, *bPasteROI, *bCopyROI;
  QComboBox* cbReference;
  QComboBox* cbChildRef;
  TOverlayColorSelector* OverlayColorSelector;
  QAction *aNew, *aEdit, *aUp, *aDown, *aDelete, *aTransfer, *aTransferBack, *aTransferAll, *aTransferBackAll,
      *aCopyROI, *aPasteROI;
  QMenu* pmData;

 private:
  QTreeWidgetItem* MakeRow(const QString& name, int type, const QString& value, int icon);
  // The tool's item-name check, and no other entry not yet applied has the name.
  bool NameAccepted(const QString& name, const QTreeWidgetItem* except) const;
  void FillChildRef();
  void Move(int delta);
  void MarkModified();
  QList<QTreeWidgetItem*> Rows(bool all) const;
  bool modified_ = false;
};

}  // namespace zyl
