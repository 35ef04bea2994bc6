// The teaching panel of the grid analysers' frames: a class list with codes and display colours
// and the selected class's references, classes and references switched on and off, classes
// made active, the selected reference shown with its size, and the separation of the taught
// classes from each other.
#pragma once

#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "checker/ui/ClassRefLists.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/XBitmap.h"
#include "tools/colour/ColorStatistics.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/PatchListModel.h"

class QAction;
class QLabel;

namespace zyl {

// A switchable class list as the panel edits it.
class ISwitchedModel : public IClassRefModel {
 public:
  virtual bool ClassEnabled(int c) const = 0;
  virtual void SetClassEnabled(int c, bool on) = 0;
  virtual bool ClassActive(int c) const = 0;
  virtual void SetClassActive(int c, bool on) = 0;
  virtual uint32_t ClassColor(int c) const = 0;  // 0x00BBGGRR
  virtual void SetClassColor(int c, uint32_t color) = 0;
  virtual bool ReferenceEnabled(int c, int r) const = 0;
  virtual void SetReferenceEnabled(int c, int r, bool on) = 0;
  virtual std::unique_ptr<TBitmap> ReferenceBitmap(int c, int r) const = 0;
};

QColor ColorOfRef(uint32_t c);
uint32_t RefOfColor(const QColor& c);

// Rows: icons by the switches and warnings; new classes enabled, active, code 1, black.
template <class List>
class TSwitchedListModel : public TPatchListModel<List, ISwitchedModel> {
 public:
  using TPatchListModel<List, ISwitchedModel>::TPatchListModel;
  TClassRefRow ClassRow(int c) const override {
    const auto* k = this->list_->Get(c);
    const TRowIcon icon = !k->Enabled ? TRowIcon::Disabled : !k->Active ? TRowIcon::Inactive
                          : k->HasWarning()                             ? TRowIcon::Warning
                                                                        : TRowIcon::Good;
    return {k->Name, {QString::number(k->Code), ""}, icon, ColorOfRef(k->VisCol), 2};
  }
  TClassRefRow ReferenceRow(int c, int r) const override {
    const auto* k = this->list_->Get(c);
    const auto* ref = k->GetReference(r);
    TRowIcon icon = TRowIcon::Disabled;
    if (k->Enabled && ref->Enabled) icon = !k->Active ? TRowIcon::Inactive : ref->Warning ? TRowIcon::Warning : TRowIcon::Good;
    return {ref->Name, {DateTimeText(ref->Created)}, icon};
  }
  bool AddClass(const std::string& name) override { return this->list_->NewClass(name, true, true, 1, 0) != nullptr; }
  bool ClassEnabled(int c) const override { return this->list_->Get(c)->Enabled; }
  void SetClassEnabled(int c, bool on) override { this->list_->Get(c)->Enabled = on; }
  bool ClassActive(int c) const override { return this->list_->Get(c)->Active; }
  void SetClassActive(int c, bool on) override { this->list_->Get(c)->Active = on; }
  uint32_t ClassColor(int c) const override { return this->list_->Get(c)->VisCol; }
  void SetClassColor(int c, uint32_t color) override { this->list_->Get(c)->VisCol = color; }
  bool ReferenceEnabled(int c, int r) const override { return this->list_->Get(c)->GetReference(r)->Enabled; }
  void SetReferenceEnabled(int c, int r, bool on) override { this->list_->Get(c)->GetReference(r)->Enabled = on; }
  std::unique_ptr<TBitmap> ReferenceBitmap(int c, int r) const override {
    return this->list_->Get(c)->GetReference(r)->CreateBitmap();
  }
};

// Object names of one panel.
struct TSwitchedPanelNames {
  QString Family;  // "Color" or "Texture": lists "lv<Family>s", tool bar "tb<Family>", menu "pm<Family>"
  QString ReferenceList, ReferenceMenu, Paste, Box, Height, Width;
  const char *AddClass, *DelClass, *AddRef, *DelRef, *RenClass, *RenRef, *DelAllRef, *SetCode, *SetVis, *SetActive,
      *SetEnabled, *SetRefEnabled;
};

class TSwitchedClassPanel : public QWidget {
  Q_OBJECT
 public:
  TSwitchedClassPanel(QWidget* parent, const TSwitchedPanelNames& names, ISwitchedModel* model);

  // Enabling and checks of the actions; `pick`: a point or a box on the clipboard.
  void UpdateActions(bool pick);
  void ShowSelectedReference();
  void SetDisplayColor();
  void ToggleEnabled();
  void ToggleActive();
  void ToggleEnabledRef();

  TClassRefLists* Lists;
  QLabel* lPaste;
  TPatchGroup Selected;
  QAction *aAddClass, *aDelClass, *aAddRef, *aDelRef, *aRenClass, *aRenRef, *aDelAllRef, *aSetCode, *aSetVis,
      *aSetActive, *aSetEnabled, *aSetEnabledRef;

 signals:
  // After every change of the model the panel made.
  void Edited();
  void AddReferenceRequested();
  void SelectionChanged();

 private:
  ISwitchedModel* model_;
};

// The separation of the taught classes from each other in `list` (one row per counted class:
// "Max int dist", the closest class, "Min ext dist", "mid (dB)", "min (dB)"): the worst
// reference of a class whose separations both fall under the thresholds gets its warning.
// `counted(class)` says which classes count; `distance(a, b)` compares two references.  With
// `spreadNeeded` a reference is the worst only when its mean internal distance is above 0 (so
// identical references leave no worst one), and a row whose separations (100 without a worst
// reference or a closest class) fall under both thresholds shows the warning even without a
// worst reference; else any reference with a mean can be the worst, and only a row with one
// shows the warning.
template <class List, class Counted, class Distance>
void FillSeparationList(QTreeWidget* lv, List& list, Counted counted, Distance distance, double midThresh,
                        double closeThresh, bool spreadNeeded = false) {
  lv->setSortingEnabled(false);
  lv->clear();
  auto f2 = [](double v) { return QString::asprintf("%.2f", v); };
  for (int i = 0; i < list.Count(); ++i) {
    auto* c = list.Get(i);
    if (!counted(*c)) continue;
    auto* item = new QTreeWidgetItem(lv);
    item->setText(0, QString::fromStdString(c->Name));
    for (int k = 1; k < 6; ++k)
      item->setTextAlignment(k, k == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (c->Count() == 0) {
      item->setIcon(0, RowIcon(TRowIcon::Bad));
      for (int k = 1; k < 5; ++k) item->setText(k, "--");
      continue;
    }
    decltype(c->GetReference(0)) worst = nullptr;
    double G = 0, E = 0, H = 0, A = 0;
    const void* closest = nullptr;
    std::string closestName;
    for (int j = 0; j < c->Count(); ++j) {
      auto* rj = c->GetReference(j);
      rj->Warning = false;
      if (!rj->Enabled) continue;
      double sum = 0, mn = 0;
      int n = 0;
      for (int k = 0; k < c->Count(); ++k) {
        const auto* rk = c->GetReference(k);
        if (k == j || !rk->Enabled) continue;
        const double d = distance(*rj, *rk);
        sum += d, mn = n == 0 ? d : std::min(mn, d), ++n;
      }
      if (n > 0 && ((!worst && !spreadNeeded) || sum / n > G)) worst = rj, G = sum / n, E = mn;
      for (int o = 0; o < list.Count(); ++o) {
        const auto* other = list.Get(o);
        if (other == c || !counted(*other)) continue;
        double os = 0, omin = 0;
        int on = 0;
        for (int k = 0; k < other->Count(); ++k) {
          if (!other->GetReference(k)->Enabled) continue;
          const double d = distance(*rj, *other->GetReference(k));
          os += d, omin = on == 0 ? d : std::min(omin, d), ++on;
        }
        if (on > 0 && (!closest || os / on < H)) closest = other, closestName = other->Name, H = os / on, A = omin;
      }
    }
    item->setText(1, worst ? f2(G) : "--");
    item->setText(2, closest ? QString::fromStdString(closestName) : "--");
    item->setText(3, closest ? f2(H) : "--");
    double mid = 100, mnDb = 100;
    if (worst && closest) {
      mid = SeparationDb(H, G), mnDb = SeparationDb(A, E);
      item->setText(4, f2(mid));
      item->setText(5, f2(mnDb));
    } else {
      item->setText(4, "--");
      item->setText(5, "--");
    }
    TRowIcon icon = TRowIcon::Good;
    if (mid < midThresh && mnDb < closeThresh && (worst || spreadNeeded)) {
      if (worst) worst->Warning = true;
      icon = TRowIcon::Warning;
    } else if (!c->Active) {
      icon = TRowIcon::Inactive;
    }
    item->setIcon(0, RowIcon(icon));
  }
  lv->setSortingEnabled(true);
  lv->sortByColumn(0, Qt::AscendingOrder);
  FitColumnsToContents(lv);
}

// The separation list "lv<name>" with its six columns, the first headed `nameCaption` and the
// closest class `closestCaption`.
QTreeWidget* NewSeparationList(QWidget* parent, const QString& objectName, const QString& nameCaption,
                               const QString& closestCaption);

}  // namespace zyl
