/*
 * Presents a tool list to a Qt view as a flat table of tool pointers. SetChecker subscribes to the
 * list's signals; the add, delete and move handlers then patch rows_ in step with the list, or
 * fall back to Refresh when a filter is set, the call comes from another thread or the indexes do
 * not fit. Change notifications are gathered in pending_ and go out as dataChanged from one queued
 * FlushChanges. Cell texts and icon choices are computed from the live tool whenever the view
 * asks, so rows_ holds pointers and no copied values.
 */
#include "toolui/CheckerToolModel.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThread>

#include <algorithm>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "foundation/NamedValues.h"

namespace zyl {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TCheckerToolModel::TCheckerToolModel(QObject* parent) : QAbstractItemModel(parent) {}

TCheckerToolModel::~TCheckerToolModel() = default;

// The old connections go first, so that the previous list can no longer reach this model. Raising
// generation_ then voids calls queued for that list, and Refresh fills the rows from the new one.
// A null list is allowed and leaves the model empty.
void TCheckerToolModel::SetChecker(TChecker* list) {
  connections_.clear();
  ++generation_;
  list_ = list;
  Connect();
  Refresh();
}

void TCheckerToolModel::Connect() {
  if (!list_) return;
  connections_.push_back(list_->OnToolsAdded.Connect([this](int i, int n) { Added(i, n); }));
  connections_.push_back(list_->OnToolsDeleted.Connect([this](int i, int n) { Deleted(i, n); }));
  connections_.push_back(
      list_->OnToolsMoved.Connect([this](int f, int t, int n) { Moved(f, t, n); }));
  connections_.push_back(
      list_->OnToolRenamed.Connect([this](int i, const std::string&) { Changed(i); }));
  connections_.push_back(list_->OnToolChanged.Connect([this](int i) { Changed(i); }));
  // A reset may be signalled from another thread, while the begin/end reset calls must run on the
  // model's own thread.
  connections_.push_back(list_->OnListReset.Connect([this] {
    OnOwnThread([this] { Refresh(); });
  }));
}

void TCheckerToolModel::OnOwnThread(std::function<void()> f) {
  if (QThread::currentThread() == thread()) {
    f();
    return;
  }
  // The queued call runs later, when the model may be gone or may show another list. It therefore
  // carries a guarded pointer and the generation of this moment, and does nothing if either no
  // longer holds.
  QPointer<TCheckerToolModel> self(this);
  unsigned gen = generation_;
  QMetaObject::invokeMethod(
      this,
      [self, gen, f = std::move(f)] {
        if (self && self->generation_ == gen) f();
      },
      Qt::QueuedConnection);
}

void TCheckerToolModel::SetFilter(std::function<bool(const TCustomCheckerTool&)> filter) {
  filter_ = std::move(filter);
}

bool TCheckerToolModel::Passes(const TCustomCheckerTool& tool) const {
  return !filter_ || filter_(tool);
}

void TCheckerToolModel::Refresh() {
  // Waiting changes are dropped because the reset makes the views read everything again. A flush
  // that is already queued stays queued: it finds an empty set and emits nothing, or takes the
  // changes that came after this point.
  pending_.clear();
  pendingSet_.clear();
  beginResetModel();
  rows_.clear();
  if (list_) {
    rows_.reserve(list_->Count());
    for (int i = 0; i < list_->Count(); ++i)
      if (TCustomCheckerTool* t = list_->GetTool(i); Passes(*t)) rows_.push_back(t);
  }
  endResetModel();
}

// Patches the rows in place only on the model's thread and without a filter, since row and list
// index are the same only then. From another thread the indexes could be stale when the call runs,
// so a full rebuild is queued instead.
void TCheckerToolModel::Added(int index, int count) {
  if (QThread::currentThread() != thread() || filter_) {
    OnOwnThread([this] { Refresh(); });
    return;
  }
  if (index < 0 || index > static_cast<int>(rows_.size()) || count <= 0) return Refresh();
  beginInsertRows({}, index, index + count - 1);
  for (int k = 0; k < count; ++k)
    rows_.insert(rows_.begin() + index + k, list_->GetTool(index + k));
  endInsertRows();
  // Positions below shift.
  if (index + count < static_cast<int>(rows_.size()))
    emit dataChanged(this->index(index + count, colStatus),
                     this->index(static_cast<int>(rows_.size()) - 1, colStatus));
}

void TCheckerToolModel::Deleted(int index, int count) {
  if (QThread::currentThread() != thread() || filter_) {
    OnOwnThread([this] { Refresh(); });
    return;
  }
  if (index < 0 || count <= 0 || index + count > static_cast<int>(rows_.size())) return Refresh();
  beginRemoveRows({}, index, index + count - 1);
  rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
  endRemoveRows();
  if (index < static_cast<int>(rows_.size()))
    emit dataChanged(this->index(index, colStatus),
                     this->index(static_cast<int>(rows_.size()) - 1, colStatus));
}

void TCheckerToolModel::Moved(int from, int to, int count) {
  if (QThread::currentThread() != thread() || filter_) {
    OnOwnThread([this] { Refresh(); });
    return;
  }
  int n = static_cast<int>(rows_.size());
  if (count != 1 || from < 0 || to < 0 || from >= n || to >= n) return Refresh();
  if (from == to) return;
  // Qt wants the destination as the row before which the item goes, counted before the move.
  // Moving row 1 to row 3 therefore passes 4, while moving 3 to 1 passes 1. The erase and insert
  // below use the final position, because the erase has already closed the gap.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  TCustomCheckerTool* t = rows_[from];
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + to, t);
  endMoveRows();
  // Every row between the two places has a new position number, so the whole span is redrawn.
  int lo = std::min(from, to), hi = std::max(from, to);
  emit dataChanged(this->index(lo, 0), this->index(hi, colCount - 1));
}

// Takes a list index and remembers the tool itself, so that moves before the flush do not redirect
// the update to another row. The filter is not run again here; that takes a Refresh.
void TCheckerToolModel::Changed(int listIndex) {
  if (QThread::currentThread() != thread()) {
    // The tool may have gone by then: find it again by its index on the UI thread.
    OnOwnThread([this, listIndex] { Changed(listIndex); });
    return;
  }
  if (!list_ || listIndex < 0 || listIndex >= list_->Count()) return;
  // Changes while the list runs come in bursts: rows are refreshed once per turn of the event
  // loop, so a run never waits for the view.
  const TCustomCheckerTool* tool = list_->GetTool(listIndex);
  // The set keeps a tool that changes many times in one turn from being listed more than once.
  if (pendingSet_.insert(tool).second) pending_.push_back(tool);
  if (!flushQueued_) {
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { FlushChanges(); }, Qt::QueuedConnection);
  }
}

void TCheckerToolModel::FlushChanges() {
  // Cleared before any signal goes out, so that a change raised by a view's reaction queues a new
  // flush instead of being lost.
  flushQueued_ = false;
  std::vector<const TCustomCheckerTool*> tools;
  tools.swap(pending_);
  pendingSet_.clear();
  std::vector<int> rows;
  // One changed tool is looked up directly. For several, a single pass over the rows with a set
  // avoids a search per tool.
  if (tools.size() == 1) {
    if (int r = RowOf(tools.front()); r >= 0) rows.push_back(r);
  } else {
    std::set<const TCustomCheckerTool*> wanted(tools.begin(), tools.end());
    for (size_t r = 0; r < rows_.size(); ++r)
      if (wanted.count(rows_[r])) rows.push_back(static_cast<int>(r));
  }
  std::sort(rows.begin(), rows.end());
  // Neighbouring rows are joined into one signal: changed rows 2, 3, 4 and 7 give two signals, for
  // 2 to 4 and for 7 alone.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    emit dataChanged(index(rows[i], 0), index(rows[j], colCount - 1));
    i = j + 1;
  }
}

TCustomCheckerTool* TCheckerToolModel::ToolAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

// Gives -1 for null and for a tool without a row. The comparison with rows_[i] matters while a
// queued Refresh is still waiting: the list may already be in a new order, and its index would
// then point to another tool's row.
int TCheckerToolModel::RowOf(const TCustomCheckerTool* tool) const {
  if (!tool) return -1;
  // Rows are in list order: without a filter the row is the list index.
  if (list_ && !filter_) {
    int i = list_->IndexOf(tool);
    return i >= 0 && i < static_cast<int>(rows_.size()) && rows_[i] == tool ? i : -1;
  }
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == tool) return static_cast<int>(i);
  return -1;
}

int TCheckerToolModel::RowOfIndex(int listIndex) const {
  if (!list_ || listIndex < 0 || listIndex >= list_->Count()) return -1;
  return RowOf(list_->GetTool(listIndex));
}

void TCheckerToolModel::UpdateTool(const TCustomCheckerTool* tool) {
  int row = RowOf(tool);
  if (row >= 0) emit dataChanged(index(row, 0), index(row, colCount - 1));
}

void TCheckerToolModel::UpdateAllRows() {
  if (!rows_.empty())
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, colCount - 1));
}

int TCheckerToolModel::StateImage(const TCustomCheckerTool& tool) {
  // Manual tools use a second set of images six places up, so an executed manual tool gives 7.
  // Inactive has one image, 4, for both kinds.
  int base = tool.ManualExecute ? 6 : 0;
  switch (tool.State()) {
    case toolstate::Executed: return base + 1;
    case toolstate::Guarded: return base + 2;
    case toolstate::Error: return base + 3;
    case toolstate::Inactive: return 4;
    default: return base;
  }
}

int TCheckerToolModel::RowIcon(const TCustomCheckerTool& tool) {
  bool scripts = tool.Scripts().ActiveCount() > 0;
  bool threaded = tool.ThreadExecute;
  if (scripts && threaded) return 2;
  if (scripts) return 0;
  if (threaded) return 1;
  return -1;
}

QString TCheckerToolModel::CellText(const TCustomCheckerTool& tool, int column) {
  switch (column) {
    case colStatus: {
      // Positions are shown from 1 and are list positions, not row numbers, so with a filter the
      // visible numbers can have gaps.
      int pos = tool.Checker().IndexOf(&tool) + 1;
      QString s = QString::number(pos);
      if (tool.HasManualOverride()) s += " *";  // a logic tool set by hand
      return s;
    }
    case colTime:
      return tool.AnalyzeTimeItem() ? Q(tool.AnalyzeTimeItem()->GetAsText()) : QString();
    case colName:
      if (TConfigVariantTool* v = tool.ConfigVariant())
        return QString("%1 - %2").arg(Q(tool.GetName()), Q(v->CurrentVariant()));
      return Q(tool.GetName());
    case colType: {
      QString type = Q(ToolTypeName(tool.ClassName()));
      if (!tool.TemplateName().empty())
        return QString("%1 - %2").arg(Q(tool.TemplateName()), type);
      return type;
    }
    case colImage: {
      // A tool with an image reference shows the name of the tool owning the referenced item;
      // otherwise the image index is shown from 1. The colour plane follows as a suffix, so image
      // index 2 with plane 1 reads "3.H".
      QString s;
      if (TVectorItem* ref = tool.ImageRef()) {
        TCustomCheckerTool* owner = TChecker::ToolOfItem(ref);
        s = owner ? Q(owner->GetName()) : QString();
      } else {
        s = QString::number(tool.GetImageIndex() + 1);
      }
      switch (tool.GetColorPlane()) {
        case 1: s += ".H"; break;
        case 2: s += ".S"; break;
        case 3: s += ".I"; break;
        default: break;
      }
      return s;
    }
    case colReference:
      return tool.Reference() ? Q(tool.Reference()->GetName()) : QString();
    case colGuard:
      if (!tool.HasGuard()) return {};
      if (tool.InvGuard) return QString("%1 %2").arg(Q(tool.GetGuardCaption()), "INV");
      return Q(tool.GetGuardCaption());
    case colGroup:
      return Q(tool.Group());
    default:
      return {};
  }
}

QIcon TCheckerToolModel::StateIcon(int stateImage) {
  // The icons are shared by all models and drawn on first request, because a QPixmap cannot be
  // made before the GUI application exists.
  static QIcon icons[10];
  if (stateImage < 0 || stateImage > 9) return {};
  QIcon& icon = icons[stateImage];
  if (icon.isNull()) {
    static const QColor colors[] = {Qt::gray, QColor(0, 170, 0), QColor(230, 160, 0), Qt::red,
                                    Qt::lightGray};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the manual images 6 to 9 back onto colours 0 to 3. Index 5 has no colour of its own and
    // becomes grey through the next line.
    int s = stateImage >= 6 ? stateImage - 6 : stateImage;
    if (s > 4) s = 0;
    p.setBrush(colors[s]);
    p.setPen(QPen(Qt::darkGray, 1));
    if (stateImage >= 6)
      p.drawRect(2, 2, 11, 11);  // manually executed tools: a square
    else
      p.drawEllipse(2, 2, 11, 11);
    icon = QIcon(pm);
  }
  return icon;
}

QIcon TCheckerToolModel::KindIcon(int rowIcon) {
  static QIcon icons[3];
  if (rowIcon < 0 || rowIcon > 2) return {};
  QIcon& icon = icons[rowIcon];
  if (icon.isNull()) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 160));
    const char* text = rowIcon == 0 ? "S" : rowIcon == 1 ? "T" : "ST";
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    icon = QIcon(pm);
  }
  return icon;
}

// The table has no child rows, so a valid parent gives an invalid index, and rowCount and
// columnCount return 0 for it.
QModelIndex TCheckerToolModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= colCount)
    return {};
  return createIndex(row, column);
}

QModelIndex TCheckerToolModel::parent(const QModelIndex&) const { return {}; }

int TCheckerToolModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCheckerToolModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount;
}

QVariant TCheckerToolModel::data(const QModelIndex& idx, int role) const {
  TCustomCheckerTool* tool = idx.isValid() ? ToolAt(idx.row()) : nullptr;
  if (!tool) return {};
  switch (role) {
    case Qt::DisplayRole:
      return CellText(*tool, idx.column());
    case Qt::DecorationRole:
      if (idx.column() == colStatus) return StateIcon(StateImage(*tool));
      if (idx.column() == colName) return KindIcon(RowIcon(*tool));
      return {};
    case Qt::TextAlignmentRole:
      if (idx.column() == colTime) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (idx.column() == colImage) return int(Qt::AlignCenter);
      return {};
    case StateImageRole:
      return StateImage(*tool);
    case RowIconRole:
      return RowIcon(*tool);
    case ToolRole:
      // The pointer travels as void*, so a reader must cast it back to exactly
      // TCustomCheckerTool*.
      return QVariant::fromValue(static_cast<void*>(tool));
    default:
      return {};
  }
}

QVariant TCheckerToolModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const captions[colCount] = {"Status", "T [ms]",    "Name",  "Type",
                                                 "Image",  "Reference", "Guard", "Group"};
  if (orientation != Qt::Horizontal || section < 0 || section >= colCount) return {};
  if (role == Qt::DisplayRole) return QString(captions[section]);
  if (role == Qt::TextAlignmentRole) {
    if (section == colTime) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (section == colImage) return int(Qt::AlignCenter);
  }
  return {};
}

Qt::ItemFlags TCheckerToolModel::flags(const QModelIndex& idx) const {
  return idx.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace zyl
