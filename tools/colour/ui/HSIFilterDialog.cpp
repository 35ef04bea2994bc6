/*
 * Builds the filter editor and moves values between its controls and one THSIFilter that it points
 * to but does not own. LoadFilter fills the controls; from then on the filter changes only through
 * Store, which OK and Apply both run before anything else. Each bound and the mask is one text
 * edit, holding either a result name, stored as a link, or a number, stored as a byte. The owner
 * hears of stored values through OnApply, and of closing through OnClosed, where it reads
 * result().
 */
#include "tools/colour/ui/HSIFilterDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/HSIFilter.h"

namespace zyl {

using namespace frameui;

namespace {

// A value edit into a link (a result name of the list) or a constant byte; an edit that is
// neither loses its link and raises the conversion error.
void EditToValue(TChecker* list, QLineEdit* e, TVectorItem*& link, uint8_t& constant) {
  // Names are tried before numbers, so a result whose name is all digits would win over the
  // number. A found link leaves the constant as it was. Without a list, the text can only be read
  // as a number.
  const std::string text = e->text().trimmed().toStdString();
  if (TVectorItem* item = list && !text.empty() ? list->FindResultItem(text) : nullptr) {
    link = item;
    return;
  }
  // The link is dropped before the conversion, which may throw; the constant then keeps its old
  // value. Only the low eight bits are stored: 255 stays 255, 256 becomes 0 and 300 becomes 44.
  link = nullptr;
  constant = static_cast<uint8_t>(TextToInt(e->text()) & 0xFF);
}

}  // namespace

THSIFilterDlg::THSIFilterDlg(QWidget* owner) : QDialog(owner) {
  setObjectName("THSIFilterDlg");
  setWindowTitle("HSI Filter");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* outer = new QHBoxLayout(this);
  QGroupBox* filter = Group(this, "gbFilter", "Filter");
  auto* fl = new QVBoxLayout(filter);
  // The rows hold addresses of the dialog's own fields, so the loop below both creates the
  // controls and sets those fields. The letter completes the object names: "H" gives gbH, eMinH
  // and cbActiveH.
  struct TBand {
    const char* caption;
    const char* letter;
    QLineEdit **min, **max;
    QPushButton **bMin, **bMax;
    QCheckBox **inv, **active;
  };
  const TBand bands[] = {{" H ", "H", &eMinH, &eMaxH, &bBrowseMinH, &bBrowseMaxH, &cbInvertedH, &cbActiveH},
                         {" S ", "S", &eMinS, &eMaxS, &bBrowseMinS, &bBrowseMaxS, &cbInvertedS, &cbActiveS},
                         {" I ", "I", &eMinI, &eMaxI, &bBrowseMinI, &bBrowseMaxI, &cbInvertedI, &cbActiveI}};
  for (const TBand& b : bands) {
    const QString l = b.letter;
    QGroupBox* g = Group(filter, "gb" + l, b.caption);
    auto* gl = new QGridLayout(g);
    *b.min = Edit(g, "eMin" + l);
    *b.max = Edit(g, "eMax" + l);
    *b.bMin= frameui::Browse(g, "bBrowseMin" + l);
    *b.bMax= frameui::Browse(g, "bBrowseMax" + l);
    *b.inv = Check(g, "cbInverted" + l, "Mask outside band");
    *b.active = Check(g, "cbActive" + l, "Active");
    gl->addWidget(new QLabel("Min", g), 0, 0);
    gl->addWidget(*b.min, 0, 1);
    gl->addWidget(*b.bMin, 0, 2);
    gl->addWidget(new QLabel("Max", g), 1, 0);
    gl->addWidget(*b.max, 1, 1);
    gl->addWidget(*b.bMax, 1, 2);
    gl->addWidget(*b.inv, 0, 3);
    gl->addWidget(*b.active, 1, 3);
    fl->addWidget(g);
  }
  QGroupBox* mask = Group(filter, "gbMask", "Mask");
  auto* ml = new QGridLayout(mask);
  eMask = Edit(mask, "eMask");
  bBrowseMask = frameui::Browse(mask, "bBrowseMask");
  cbActive = Check(mask, "cbActive", "Active");
  cbInverted = Check(mask, "cbInverted", "Inverted");
  ml->addWidget(new QLabel("Mask", mask), 0, 0);
  ml->addWidget(eMask, 0, 1);
  ml->addWidget(bBrowseMask, 0, 2);
  ml->addWidget(cbActive, 0, 3);
  ml->addWidget(cbInverted, 1, 3);
  fl->addWidget(mask);
  outer->addWidget(filter, 1);
  auto* buttons = new QVBoxLayout;
  bOK = Button(this, "bOK", "OK");
  bApply = Button(this, "bApply", "Apply");
  bClose = Button(this, "bClose", "Cancel");
  // Enter pressed in an edit therefore applies the values and leaves the dialog open.
  bApply->setDefault(true);
  for (QPushButton* b : {bOK, bApply, bClose}) buttons->addWidget(b);
  buttons->addStretch();
  outer->addLayout(buttons);
  // The pairs copy the pointers as they are now, so this must come after all the edits and browse
  // buttons have been created.
  for (auto [b, e] : {std::pair{bBrowseMinH, eMinH}, std::pair{bBrowseMaxH, eMaxH}, std::pair{bBrowseMinS, eMinS},
                      std::pair{bBrowseMaxS, eMaxS}, std::pair{bBrowseMinI, eMinI}, std::pair{bBrowseMaxI, eMaxI},
                      std::pair{bBrowseMask, eMask}}) {
    QLineEdit* edit = e;
    connect(b, &QPushButton::clicked, this, [this, edit] { Browse(edit); });
  }
  connect(bOK, &QPushButton::clicked, this, [this] {
    // A failed store leaves the dialog open with the typed text, so the user can correct it.
    if (!Store()) return;
    // Closing waits for the event loop, so the click handler has returned before done() runs
    // OnClosed. With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
  });
  connect(bApply, &QPushButton::clicked, this, [this] {
    if (Store() && OnApply) OnApply(this);
  });
  // Cancel skips Store but does not take back what an earlier Apply has written.
  connect(bClose, &QPushButton::clicked, this, [this] {
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
  });
}

// Keeps the bare pointer, so the filter must outlive its use here. Null detaches the dialog: the
// controls keep their old contents, and StoreFilter and Browse do nothing.
void THSIFilterDlg::LoadFilter(THSIFilter* filter) {
  filter_ = filter;
  // The dialog can be loaded again after an OK, so the old Accepted is cleared.
  setResult(QDialog::Rejected);
  if (!filter) return;
  auto text = [](const TVectorItem* link, uint8_t constant) { return QString::fromStdString(ValueText(link, constant)); };
  cbActive->setChecked(filter->Active);
  cbInverted->setChecked(filter->Inv);
  eMask->setText(text(filter->MaskLink, filter->Mask));
  QCheckBox* act[3] = {cbActiveH, cbActiveS, cbActiveI};
  QCheckBox* inv[3] = {cbInvertedH, cbInvertedS, cbInvertedI};
  QLineEdit* mins[3] = {eMinH, eMinS, eMinI};
  QLineEdit* maxs[3] = {eMaxH, eMaxS, eMaxI};
  for (int k = 0; k < 3; ++k) {
    const TPixelFilter& b = filter->GetChannel(k);
    act[k]->setChecked(b.Active);
    inv[k]->setChecked(b.Inv);
    mins[k]->setText(text(b.MinLink, b.Min));
    maxs[k]->setText(text(b.MaxLink, b.Max));
  }
}

void THSIFilterDlg::StoreFilter() {
  if (!filter_) return;
  THSIFilter& f = *filter_;
  f.Active = cbActive->isChecked();
  f.GetChannel(0).Active = cbActiveH->isChecked();
  f.Inv = cbInverted->isChecked();
  f.GetChannel(1).Active = cbActiveS->isChecked();
  f.GetChannel(2).Active = cbActiveI->isChecked();
  f.GetChannel(0).Inv = cbInvertedH->isChecked();
  f.GetChannel(1).Inv = cbInvertedS->isChecked();
  f.GetChannel(2).Inv = cbInvertedI->isChecked();
  TChecker* list = f.Checker();
  EditToValue(list, eMask, f.MaskLink, f.Mask);
  EditToValue(list, eMinH, f.GetChannel(0).MinLink, f.GetChannel(0).Min);
  EditToValue(list, eMaxH, f.GetChannel(0).MaxLink, f.GetChannel(0).Max);
  EditToValue(list, eMinS, f.GetChannel(1).MinLink, f.GetChannel(1).Min);
  EditToValue(list, eMaxS, f.GetChannel(1).MaxLink, f.GetChannel(1).Max);
  EditToValue(list, eMinI, f.GetChannel(2).MinLink, f.GetChannel(2).Min);
  EditToValue(list, eMaxI, f.GetChannel(2).MaxLink, f.GetChannel(2).Max);
}

// Turns a conversion error into a message and false, so no exception leaves the button handlers.
bool THSIFilterDlg::Store() {
  try {
    StoreFilter();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return false;
  }
}

// Only the edit's text changes here; the picked name becomes a link at the next Store. The tool is
// needed as well as the list, because the names are listed for that tool.
void THSIFilterDlg::Browse(QLineEdit* edit) {
  TChecker* list = filter_ ? filter_->Checker() : nullptr;
  const TCustomCheckerTool* tool = filter_ && filter_->Owner() ? filter_->Owner()->Tool() : nullptr;
  if (!list || !tool) return;
  TTextList names;
  ListResultNames(*list, tool, names);
  if (auto picked = PickTagName("Parameter", ToQStringList(names), edit->text(), this)) edit->setText(*picked);
}

void THSIFilterDlg::done(int result) {
  // The base call comes first: it hides the dialog and sets the result, and OnClosed handlers may
  // test both.
  QDialog::done(result);
  if (OnClosed) OnClosed(this);
}

}  // namespace zyl
