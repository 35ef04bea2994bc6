// What the matchers' frames share: the region column of their "References" page, the group of
// the three verdict limits, and the features list ("Measured" first, then the references by
// distance, acceptance and name).
#pragma once

#include <QString>

#include <functional>
#include <QStringList>
#include <QTreeWidgetItem>

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/colour/PatchModel.h"
#include "tools/colour/ui/ColourFramePages.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace zyl {

// Group "Reference" (cbReference), group "ROI" (eCenterX, eCenterY, edX, edY, bPasteROI,
// bCopyROI, cbRotate) and the panels "Current image" and "Selected reference".
struct TMatcherRegion {
  QVBoxLayout* Column = nullptr;
  QComboBox* cbReference = nullptr;
  QLineEdit *eCenterX = nullptr, *eCenterY = nullptr, *edX = nullptr, *edY = nullptr;
  QPushButton *bPasteROI = nullptr, *bCopyROI = nullptr;
  QCheckBox* cbRotate = nullptr;
  TPatchGroup Current, Selected;
  void ToControls(XYf center, XYf size, bool rotate);
  // Raises the conversion error of an edit that is no number.
  void Validate() const;
  void ToSettings(XYf& center, XYf& size, bool& rotate) const;
};
TMatcherRegion BuildMatcherRegion(QWidget* page);

// The status panels of a matcher's best class ("%s.%s", "%.3f", "%.1f"; empty without one), and
// the best class and reference selected.
template <class List>
void ShowBestOf(TClassRefLists* lists, const List& list) {
  if (auto* best = list.Best())
    lists->ShowBest(QString::fromStdString(best->Name + "." + best->GetReference(0)->Name),
                    QString::asprintf("%.3f", list.BestDistance()), QString::asprintf("%.1f", list.Separation()));
  else
    lists->ShowBest({}, {}, {});
}
template <class List>
void SelectBestOf(TClassRefLists* lists, const List& list) {
  auto* best = list.Best();
  lists->SelectClass(best ? best->Name : std::string());
  lists->RefreshReferences();
  lists->SelectReference(best ? best->GetReference(0)->Name : std::string());
}

// Group "Constraints": cbUseMinDistance / eMinDistance "Minimum distance", cbUseMaxDistance /
// eMaxDistance "Maximum distance", cbUseMinSeparation / eMinSeparation "Minimum separation".
struct TLimitGroup {
  QGroupBox* Group = nullptr;
  QCheckBox *cbUseMinDistance = nullptr, *cbUseMaxDistance = nullptr, *cbUseMinSeparation = nullptr;
  QLineEdit *eMinDistance = nullptr, *eMaxDistance = nullptr, *eMinSeparation = nullptr;
  void ToControls(const TDistanceLimits& l);
  // Raises the conversion error of an edit that is no number.
  void Validate() const;
  void ToLimits(TDistanceLimits& l) const;
};
// `prefix` and `flag` name the controls: cb<prefix><flag>MinDistance, e<prefix>MinDistance …
// ("", "Use" for the matchers); `title` the group.
TLimitGroup BuildLimitGroup(QWidget* parent, const QString& prefix = "", const QString& flag = "Use",
                            const QString& title = "Constraints", const QString& groupName = "gbConstraints");
// Gives the edit the width of a number, whatever its group's width.
using frameui::NumberWide;
// A check box with its edit in one row of a grid.
void CheckEditRow(QGridLayout* l, int row, QCheckBox*& cb, const char* cbName, const QString& caption, QLineEdit*& e,
                  const char* eName, QWidget* parent);

// The group `title` holding "lvFeatures" with its columns (the first wider), sortable rows.
QTreeWidget* BuildFeatureList(QWidget* page, const QString& title, const QStringList& columns);
// The popup "pmFeatures" with the check actions "aShowDeviation" (off) and "aShowAll" (on); both
// call `refill`.
QMenu* BuildFeatureMenu(QWidget* frame, QTreeWidget* list, QAction*& showDeviation, QAction*& showAll,
                        const std::function<void()>& refill);
// A row of the features list; its cells from column 1 are right-aligned.  Equal distances and
// acceptance sort by `sortName` without regard to case (the caption when empty).
QTreeWidgetItem* NewFeatureRow(QTreeWidget* list, bool measured, const QString& caption, TRowIcon icon,
                               double distance, bool accepted, const QString& sortName = {});
void SetFeatureCell(QTreeWidgetItem* row, int column, const QString& text);

// The class and reference lists of a family ("Color" or "Texture"): "lv<Family>s" with the
// columns given, "lvReferences", the tool bar "tb<Family>", the names' rule and messages.
TClassRefLists* NewPatchLists(QWidget* parent, const QString& family, const QStringList& classColumns,
                              IClassRefModel* model, const QString& referenceListName = "lvReferences");

}  // namespace zyl
