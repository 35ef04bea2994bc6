/*
 * Builds the controls that the matchers' frames share and moves values between them and the
 * settings. The Build functions create widgets under a given parent, name them and hand back
 * pointers; a struct's ToControls then fills its widgets, and Validate followed by ToSettings or
 * ToLimits reads them back. Rows of the features list carry their sort key as data of column 0,
 * written by NewFeatureRow and read by the row's comparison, so the order does not depend on the
 * text shown. The widgets belong to their Qt parents; the structs only point at them.
 */
#include "tools/colour/ui/MatcherPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

using namespace frameui;

namespace {

// These roles keep the sort key in column 0 beside the visible text. Distances 1.21 and 1.24 may
// both be shown as 1.2 and still sort by their full values.
constexpr int kDistanceRole = Qt::UserRole;
constexpr int kAcceptedRole = Qt::UserRole + 1;
constexpr int kSortNameRole = Qt::UserRole + 2;

// The comparison ignores which column is being sorted: a click on any header orders the rows by
// the same key.
class TFeatureItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool measured = false;
  bool operator<(const QTreeWidgetItem& o) const override {
    // The cast is unchecked, so every row of such a list has to be made by NewFeatureRow; a plain
    // QTreeWidgetItem among them would be read as the wrong type.
    const auto& other = static_cast<const TFeatureItem&>(o);
    // The measured row is less than the others whatever its distance: ascending order puts it on
    // top, descending order at the bottom.
    if (measured != other.measured) return measured;
    const double a = data(0, kDistanceRole).toDouble(), b = other.data(0, kDistanceRole).toDouble();
    // Rows with 1.5 rejected, 1.5 accepted and 0.8 rejected end up as 0.8, 1.5 accepted, 1.5
    // rejected: acceptance and then the name count only between equal distances.
    if (a != b) return a < b;
    const bool aa = data(0, kAcceptedRole).toBool(), ba = other.data(0, kAcceptedRole).toBool();
    if (aa != ba) return aa;
    return data(0, kSortNameRole).toString().compare(other.data(0, kSortNameRole).toString(), Qt::CaseInsensitive) < 0;
  }
};

}  // namespace

TMatcherRegion BuildMatcherRegion(QWidget* page) {
  TMatcherRegion m;
  // The column is created without a parent, so the caller has to add it to a layout of the page,
  // which then owns it.
  m.Column = new QVBoxLayout;
  QGroupBox* ref = Group(page, "gbReference", "Reference");
  m.cbReference = new QComboBox(ref);
  m.cbReference->setObjectName("cbReference");
  (new QVBoxLayout(ref))->addWidget(m.cbReference);
  m.Column->addWidget(ref);
  QGroupBox* roi = Group(page, "gbROI", "ROI");
  auto* rl = new QGridLayout(roi);
  m.eCenterX = Edit(roi, "eCenterX");
  m.eCenterY = Edit(roi, "eCenterY");
  m.edX = Edit(roi, "edX");
  m.edY = Edit(roi, "edY");
  rl->addWidget(new QLabel("Center-X", roi), 0, 0);
  rl->addWidget(m.eCenterX, 0, 1);
  rl->addWidget(new QLabel("dX", roi), 0, 2);
  rl->addWidget(m.edX, 0, 3);
  rl->addWidget(new QLabel("Center-Y", roi), 1, 0);
  rl->addWidget(m.eCenterY, 1, 1);
  rl->addWidget(new QLabel("dY", roi), 1, 2);
  rl->addWidget(m.edY, 1, 3);
  m.bPasteROI = Button(roi, "bPasteROI", "Paste ROI", "Paste ROI from Clipboard");
  m.bCopyROI = Button(roi, "bCopyROI", "Copy ROI", "Copy ROI to Clipboard");
  rl->addWidget(m.bPasteROI, 2, 0, 1, 2);
  rl->addWidget(m.bCopyROI, 2, 2, 1, 2);
  m.cbRotate = Check(roi, "cbRotate", "Follow reference's rotation");
  rl->addWidget(m.cbRotate, 3, 0, 1, 4);
  m.Column->addWidget(roi);
  auto* patches = new QHBoxLayout;
  m.Current = BuildPatchGroup(page, "Current image", "pbCurrent", "HCurBmpLabel", "WCurBmpLabel");
  m.Selected = BuildPatchGroup(page, "Selected reference", "pbReference", "HRefBmpLabel", "WRefBmpLabel");
  patches->addWidget(m.Current.Group);
  patches->addWidget(m.Selected.Group);
  m.Column->addLayout(patches, 1);
  return m;
}

void TMatcherRegion::ToControls(XYf center, XYf size, bool rotate) {
  SetEditSingle(eCenterX, center.x);
  SetEditSingle(eCenterY, center.y);
  SetEditSingle(edX, size.x);
  SetEditSingle(edY, size.y);
  cbRotate->setChecked(rotate);
}

// The numbers are read only for the error they may raise. Calling this before ToSettings finds a
// bad edit while the settings are still untouched.
void TMatcherRegion::Validate() const {
  for (QLineEdit* e : {eCenterX, eCenterY, edX, edY}) TextToFloat(e->text());
}

void TMatcherRegion::ToSettings(XYf& center, XYf& size, bool& rotate) const {
  center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  size = {GetEditSingle(edX), GetEditSingle(edY)};
  rotate = cbRotate->isChecked();
}

// The pointers are taken by reference, so the new controls land directly in the caller's fields.
void CheckEditRow(QGridLayout* l, int row, QCheckBox*& cb, const char* cbName, const QString& caption, QLineEdit*& e,
                  const char* eName, QWidget* parent) {
  cb = Check(parent, cbName, caption);
  e = Edit(parent, eName);
  NumberWide(e);
  l->addWidget(cb, row, 0);
  l->addWidget(e, row, 1);
}

TLimitGroup BuildLimitGroup(QWidget* parent, const QString& prefix, const QString& flag, const QString& title,
                            const QString& groupName) {
  TLimitGroup g;
  g.Group = Group(parent, groupName, title);
  auto* l = new QGridLayout(g.Group);
  const char* keys[3] = {"MinDistance", "MaxDistance", "MinSeparation"};
  const char* captions[3] = {"Minimum distance", "Maximum distance", "Minimum separation"};
  // Entry i of the four arrays describes the same limit; the loop also uses i as the grid row.
  QCheckBox** boxes[3] = {&g.cbUseMinDistance, &g.cbUseMaxDistance, &g.cbUseMinSeparation};
  QLineEdit** edits[3] = {&g.eMinDistance, &g.eMaxDistance, &g.eMinSeparation};
  for (int i = 0; i < 3; ++i) {
    // With prefix "Color" and flag "Active" the first row gets "cbColorActiveMinDistance" and
    // "eColorMinDistance"; the flag goes into the check box's name only. The byte arrays are named
    // variables because constData() points into them during the call below.
    const QByteArray box = ("cb" + prefix + flag + keys[i]).toLatin1(), edit = ("e" + prefix + keys[i]).toLatin1();
    CheckEditRow(l, i, *boxes[i], box.constData(), captions[i], *edits[i], edit.constData(), g.Group);
  }
  return g;
}

void TLimitGroup::ToControls(const TDistanceLimits& l) {
  cbUseMinDistance->setChecked(l.UseMin);
  cbUseMaxDistance->setChecked(l.UseMax);
  cbUseMinSeparation->setChecked(l.UseMinSeparation);
  eMinDistance->setText(FloatText(l.Min, 3));
  eMaxDistance->setText(FloatText(l.Max, 3));
  eMinSeparation->setText(FloatText(l.MinSeparation, 3));
}

void TLimitGroup::Validate() const {
  for (QLineEdit* e : {eMinDistance, eMaxDistance, eMinSeparation}) TextToFloat(e->text());
}

// The edits are converted one after the other. If the maximum is no number, the three flags and
// the minimum are already stored, so a caller that wants all or nothing runs Validate first.
void TLimitGroup::ToLimits(TDistanceLimits& l) const {
  l.UseMin = cbUseMinDistance->isChecked();
  l.UseMax = cbUseMaxDistance->isChecked();
  l.UseMinSeparation = cbUseMinSeparation->isChecked();
  l.Min = TextToFloat(eMinDistance->text());
  l.Max = TextToFloat(eMaxDistance->text());
  l.MinSeparation = TextToFloat(eMinSeparation->text());
}

QTreeWidget* BuildFeatureList(QWidget* page, const QString& title, const QStringList& columns) {
  QGroupBox* sorted = Group(page, "gbFeatures", title);
  auto* list = new QTreeWidget(sorted);
  list->setObjectName("lvFeatures");
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->header()->setStretchLastSection(false);
  list->setColumnWidth(0, 120);
  for (int i = 1; i < columns.size(); ++i) {
    list->setColumnWidth(i, 60);
    list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  (new QVBoxLayout(sorted))->addWidget(list);
  // A page without a layout gets the group as a child only, and its position is then up to the
  // caller.
  if (page->layout()) page->layout()->addWidget(sorted);
  return list;
}

QMenu* BuildFeatureMenu(QWidget* frame, QTreeWidget* list, QAction*& showDeviation, QAction*& showAll,
                        const std::function<void()>& refill) {
  auto* menu = new QMenu(frame);
  menu->setObjectName("pmFeatures");
  showDeviation = Action(frame, "aShowDeviation", "Show Deviation");
  showAll = Action(frame, "aShowAll", "Show all");
  for (QAction* a : {showDeviation, showAll}) {
    a->setCheckable(true);
    frame->addAction(a);
    menu->addAction(a);
    // Qt emits triggered for a user's choice but not for setChecked, so checking "Show all" below
    // does not call refill while the frame is still being built.
    QObject::connect(a, &QAction::triggered, frame, [refill] { refill(); });
  }
  showAll->setChecked(true);
  // The tree reports the position in viewport coordinates, hence the mapping through the viewport
  // and not through the list, whose header would shift the menu.
  QObject::connect(list, &QWidget::customContextMenuRequested, frame,
                   [menu, list](const QPoint& p) { PopupMenu(*menu, list->viewport()->mapToGlobal(p)); });
  return menu;
}

QTreeWidgetItem* NewFeatureRow(QTreeWidget* list, bool measured, const QString& caption, TRowIcon icon,
                               double distance, bool accepted, const QString& sortName) {
  // The constructor puts the row into the list at once, before its sort key is set. Sorting should
  // therefore be off while rows are added and be turned on after the fill.
  auto* item = new TFeatureItem(list);
  item->measured = measured;
  item->setText(0, caption);
  item->setIcon(0, RowIcon(icon));
  item->setData(0, kDistanceRole, distance);
  item->setData(0, kAcceptedRole, accepted);
  item->setData(0, kSortNameRole, sortName.isEmpty() ? caption : sortName);
  return item;
}

void SetFeatureCell(QTreeWidgetItem* row, int column, const QString& text) {
  row->setText(column, text);
  row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

TClassRefLists* NewPatchLists(QWidget* parent, const QString& family, const QStringList& classColumns,
                              IClassRefModel* model, const QString& referenceListName) {
  auto* l = new TClassRefLists(parent, "lv" + family + "s", classColumns, referenceListName, {"Reference", "Created"});
  l->ToolBar->setObjectName("tb" + family);
  l->SetModel(model);
  l->ValidName = [](const std::string& n) { return IsValidClassName(n); };
  const QString lower = family.toLower();
  l->Texts.AddClassCaption = "Add " + lower;
  l->Texts.RenameClassCaption = "Rename " + lower;
  // The "%1" stays in the text as the place for the class name; only the family is filled in here,
  // giving "Delete texture "%1"" for "Texture".
  l->Texts.DeleteClassText = "Delete " + lower + " \"%1\"";
  l->Texts.InvalidName = "Invalid name \"%1\" (may not contain \".,;-')";
  l->Texts.OwnNameUnchanged = false;
  l->Texts.RenameClassStartsEmpty = false;
  return l;
}

}  // namespace zyl
