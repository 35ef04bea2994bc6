/*
 * Turns a flat list of names into two linked lists, and the chosen pair of rows back into one
 * name. Rebuild fills the object list from names_, and SelectObject refills the value list for the
 * current object. Both work with signals blocked and end in RefreshState, which updates the
 * preview and the OK button. SetTagName splits a name into the two selections and GetTagName joins
 * them again. The prefix and quote choices are shared by all dialogs through Options.
 */
#include "foundation/ui/TagNameSelectDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {

bool SameTextQ(const QString& a, const QString& b) { return SameText(a.toStdString(), b.toStdString()); }

QListWidgetItem* FindRow(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (SameTextQ(list->item(i)->text(), text)) return list->item(i);
  return nullptr;
}

// A null row means the first one, so a failed search still leaves a selection; in an empty list
// the current item becomes null.
void SelectRow(QListWidget* list, QListWidgetItem* row) {
  if (!row && list->count() > 0) row = list->item(0);
  list->setCurrentItem(row);
  if (row) row->setSelected(true);
}

}  // namespace

// The length test comes first: it keeps front() off an empty string and stops a lone quote from
// counting as its own closing one.
bool IsQuoted(const QString& text) {
  return text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\'');
}

QChar QuoteCharOf(const QString& text) { return IsQuoted(text) ? text.front() : QChar('\''); }

QString Unquote(const QString& text) {
  if (!IsQuoted(text)) return text;
  return text.mid(1, text.size() - 2).trimmed();
}

QString QuoteText(const QString& text, QChar quote) { return QString("%1%2%1").arg(quote, text); }

QString VariantToText(const QVariant& value) {
  if (!value.isValid()) return "Empty";
  switch (value.metaType().id()) {
    case QMetaType::Nullptr: return QString();
    case QMetaType::Short: case QMetaType::Int: case QMetaType::SChar: case QMetaType::Char:
    case QMetaType::UChar: case QMetaType::LongLong: case QMetaType::Long:
      return QString::number(static_cast<int32_t>(value.toLongLong()));
    case QMetaType::UShort: case QMetaType::UInt:
      return QString::number(value.toUInt());
    case QMetaType::Float: case QMetaType::Double:
      return QString::fromStdString(FormatLocal("%g", value.toDouble()));
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
      return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::Bool: return value.toBool() ? "true" : "false";
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::QString: return value.toString();
    default: return QString::asprintf("Undefined varType (%x)", value.metaType().id());
  }
}

// Callers get a reference to the one static object, so a tick changed in one dialog is what the
// next one starts with.
TTagNameSelectDlg::TOptions& TTagNameSelectDlg::Options() {
  static TOptions options;
  return options;
}

TTagNameSelectDlg::TTagNameSelectDlg(QWidget* parent, TFormPosition position) : QDialog(parent), position_(position) {
  setObjectName("TTagNameSelectDlg");
  setWindowTitle("Select.....");
  lbNames = new QListWidget;
  lbNames->setObjectName("lbNames");
  lbParams = new QListWidget;
  lbParams->setObjectName("lbParams");
  Splitter = new QSplitter(Qt::Horizontal);
  Splitter->setObjectName("Splitter");
  Splitter->addWidget(lbNames);
  Splitter->addWidget(lbParams);
  Splitter->setChildrenCollapsible(false);
  Splitter->setSizes({120, 200});

  bOK = new QPushButton("OK");
  bOK->setObjectName("bOK");
  bOK->setDefault(true);
  bCancel = new QPushButton("Cancel");
  bCancel->setObjectName("bCancel");
  cbSorted = new QCheckBox("Sorted");
  cbSorted->setObjectName("cbSorted");
  cbSorted->setToolTip("sort parameters");
  cbPrefixed = new QCheckBox("Prefixed");
  cbPrefixed->setObjectName("cbPrefixed");
  cbPrefixed->setToolTip("return prefixed parameter name");
  cbQuoted = new QCheckBox("Quoted");
  cbQuoted->setObjectName("cbQuoted");
  cbQuoted->setToolTip("return quoted parameter name");

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  buttons->addSpacing(8);
  buttons->addWidget(cbSorted);
  buttons->addWidget(cbPrefixed);
  buttons->addWidget(cbQuoted);
  buttons->addStretch(1);

  StatusBar = new QStatusBar;
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  PanelCaption = new QLabel("Value");
  PanelCaption->setFixedWidth(40);
  PanelValue = new QLabel;
  PanelValue->setObjectName("PanelValue");
  PanelValue->setMinimumWidth(40);
  PanelEmpty = new QLabel;
  PanelEmpty->setFixedWidth(50);
  StatusBar->addWidget(PanelCaption);
  StatusBar->addWidget(PanelValue, 1);
  StatusBar->addWidget(PanelEmpty);
  StatusBar->setVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(Splitter, 1);
  top->addLayout(buttons);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addWidget(StatusBar);
  resize(440, 300);

  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A click on the row that is already current does not change the current item, so this signal is
  // needed besides the next; it returns to the object's first value.
  connect(lbNames, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { SelectObject(it->text()); });
  connect(lbNames, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* it, QListWidgetItem*) {
    if (it && !lbParams->signalsBlocked() && !lbNames->signalsBlocked()) SelectObject(it->text());
  });
  connect(lbParams, &QListWidget::currentItemChanged, this, [this](QListWidgetItem*, QListWidgetItem*) {
    if (!lbParams->signalsBlocked()) RefreshState();
  });
  connect(lbParams, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    if (lbParams->currentItem()) accept();
  });
  connect(cbSorted, &QCheckBox::clicked, this, [this] { Rebuild(); });
  // clicked is not emitted by setChecked, so ticks set by code do not alter the remembered
  // options.
  connect(cbPrefixed, &QCheckBox::clicked, this, [this](bool on) {
    Options().Prefixed = on;
    RefreshState();
  });
  connect(cbQuoted, &QCheckBox::clicked, this, [this](bool on) {
    if (cbQuoted->isEnabled()) Options().Quoted = on;
    RefreshState();
  });

  SetPrefixOptionsVisible(false);
  cbPrefixed->setChecked(Options().Prefixed);
  cbQuoted->setChecked(Options().Quoted);
  RefreshState();
}

void TTagNameSelectDlg::SetTagNames(const QStringList& names) {
  names_ = names;
  Rebuild();
}

QString TTagNameSelectDlg::SelectedObject() const {
  const QListWidgetItem* it = lbNames->currentItem();
  return it ? it->text() : QString();
}

QString TTagNameSelectDlg::SelectedValue() const {
  const QListWidgetItem* it = lbParams->currentItem();
  return it ? it->text() : QString();
}

void TTagNameSelectDlg::Rebuild() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Read before the lists are cleared, since clearing drops both selections.
  const QString object = SelectedObject(), value = SelectedValue();
  {
    // Without the blocker, row changes made here would run SelectObject on a half-filled list.
    const QSignalBlocker block(lbNames);
    lbNames->clear();
    lbNames->setSortingEnabled(false);
    bool anyDot = false, noObject = false;
    // Tool.Result, Tool.Time and Speed give the rows Tool and < - >: the search skips a repeated
    // head, the flag a second undotted name.
    for (const QString& n : names_) {
      const int dot = n.indexOf('.');
      if (dot >= 0) {
        anyDot = true;
        const QString head = n.left(dot);
        if (!FindRow(lbNames, head)) lbNames->addItem(head);
      } else if (!noObject) {
        noObject = true;
        lbNames->addItem(kNoObject);
      }
    }
    if (cbSorted->isChecked()) lbNames->sortItems();
    // Before the first show, names without any full stop need no object column: it is hidden and
    // the dialog narrowed by the column and the splitter handle. The isHidden test keeps a second
    // call from narrowing it again.
    if (!shown_ && !lbNames->isHidden() && !anyDot) {
      const int w = lbNames->width() + Splitter->handleWidth();
      lbNames->hide();
      resize(std::max(minimumSizeHint().width(), width() - w), height());
    }
  }
  SelectObject(object);
  if (!value.isEmpty()) SelectValue(value);
  QApplication::restoreOverrideCursor();
}

void TTagNameSelectDlg::SelectObject(const QString& object) {
  {
    const QSignalBlocker block(lbNames);
    SelectRow(lbNames, FindRow(lbNames, object));
  }
  // Read back from the list, since an unknown object has been replaced by the first row.
  const QString obj = SelectedObject();
  {
    const QSignalBlocker block(lbParams);
    lbParams->clear();
    if (!obj.isEmpty()) {
      const bool none = obj == kNoObject;
      // The full stop keeps Tool from also taking the values of Tool2. Only this prefix is cut
      // off, so Tool.Sub.Result is listed as Sub.Result.
      const QString prefix = obj + ".";
      for (const QString& n : names_) {
        if (none) {
          if (!n.contains('.')) lbParams->addItem(n);
        } else if (n.startsWith(prefix, Qt::CaseSensitive)) {
          lbParams->addItem(n.mid(prefix.size()));
        }
      }
    }
    if (cbSorted->isChecked()) lbParams->sortItems();
    SelectRow(lbParams, nullptr);
  }
  RefreshState();
}

// An unknown value selects the first row. Only the current object's values are searched, so
// SelectObject has to run first.
void TTagNameSelectDlg::SelectValue(const QString& value) {
  {
    const QSignalBlocker block(lbParams);
    SelectRow(lbParams, FindRow(lbParams, value));
  }
  RefreshState();
}

// Quotes are removed before the split at the first full stop, so a quoted Tool.Result selects
// Tool, then Result. An unknown name ends on a first row, so GetTagName may return another name
// than was set.
void TTagNameSelectDlg::SetTagName(const QString& text) {
  QString name = text.trimmed();
  if (!name.isEmpty()) {
    const bool quoted = IsQuoted(name);
    // Quoted input ticks and locks the box and its quote character is remembered; unquoted input
    // unlocks the box but leaves its tick.
    cbQuoted->setEnabled(!quoted);
    if (quoted) {
      cbQuoted->setChecked(true);
      Options().Quote = QuoteCharOf(name);
      name = Unquote(name);
    }
    const int dot = name.indexOf('.');
    if (dot < 0) {
      SelectObject(kNoObject);
      SelectValue(name);
    } else {
      SelectObject(name.left(dot));
      SelectValue(name.mid(dot + 1));
    }
  }
  if (!lbNames->currentItem() && lbNames->count() > 0) SelectObject(lbNames->item(0)->text());
  if (!lbParams->currentItem() && lbParams->count() > 0) SelectValue(lbParams->item(0)->text());
  RefreshState();
}

// With the options hidden, the name is joined in full and unquoted whatever the boxes say. With
// them shown, an unticked prefix turns Tool.Result into Result, and quotes go around the whole.
QString TTagNameSelectDlg::GetTagName() const {
  const QString value = SelectedValue();
  // Tests the row, not the text: a name ending in its only full stop has an empty value that can
  // still be chosen.
  if (!lbParams->currentItem()) return QString();
  const QString object = SelectedObject();
  QString result;
  if (object == kNoObject) result = value;
  else if (prefixVisible_) result = cbPrefixed->isChecked() ? object + "." + value : value;
  else result = object + "." + value;
  if (prefixVisible_ && cbQuoted->isChecked()) result = QuoteText(result, Options().Quote);
  return result;
}

void TTagNameSelectDlg::SetPrefixOptionsVisible(bool flag) {
  prefixVisible_ = flag;
  cbPrefixed->setVisible(flag);
  cbQuoted->setVisible(flag);
  RefreshState();
}

void TTagNameSelectDlg::SetPreviewCallback(TPreviewCallback callback) {
  preview_ = std::move(callback);
  StatusBar->setVisible(static_cast<bool>(preview_));
  RefreshState();
}

// The callback runs on changes of selection and options, so it should be quick; one that calls
// SelectValue on the sender would come back here without end.
void TTagNameSelectDlg::RefreshState() {
  if (preview_) {
    QString text;
    // A refused name or a throwing callback leaves the value blank; the exception must not pass
    // into Qt's event handling.
    try {
      QVariant v;
      if (preview_(this, GetTagName(), v)) text = VariantToText(v);
    } catch (...) {
      text.clear();
    }
    PanelValue->setText(text);
  }
  bOK->setEnabled(lbParams->currentItem() != nullptr);
}

void TTagNameSelectDlg::FitPanels() {
  // The preview panel reaches the right edge of the value list.
  const int right = lbParams->mapTo(this, QPoint(lbParams->width(), 0)).x();
  const int spacing = StatusBar->layout() ? StatusBar->layout()->spacing() : 0;
  // A negative spacing counts as none. With the edge at 300, the caption 40 wide and a spacing of
  // 6, the panel gets 300 - 40 - 12 = 248.
  PanelValue->setFixedWidth(std::max(40, right - PanelCaption->width() - 2 * std::max(0, spacing)));
}

void TTagNameSelectDlg::showEvent(QShowEvent* event) {
  // Placed on the first show only; a later show leaves the position alone.
  if (!shown_) PlaceForm(this, position_);
  shown_ = true;
  QDialog::showEvent(event);
  FitPanels();
}

void TTagNameSelectDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (shown_) FitPanels();
}

}  // namespace zyl
