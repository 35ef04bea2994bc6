// The rows of a tool list for a Qt item view: one row per tool that passes the row filter,
// in list order, following the list's row notifications.  Notifications that arrive on
// another thread are handed to the model's thread first.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <set>
#include <vector>

#include "foundation/Signal.h"

namespace zyl {

class TChecker;
class TCustomCheckerTool;

class TCheckerToolModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum TColumn { colStatus, colTime, colName, colType, colImage, colReference, colGuard, colGroup,
                 colCount };
  enum TRole { StateImageRole = Qt::UserRole + 1, RowIconRole, ToolRole };

  explicit TCheckerToolModel(QObject* parent = nullptr);
  ~TCheckerToolModel() override;

  void SetChecker(TChecker* list);
  TChecker* Checker() const { return list_; }
  // Decides which tools get rows; none lets every tool pass.  Call Refresh after a change.
  void SetFilter(std::function<bool(const TCustomCheckerTool&)> filter);
  // Rebuilds every row.
  void Refresh();

  TCustomCheckerTool* ToolAt(int row) const;
  int RowOf(const TCustomCheckerTool* tool) const;
  // The row of the tool at a list index; -1 when it has none.
  int RowOfIndex(int listIndex) const;
  // Tells the views that the row of the tool changed.
  void UpdateTool(const TCustomCheckerTool* tool);
  void UpdateAllRows();

  // State image index: 0..3 the four states, 4 inactive, 6..9 the states of a manual tool.
  static int StateImage(const TCustomCheckerTool& tool);
  // Row icon: 0 scripts, 1 threaded, 2 both, -1 none.
  static int RowIcon(const TCustomCheckerTool& tool);
  static QString CellText(const TCustomCheckerTool& tool, int column);
  static QIcon StateIcon(int stateImage);
  static QIcon KindIcon(int rowIcon);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  bool Passes(const TCustomCheckerTool& tool) const;
  void Added(int index, int count);
  void Deleted(int index, int count);
  void Moved(int from, int to, int count);
  void Changed(int index);
  void Connect();
  // Runs f now on the model's thread, else queued there (dropped when the list changed).
  void OnOwnThread(std::function<void()> f);

  TChecker* list_ = nullptr;
  unsigned generation_ = 0;
  std::vector<TCustomCheckerTool*> rows_;
  std::function<bool(const TCustomCheckerTool&)> filter_;
  std::vector<TConnection> connections_;
  void FlushChanges();
  std::vector<const TCustomCheckerTool*> pending_;
  std::set<const TCustomCheckerTool*> pendingSet_;
  bool flushQueued_ = false;
};

}  // namespace zyl
