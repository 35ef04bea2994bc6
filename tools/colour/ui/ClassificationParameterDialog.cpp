/*
 * Lets the user edit one classification parameter and see the statistics of its values. The
 * constructor fills the fields from the parameter, and StoreParameter carries them back, with the
 * result name converted to display form on the way in and to storage form on the way out. Apply
 * stores into the parameter, tells the classification and refreshes the statistics while the
 * dialog stays open. OK only closes it.
 */
#include "tools/colour/ui/ClassificationParameterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/ui/FrameWidgets.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

using namespace frameui;

QString ConvertResultName(const TConvertNameEvent& convert, bool toDisplay, const QString& text) {
  QString out;
  // An empty converter is allowed. When conversion fails, anything it wrote to out is discarded.
  return convert && convert(toDisplay, text, out) ? out : text;
}

// The parameter and the classification are borrowed: the dialog never deletes them, so they must
// outlive it. Either may be null.
TClassificationParameterDlg::TClassificationParameterDlg(QWidget* owner, TClassificationParameter* parameter,
                                                         TConvertNameEvent convert, TGetResultNamesEvent names,
                                                         TClassification* classification,
                                                         std::function<void()> onApply)
    : QDialog(owner),
      parameter_(parameter),
      convert_(std::move(convert)),
      names_(std::move(names)),
      classification_(classification),
      onApply_(std::move(onApply)) {
  setObjectName("TClassificationParameterDlg");
  setWindowTitle("Classification Parameter Setup");
  // Widgets and layouts get a parent here or when they are added to a layout, and Qt deletes them
  // together with the dialog.
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  QGroupBox* g = Group(this, "gbParameter", "Parameter");
  auto* gl = new QGridLayout(g);
  eName = Edit(g, "eName");
  eParameter = Edit(g, "eParameter");
  bBrowse = Button(g, "bBrowse", "...", "select parameter");
  bBrowse->setMaximumWidth(28);
  eParamWeight = Edit(g, "eParamWeight");
  cbActive = Check(g, "cbActive", "Active");
  cbActive->setChecked(true);
  cbConvert = Check(g, "cbConvert", "Conversion");
  cbConvMeth = new QComboBox(g);
  cbConvMeth->setObjectName("cbConvMeth");
  // Entries are added in index order because the position in the box is the stored ConvMeth value.
  // Sorting or inserting entries would change the meaning of saved parameters.
  for (int i = 0; i < kConvMethCount; ++i) cbConvMeth->addItem(ConvMethName(i));
  cbRequired = Check(g, "cbRequired", "Required for classification");
  cbRequired->setToolTip("classification fails if value is invalid");
  cbAlwaysIncluded = Check(g, "cbAlwaysIncluded", "Always included in distance");
  cbAlwaysIncluded->setToolTip("invalid values always included in distance");
  gl->addWidget(new QLabel("Name", g), 0, 0);
  gl->addWidget(eName, 0, 1, 1, 2);
  gl->addWidget(new QLabel("Parameter", g), 1, 0);
  gl->addWidget(eParameter, 1, 1);
  gl->addWidget(bBrowse, 1, 2);
  gl->addWidget(new QLabel("Parameter weight", g), 2, 0);
  gl->addWidget(eParamWeight, 2, 1, 1, 2);
  gl->addWidget(cbActive, 3, 0, 1, 3);
  gl->addWidget(cbConvert, 4, 0);
  gl->addWidget(cbConvMeth, 4, 1, 1, 2);
  gl->addWidget(cbRequired, 5, 0, 1, 3);
  gl->addWidget(cbAlwaysIncluded, 6, 0, 1, 3);
  left->addWidget(g);
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setHeaderLabels({"Statistics", "Value"});
  lv->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  lv->setRootIsDecorated(false);
  left->addWidget(lv);
  outer->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  bOK = Button(this, "bOK", "OK");
  bOK->setDefault(true);
  bCancel = Button(this, "bCancel", "Cancel");
  bApply = Button(this, "bApply", "Apply");
  for (QPushButton* b : {bOK, bCancel, bApply}) buttons->addWidget(b);
  buttons->addStretch();
  outer->addLayout(buttons);

  // A new parameter starts with weight 1 and, from above, the active box ticked. An existing one
  // overwrites both.
  eParamWeight->setText("1");
  if (parameter_) {
    // Any state other than disabled shows as active.
    cbActive->setChecked(parameter_->State != psDisabled);
    cbRequired->setChecked(parameter_->Required);
    cbAlwaysIncluded->setChecked(parameter_->AlwaysIncluded);
    eName->setText(QString::fromStdString(parameter_->Name));
    eParameter->setText(ConvertResultName(convert_, true, QString::fromStdString(parameter_->Parameter)));
    eParamWeight->setText(FloatToStrRounded(3, parameter_->ParamWeight));
    cbConvert->setChecked(parameter_->Convert);
    // A stored method beyond the known ones is shown as entry 0.
    cbConvMeth->setCurrentIndex(parameter_->ConvMeth < kConvMethCount ? parameter_->ConvMeth : 0);
  }
  // Without a parameter, OK stays off until NameChanged sees an acceptable name. Apply stays off
  // for good, since it has nothing to store into.
  bOK->setEnabled(parameter_ != nullptr);
  bApply->setEnabled(parameter_ != nullptr);
  if (parameter_) ShowStatistics();
  // Connected after the fields are filled, so setting the initial name does not run NameChanged.
  connect(eName, &QLineEdit::textChanged, this, [this] { NameChanged(); });
  connect(bBrowse, &QPushButton::clicked, this, [this] {
    QStringList names;
    if (names_) names_(names);
    // A cancelled picker returns no value and leaves the text alone. Without a name source the
    // picker gets an empty list.
    if (auto picked = PickTagName("Parameter", names, eParameter->text(), this)) eParameter->setText(*picked);
  });
  connect(bOK, &QPushButton::clicked, this, [this] { Ok(); });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
}

QString TClassificationParameterDlg::EnteredName() const { return eName->text(); }

void TClassificationParameterDlg::NameChanged() {
  const std::string n = eName->text().toStdString();
  bool ok = IsValidClassName(n);
  // The parameter's own stored name is exempt, otherwise typing it back would count as a
  // duplicate. Without a classification only the form of the name is checked.
  if (ok && !(parameter_ && parameter_->Name == n) && classification_) ok = classification_->Setup.IndexOf(n) < 0;
  bOK->setEnabled(ok);
}

void TClassificationParameterDlg::StoreParameter(TClassificationParameter& p) {
  // Ticking the box stores psValid, whatever other enabled state the parameter had before.
  p.State = cbActive->isChecked() ? psValid : psDisabled;
  p.Required = cbRequired->isChecked();
  p.AlwaysIncluded = cbAlwaysIncluded->isChecked();
  p.Name = eName->text().toStdString();
  p.SetParameter(ConvertResultName(convert_, false, eParameter->text()).toStdString());
  p.Convert = cbConvert->isChecked();
  // Qt reports -1 when nothing is selected, which would turn into 255 in the unsigned byte, so it
  // is raised to 0.
  p.ConvMeth = static_cast<uint8_t>(std::max(0, cbConvMeth->currentIndex()));
  p.ParamWeight = StrToFloatLocal(eParamWeight->text());  // last: a bad text raises after the rest
}

void TClassificationParameterDlg::Apply() {
  if (!parameter_) return;
  try {
    StoreParameter(*parameter_);
  } catch (const std::exception& e) {
    // The error is shown here because an exception must not escape from a slot into Qt's event
    // handling. The dialog stays open for a correction.
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  // The classification is told first, so that the statistics and the onApply_ listener are served
  // after it knows of the new setup.
  if (classification_) classification_->SetupChanged();
  ShowStatistics();
  if (onApply_) onApply_();
}

// Closes with the accepted result and stores nothing; taking over the entered values needs a
// separate StoreParameter call.
void TClassificationParameterDlg::Ok() { accept(); }

void TClassificationParameterDlg::ShowStatistics() {
  lv->clear();
  if (!parameter_ || !classification_) return;
  // Looks up the stored name, not the typed one, so a rename has an effect here only after Apply
  // has stored it.
  const int index = classification_->Setup.IndexOf(parameter_->Name);
  const TParameterStatistics st = classification_->ParameterStatistics(index);
  auto row = [this](const char* name, double v) {
    auto* i = new QTreeWidgetItem(lv, {name, FloatToStrRounded(3, v)});
    i->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  };
  row("Min", st.Min);
  row("Max", st.Max);
  row("Range", st.Max - st.Min);
  row("Mean", st.Mean);
  row("Std", st.Std);
  // Reciprocals are listed only for a nonzero divisor, so a parameter with constant values lacks
  // these rows. Min 2 and Max 6 give 1 / 4 = 0.25, and a Std of 0.5 gives 2 and about 0.667.
  if (st.Max - st.Min != 0) row("1/(max-min)", 1 / (st.Max - st.Min));
  if (st.Std != 0) {
    row("1/Std", 1 / st.Std);
    row("1/(3*Std)", 1 / (3 * st.Std));
  }
}

}  // namespace zyl
