// "Classification Parameter Setup": one parameter of a classification model (name, result,
// weight, flags, conversion) and the statistics of its values over all references.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

#include "tools/colour/Classification.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zyl {

// Converts a result name between its storage form ("tool.item") and its display form ("tool.
// caption"); false when it cannot, the text then being used unchanged.
using TConvertNameEvent = std::function<bool(bool toDisplay, const QString& in, QString& out)>;
using TGetResultNamesEvent = std::function<void(QStringList& names)>;

// The text converted, or unchanged when the converter cannot.
QString ConvertResultName(const TConvertNameEvent& convert, bool toDisplay, const QString& text);

class TClassificationParameterDlg : public QDialog {
  Q_OBJECT

 public:
  // `parameter` none for a new one; `onApply` is told after Apply stored the parameter.
  TClassificationParameterDlg(QWidget* owner, TClassificationParameter* parameter, TConvertNameEvent convert,
                              TGetResultNamesEvent names, TClassification* classification,
                              std::function<void()> onApply);

  QString EnteredName() const;
  // Raises the conversion error of a weight that is no number, after every other field.
  void StoreParameter(TClassificationParameter& parameter);
  void ShowStatistics();

  QLineEdit *eName, *eParameter, *eParamWeight;
  QPushButton *bBrowse, *bOK, *bCancel, *bApply;
  QCheckBox *cbActive, *cbConvert, *cbRequired, *cbAlwaysIncluded;
  QComboBox* cbConvMeth;
  QTreeWidget* lv;

 private:
  void NameChanged();
  void Apply();
  void Ok();

  TClassificationParameter* parameter_;
  TConvertNameEvent convert_;
  TGetResultNamesEvent names_;
  TClassification* classification_;
  std::function<void()> onApply_;
};

}  // namespace zyl
