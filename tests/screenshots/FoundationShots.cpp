/*
 * Sets up the shared widgets and dialogs with sample content, each shot building its own widget
 * and returning it unparented. Two helpers feed more than one shot: Results makes a descriptor
 * with values of several kinds for the result view and its dialog, and BindSampleTable gives both
 * grids computed cell texts. Data that a widget shows through a raw pointer is deleted when its
 * owner object is destroyed. Callbacks return canned answers, so nothing outside the process is
 * needed.
 */
#include "Screenshots.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "foundation/NamedValues.h"
#include "foundation/ui/FmtGrid.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ResultView.h"
#include "foundation/ui/SharedDialogs.h"
#include "foundation/ui/TagNameSelectDlg.h"

namespace {

// A tool's results for the result views; freed with the widget that shows them.
zyl::TVectorDescriptor* Results(QObject* owner) {
  auto* d = new zyl::TVectorDescriptor(nullptr, "Blob1");
  d->InsertScalar(0, "Area", "Area", "mm²", 2)->SetValue(1234.567);
  d->InsertScalar(1, "Count", "Count", "", 0)->SetValue(3);
  // The point is addressed through two values, Center_x and Center_y, which is why the next
  // insertion goes to index 4 and not 3.
  d->InsertPoint(2, "Center", "Center", "px", 1);
  d->SetValue("Center_x", 120.25);
  d->SetValue("Center_y", 88.5);
  d->InsertText(4, "Label", "Label")->SetAsText("good");
  d->InsertFloatArray(5, "Radii", "Radii", "px", 1)->SetValues({10.5f, 11.0f, 9.75f});
  d->InsertXYfArrArray(6, "Contours", "Contours", "", 0);
  QObject::connect(owner, &QObject::destroyed, [d] { delete d; });
  return d;
}

QStringList SampleTagNames() {
  return {"Blob1.Area", "Blob1.Count", "Blob1.Center_x", "Blob1.Center_y", "Edge1.Position", "Edge1.Contrast",
          "Gauge2.Distance", "Gain", "Offset"};
}

}  // namespace

ZYL_SCREENSHOT("TRadioGroup", [] {
  auto* g = new zyl::TRadioGroup("Operation", {"&Add", "&Subtract", "&Multiply", "&Divide"});
  g->SetColumns(2);
  g->SetItemIndex(2);
  return g;
});

ZYL_SCREENSHOT("TTextEditBrowseDlg", [] {
  auto* d = new zyl::TTextEditBrowseDlg;
  d->SetEditText("images/frame_0001.bmp");
  // The handler leaves the text untouched and returns false, so no file dialog opens.
  d->SetBrowseHandler([](zyl::TTextEditBrowseDlg*, QString&) { return false; });
  return d;
});

ZYL_SCREENSHOT("TCheckListboxDlg", [] {
  auto* d = new zyl::TCheckListboxDlg;
  d->setWindowTitle("Tools to export");
  d->SetItems({"Blob1", "Edge1", "Gauge2", "Template1", "Code1"});
  d->SetItemState(0, true);
  d->SetItemState(2, true);
  return d;
});

ZYL_SCREENSHOT("TSimpleReplaceDlg", [] {
  auto* d = new zyl::TSimpleReplaceDlg;
  d->SetFindText("Blob1");
  d->SetReplaceText("Blob2");
  return d;
});

ZYL_SCREENSHOT("TVrkEditDlg", [] {
  auto* d = new zyl::TVrkEditDlg;
  d->SetText(
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<VRK name=\"Tool\">\n  <Section name=\"Blob1\">\n"
      "    <Property name=\"Threshold\" type=\"2\">128</Property>\n"
      "    <Property name=\"MinArea\" type=\"3\">25.5</Property>\n  </Section>\n</VRK>\n");
  return d;
});

ZYL_SCREENSHOT("TVectorDescriptorResultView", [] {
  auto* v = new zyl::TVectorDescriptorResultView;
  v->SetDescriptor(Results(v));
  // The row is translated into its item, which needs the descriptor to be set already.
  v->SelectItem(v->ItemOfRow(1));
  return v;
});

ZYL_SCREENSHOT("TVectorDescriptorResultDialog", [] {
  // Opened on its results, as the tool list opens it: sized to them.
  auto* holder = new QObject;
  // The dialog takes its results in the constructor, so they must exist before there is a dialog
  // to own them. A temporary holder owns them at first and then becomes a child of the dialog, so
  // the results are freed when the dialog goes.
  zyl::TVectorDescriptor* results = Results(holder);
  auto* d = new zyl::TVectorDescriptorResultDialog(nullptr, results);
  holder->setParent(d);
  return d;
});

ZYL_SCREENSHOT("TTagNameSelectDlg", [] {
  auto* d = new zyl::TTagNameSelectDlg;
  d->SetTagNames(SampleTagNames());
  d->SetPrefixOptionsVisible(true);
  // Installed before the tag is chosen, so a preview for that choice can already use it.
  // "Blob1.Area" ends in "Area" and gives 1234.57; other names give 3.
  d->SetPreviewCallback([](zyl::TTagNameSelectDlg*, const QString& name, QVariant& v) {
    v = name.endsWith("Area") ? QVariant(1234.57) : QVariant(3);
    return true;
  });
  d->SetTagName("Blob1.Area");
  return d;
});

namespace {
// Row 0 and column 0 hold the headings, and the other cells get a repeatable number from their
// position. The remainder is taken before the multiplication, so values run from 0 to 5 in steps
// of 0.5: column 2, row 2 gives (14 + 6) % 11 = 9, shown as 4.5.
void BindSampleTable(zyl::TFmtGrid* g) {
  g->OnGetCellText = [](zyl::TFmtGrid*, int c, int r, QString& t) {
    if (r == 0 && c == 0) t = "Class";
    else if (r == 0) t = QString("Feature %1").arg(c);
    else if (c == 0) t = QString("Class %1").arg(r);
    else t = QString::number((r * 7 + c * 3) % 11 * 0.5);
    return true;
  };
  // The class names in column 0 keep the flags the grid passes in; the columns to their right are
  // aligned right.
  g->OnCellFormat = [](zyl::TFmtGrid*, int c, int, int& flags) {
    if (c > 0) flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
  };
}
}  // namespace

ZYL_SCREENSHOT("TFmtGrid", [] {
  auto* g = new zyl::TFmtGrid;
  g->SetColCount(5);
  g->SetRowCount(6);
  BindSampleTable(g);
  g->SetEditable(true);
  g->resize(360, 150);
  g->SetCurrentCell(2, 2);
  // The selection is made after the current cell, so that moving the cell can't undo it. A QRect
  // built from two points includes both corners, so this covers columns 2 to 3 and rows 2 to 3,
  // four cells.
  g->SetSelection(QRect(QPoint(2, 2), QPoint(3, 3)));
  return g;
});

ZYL_SCREENSHOT("TGridForm", [] {
  auto* f = new zyl::TGridForm(nullptr, 6, 5);
  BindSampleTable(f->GridFrame);
  return f;
});
