// Picks the name of a value from a list of dotted names ("Tool.Result"): the objects (the
// part before the first full stop) on the left, the values of the selected object on the
// right; names without a full stop gather under "< - >".
#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "foundation/ui/FormUtils.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QStatusBar;

namespace zyl {

// Quote helpers for names.
bool IsQuoted(const QString& text);
QChar QuoteCharOf(const QString& text);
QString Unquote(const QString& text);
QString QuoteText(const QString& text, QChar quote);
// The preview text of a value.
QString VariantToText(const QVariant& value);

class TTagNameSelectDlg : public QDialog {
  Q_OBJECT
 public:
  // (sender, name, out value) → true when the value is known.
  using TPreviewCallback = std::function<bool(TTagNameSelectDlg* sender, const QString& name, QVariant& value)>;
  static constexpr const char* kNoObject = "< - >";

  // position: where the dialog opens on its first show (tool frames centre it on their form).
  explicit TTagNameSelectDlg(QWidget* parent = nullptr, TFormPosition position = TFormPosition::Designed);
  TFormPosition Position() const { return position_; }

  // The names to pick from; every change rebuilds both lists.
  void SetTagNames(const QStringList& names);
  const QStringList& TagNames() const { return names_; }

  void SetTagName(const QString& name);
  QString GetTagName() const;
  void SetPrefixOptionsVisible(bool flag);
  bool PrefixOptionsVisible() const { return prefixVisible_; }
  void SetPreviewCallback(TPreviewCallback callback);

  QString SelectedObject() const;
  QString SelectedValue() const;
  void SelectObject(const QString& object);
  void SelectValue(const QString& value);

  // Options remembered for the whole process.
  struct TOptions {
    bool Prefixed = true;
    bool Quoted = false;
    QChar Quote = '\'';
  };
  static TOptions& Options();

  QListWidget* lbNames;
  QSplitter* Splitter;
  QListWidget* lbParams;
  QPushButton* bOK;
  QPushButton* bCancel;
  QCheckBox* cbSorted;
  QCheckBox* cbPrefixed;
  QCheckBox* cbQuoted;
  QStatusBar* StatusBar;
  QLabel* PanelCaption;
  QLabel* PanelValue;
  QLabel* PanelEmpty;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rebuild();
  void RefreshState();
  void FitPanels();

  QStringList names_;
  TPreviewCallback preview_;
  bool prefixVisible_ = false;
  bool shown_ = false;
  TFormPosition position_;
};

}  // namespace zyl
