/*
 * Builds the find dialog and its replace variant and moves their choices to and from a
 * TFindTextSetup. Both variants come from one Build, which reads replace_ to decide what is shown.
 * A caller fills the widgets with ApplySetup, runs the dialog and, when it closes with result 1,
 * collects the choices with ReadSetup. The setups returned by FindSetup and ReplaceSetup live as
 * long as the process, so texts, histories and options carry over from one dialog to the next.
 */
#include "scripting/ui/FindTextDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zyl {

// The two dialogs remember separately: options and history entered in one do not show up in the
// other.
TFindTextSetup& FindSetup() {
  static TFindTextSetup s;
  return s;
}

TFindTextSetup& ReplaceSetup() {
  static TFindTextSetup s;
  return s;
}

void PushHistory(QComboBox* box) {
  const QString text = box->currentText();
  if (text.isEmpty()) return;
  // Counting down keeps the indexes still to be visited valid: removing item 2 of 5 shifts only
  // items 3 and 4, which have been checked already.
  for (int i = box->count() - 1; i >= 0; --i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) box->removeItem(i);
  box->insertItem(0, text);
  box->setCurrentIndex(0);
  box->setEditText(text);
}

TFindTextDlg::TFindTextDlg(QWidget* parent, std::function<void()> help) : TFindTextDlg(parent, std::move(help), false) {}

// Build reads replace_ and help_, so both are set in the initializer list before it runs.
TFindTextDlg::TFindTextDlg(QWidget* parent, std::function<void()> help, bool replace)
    : QDialog(parent), replace_(replace), help_(std::move(help)) {
  Build();
}

TReplaceTextDlg::TReplaceTextDlg(QWidget* parent, std::function<void()> help) : TFindTextDlg(parent, std::move(help), true) {
  setObjectName("TReplaceTextDlg");
}

namespace {

QComboBox* HistoryBox(const char* name) {
  auto* c = new QComboBox;
  c->setObjectName(name);
  c->setEditable(true);
  // Without this, pressing Enter would let the combo box add entries itself, beside those of
  // PushHistory.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumContentsLength(24);
  return c;
}

template <class T>
T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

}  // namespace

// The replace widgets are created in both variants and merely hidden in the plain find dialog.
// That is why ApplySetup and ReadSetup can use them without asking which variant they serve.
void TFindTextDlg::Build() {
  setObjectName(replace_ ? "TReplaceTextDlg" : "TFindTextDlg");
  setWindowTitle("Find Text");
  auto* top = new QGridLayout;
  cbFind = HistoryBox("cbFind");
  cbReplace = HistoryBox("cbReplace");
  auto* lFind = new QLabel("Text to &find");
  lFind->setBuddy(cbFind);
  auto* lReplace = new QLabel("&Replace with");
  lReplace->setBuddy(cbReplace);
  top->addWidget(lFind, 0, 0);
  top->addWidget(cbFind, 0, 1);
  top->addWidget(lReplace, 1, 0);
  top->addWidget(cbReplace, 1, 1);
  lReplace->setVisible(replace_);
  cbReplace->setVisible(replace_);

  auto* options = Named(new QGroupBox("Options"), "gbOptions");
  auto* ol = new QVBoxLayout(options);
  cbCaseSensitive = Named(new QCheckBox("&Case sensitive"), "cbCaseSensitive");
  cbWholeWords = Named(new QCheckBox("&Whole words only"), "cbWholeWords");
  cbRegularExpressions = Named(new QCheckBox("Regular e&xpressions"), "cbRegularExpressions");
  cbPromptOnReplace = Named(new QCheckBox("&Prompt on replace"), "cbPromptOnReplace");
  ol->addWidget(cbCaseSensitive);
  ol->addWidget(cbWholeWords);
  ol->addWidget(cbRegularExpressions);
  ol->addWidget(cbPromptOnReplace);
  cbPromptOnReplace->setVisible(replace_);

  // Takes the button members by reference and fills them in. The buttons of a pair exclude each
  // other because they share a group box as parent, and the first starts checked.
  auto group = [](const char* caption, const char* name, QRadioButton*& a, const char* an, const char* at,
                  QRadioButton*& b, const char* bn, const char* bt) {
    auto* g = Named(new QGroupBox(caption), name);
    auto* l = new QVBoxLayout(g);
    a = Named(new QRadioButton(at), an);
    b = Named(new QRadioButton(bt), bn);
    a->setChecked(true);
    l->addWidget(a);
    l->addWidget(b);
    return g;
  };
  auto* direction = group("Direction", "gbDirection", rbForward, "rbForward", "Forwar&d", rbBackward, "rbBackward", "&Backward");
  auto* scope = group("Scope", "gbScope", rbGlobal, "rbGlobal", "&Global", rbSelectedText, "rbSelectedText", "&Selected text");
  auto* origin = group("Origin", "gbOrigin", gbFromCursor, "gbFromCursor", "&From cursor", rbEntireScope, "rbEntireScope",
                       "&Entire scope");

  auto* groups = new QGridLayout;
  groups->setSpacing(8);
  groups->addWidget(options, 0, 0);
  groups->addWidget(direction, 0, 1);
  groups->addWidget(scope, 1, 0);
  groups->addWidget(origin, 1, 1);

  bOK = Named(new QPushButton("OK"), "bOK");
  bReplaceAll = Named(new QPushButton("Replace &all"), "bReplaceAll");
  bCancel = Named(new QPushButton("Cancel"), "bCancel");
  bHelp = Named(new QPushButton("&Help"), "bHelp");
  bOK->setDefault(true);
  bReplaceAll->setVisible(replace_);
  bHelp->setEnabled(static_cast<bool>(help_));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bOK);
  buttons->addWidget(bReplaceAll);
  buttons->addWidget(bCancel);
  buttons->addWidget(bHelp);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(groups);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(bOK, &QPushButton::clicked, this, [this] { OKClick(false); });
  connect(bReplaceAll, &QPushButton::clicked, this, [this] { OKClick(true); });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bHelp, &QPushButton::clicked, this, [this] {
    if (help_) help_();
  });
}

// The flag is stored before the dialog closes, since ReadSetup turns it into soReplaceAll
// afterwards. Cancel takes another way out, so it leaves the histories alone.
void TFindTextDlg::OKClick(bool replaceAll) {
  replaceAllClicked_ = replaceAll;
  PushHistory(cbFind);
  if (replace_) PushHistory(cbReplace);
  done(1);
}

void TFindTextDlg::ApplySetup(const TFindTextSetup& s) {
  cbFind->clear();
  cbFind->addItems(s.FindHistory);
  // The text is set after the items, because filling an empty combo box selects its first entry
  // and would overwrite the text.
  cbFind->setEditText(s.FindText);
  cbReplace->clear();
  cbReplace->addItems(s.ReplaceHistory);
  cbReplace->setEditText(s.ReplaceText);
  cbCaseSensitive->setChecked(s.Options & soCaseSensitive);
  cbWholeWords->setChecked(s.Options & soWholeWords);
  (s.Options & soBackward ? rbBackward : rbForward)->setChecked(true);
  (s.Options & soEntireScope ? rbEntireScope : gbFromCursor)->setChecked(true);
  (s.Options & soSelectedOnly ? rbSelectedText : rbGlobal)->setChecked(true);
  cbPromptOnReplace->setChecked(s.Options & soPrompt);
  cbRegularExpressions->setChecked(s.RegularExpressions);
}

void TFindTextDlg::ReadSetup(TFindTextSetup& s) const {
  s.FindText = cbFind->currentText();
  s.ReplaceText = cbReplace->currentText();
  s.FindHistory.clear();
  for (int i = 0; i < cbFind->count(); ++i) s.FindHistory << cbFind->itemText(i);
  s.ReplaceHistory.clear();
  for (int i = 0; i < cbReplace->count(); ++i) s.ReplaceHistory << cbReplace->itemText(i);
  // The bits are collected from zero, so nothing of the old options survives. Case sensitive and
  // Backward give 1 + 4 = 5; the replace variant adds soReplace, 32, for 37.
  uint8_t o = 0;
  if (cbCaseSensitive->isChecked()) o |= soCaseSensitive;
  if (cbWholeWords->isChecked()) o |= soWholeWords;
  if (rbBackward->isChecked()) o |= soBackward;
  if (rbEntireScope->isChecked()) o |= soEntireScope;
  if (rbSelectedText->isChecked()) o |= soSelectedOnly;
  if (replace_) o |= soReplace;
  if (replace_ && replaceAllClicked_) o |= soReplaceAll;
  if (cbPromptOnReplace->isChecked()) o |= soPrompt;
  s.Options = o;
  s.RegularExpressions = cbRegularExpressions->isChecked();
}

}  // namespace zyl
