/*
 * Implements the controls shared by the colour tools' frames. The Build functions create widgets
 * under a Qt parent and return small structs of plain pointers to them, so a struct may be copied
 * but is valid only while its widgets live. Values are loaded with ToControls, checked with
 * Validate and stored with ToMeasure, in that order, because storing does not roll back after a
 * bad number. The patch box owns its bitmap and converts it when painting, and ParsePick turns
 * clipboard text into a point or a rectangle.
 */
#include "tools/colour/ui/ColourFramePages.h"

#include <QAction>
#include <QToolBar>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/HandlerErrors.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/ui/MatcherPages.h"
#include "tools/colour/ui/PatchListModel.h"

namespace zyl {

using namespace frameui;

namespace {
// These tables run parallel to the feature index used for TColorMeasure's Use and Weights.
// Reordering one of them alone would bind a control to the wrong feature.
const char* const kUseNames[kColorFeatureCount] = {"cbH", "cbS", "cbI", "cbHH", "cbSS", "cbII"};
const char* const kWeightNames[kColorFeatureCount] = {"eHW", "eSW", "eIW", "eHHW", "eSSW", "eIIW"};
const char* const kStdUseNames[kColorFeatureCount] = {"cbH", "cbS", "cbI", "cbHStd", "cbSStd", "cbIStd"};
const char* const kStdWeightNames[kColorFeatureCount] = {"eHW", "eSW", "eIW", "eHStdW", "eSStdW", "eIStdW"};
const char* const kCaptions[kColorFeatureCount] = {"H", "S", "I", "H Std", "S Std", "I Std"};
}  // namespace

void ShowErrorsOf(QWidget* parent, const std::function<void()>& handler) { RunShowingError(parent, handler); }

// Feature k sits in grid row k + 1, below the heading in row 0; columns 2 and 3 hold the hue
// weighting boxes and, from row 3, the three measure types.
TColorMeasureGroup BuildColorMeasureGroup(QWidget* parent, const QString& title, const QString& type0,
                                          const QString& type1, bool stdNames) {
  TColorMeasureGroup g;
  g.Group = Group(parent, "gbDistance", title);
  auto* l = new QGridLayout(g.Group);
  l->addWidget(new QLabel("Weighting factor", g.Group), 0, 1);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    // Only the object names depend on `stdNames`; the visible captions are the same in both cases.
    g.cbUse[k] = Check(g.Group, (stdNames ? kStdUseNames : kUseNames)[k], kCaptions[k]);
    g.eWeight[k] = Edit(g.Group, (stdNames ? kStdWeightNames : kWeightNames)[k]);
    g.eWeight[k]->setMaximumWidth(70);
    l->addWidget(g.cbUse[k], k + 1, 0);
    l->addWidget(g.eWeight[k], k + 1, 1);
  }
  l->addWidget(new QLabel("Weighting of H / H std also by", g.Group), 1, 2, 1, 2);
  g.cbSW = Check(g.Group, "cbSW", "S");
  g.cbIW = Check(g.Group, "cbIW", "I");
  l->addWidget(g.cbSW, 2, 2);
  l->addWidget(g.cbIW, 2, 3);
  const QString captions[3] = {type0, type1, "Normal measure (H, S, I equivalent)"};
  for (int t = 0; t < 3; ++t) {
    g.rbDistance[t] = Radio(g.Group, QString("rbDistance%1").arg(t), captions[t]);
    g.rbDistance[t]->setProperty("Tag", t);
    l->addWidget(g.rbDistance[t], 3 + t, 2, 1, 2);
  }
  l->setColumnStretch(3, 1);
  l->setRowStretch(kColorFeatureCount + 1, 1);
  return g;
}

// Fills the controls from the measure. HueWeighting[0] has no control and is not shown.
void TColorMeasureGroup::ToControls(const TColorMeasure& m) {
  for (int k = 0; k < kColorFeatureCount; ++k) {
    cbUse[k]->setChecked(m.Use[static_cast<size_t>(k)]);
    eWeight[k]->setText(FloatText(m.Weights[static_cast<size_t>(k)], 3));
  }
  cbSW->setChecked(m.HueWeighting[1]);
  cbIW->setChecked(m.HueWeighting[2]);
  // Qt ignores unchecking the selected button of an exclusive set. Going from type 0 to type 2,
  // the call for button 0 has no effect, and checking button 2 then clears button 0.
  for (int t = 0; t < 3; ++t) rbDistance[t]->setChecked(m.MeasureType == t);
}

// Parses each weight just for the exception and discards the value. Weights of unchecked features
// are parsed too, so these edits also need a number.
void TColorMeasureGroup::Validate() const {
  for (QLineEdit* e : eWeight) TextToFloat(e->text());
}

// Call Validate first: if the weight at k = 2 failed to parse here, features 0 and 1 would already
// be overwritten. HueWeighting[0] keeps its value.
void TColorMeasureGroup::ToMeasure(TColorMeasure& m) const {
  for (int k = 0; k < kColorFeatureCount; ++k) {
    m.Use[static_cast<size_t>(k)] = cbUse[k]->isChecked();
    m.Weights[static_cast<size_t>(k)] = TextToFloat(eWeight[k]->text());
  }
  m.HueWeighting[1] = cbSW->isChecked();
  m.HueWeighting[2] = cbIW->isChecked();
  // -1 remains when no radio button is checked.
  m.MeasureType = -1;
  for (int t = 0; t < 3; ++t)
    if (rbDistance[t]->isChecked()) m.MeasureType = t;
}

TPatchBox::TPatchBox(QWidget* parent) : QWidget(parent) { setMinimumSize(64, 64); }

// Takes ownership, frees the previous bitmap and schedules a repaint; a null pointer clears the
// box.
void TPatchBox::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
  bitmap_ = std::move(bitmap);
  update();
}

void TPatchBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(palette().mid().color());
  // A one-pixel outline extends past the given rectangle on the right and bottom, so the rectangle
  // is shrunk by one to stay visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Without pixels only the background and the outline are drawn.
  if (!bitmap_ || bitmap_->Empty()) return;
  const int w = bitmap_->Width(), h = bitmap_->Height();
  QImage img(w, h, QImage::Format_RGB32);
  const bool grey = bitmap_->PixelFormat() == pf8bit;
  // Formats other than 8 and 24 bit are read as four bytes per pixel.
  const int bpp = grey ? 1 : bitmap_->PixelFormat() == pf24bit ? 3 : 4;
  for (int r = 0; r < h; ++r) {
    // Both images are addressed row by row through their scan line calls, so neither has to store
    // its rows without gaps.
    const uint8_t* s = bitmap_->ScanLine(r);
    auto* d = reinterpret_cast<QRgb*>(img.scanLine(r));
    for (int c = 0; c < w; ++c) {
      const uint8_t* px = s + c * bpp;
      // Colour pixels are stored as blue, green, red, hence the reversed indices; an 8-bit value
      // is used directly as the grey level.
      d[c] = grey ? qRgb(px[0], px[0], px[0]) : qRgb(px[2], px[1], px[0]);
    }
  }
  // Leaves two pixels free on each side and keeps the aspect ratio. A 100 x 50 bitmap in a 96 x 96
  // box is fitted into 92 x 92, becomes 92 x 46 and is drawn at (2, 25).
  const QSize fit = QSize(w, h).scaled(size() - QSize(4, 4), Qt::KeepAspectRatio);
  p.drawImage(QRect(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit), img);
}

// The labels are set first because the move in the last line leaves `bitmap` null.
void TPatchGroup::Show(std::unique_ptr<TBitmap> bitmap) {
  Height->setText(QString::number(bitmap ? bitmap->Height() : 0));
  Width->setText(QString::number(bitmap ? bitmap->Width() : 0));
  Box->SetBitmap(std::move(bitmap));
}

// The group's object name is "gb" followed by the box name, so box names should differ within a
// frame to keep lookups by name unique.
TPatchGroup BuildPatchGroup(QWidget* parent, const QString& title, const char* boxName, const char* heightName,
                            const char* widthName) {
  TPatchGroup g;
  g.Group = Group(parent, QString("gb") + boxName, title);
  auto* l = new QGridLayout(g.Group);
  g.Box = new TPatchBox(g.Group);
  g.Box->setObjectName(boxName);
  g.Height = Label(g.Group, heightName, "0");
  g.Width = Label(g.Group, widthName, "0");
  l->addWidget(g.Box, 0, 0, 1, 4);
  l->addWidget(new QLabel("Height", g.Group), 1, 0);
  l->addWidget(g.Height, 1, 1);
  l->addWidget(new QLabel("Width", g.Group), 1, 2);
  l->addWidget(g.Width, 1, 3);
  // The patch row takes the spare height; the label row keeps its own.
  l->setRowStretch(0, 1);
  return g;
}

TClassRefLists* NewColorLists(QWidget* parent, const QStringList& colorColumns, IClassRefModel* model) {
  return NewPatchLists(parent, "Color", colorColumns, model);
}

// `lists` is the receiver, so Qt drops the connections when either it or the action is destroyed.
// The action set may be a temporary; only the actions themselves must live on.
void ConnectListCommands(TClassRefLists* lists, const TListActions& a) {
  QObject::connect(a.AddColor, &QAction::triggered, lists, &TClassRefLists::AddClassCmd);
  QObject::connect(a.DelColor, &QAction::triggered, lists, &TClassRefLists::DeleteClassCmd);
  QObject::connect(a.RenColor, &QAction::triggered, lists, &TClassRefLists::RenameClassCmd);
  QObject::connect(a.SetCode, &QAction::triggered, lists, &TClassRefLists::SetCodeCmd);
  QObject::connect(a.RenRef, &QAction::triggered, lists, &TClassRefLists::RenameReferenceCmd);
  QObject::connect(a.DelRef, &QAction::triggered, lists, &TClassRefLists::DeleteReferenceCmd);
  QObject::connect(a.DelAllRef, &QAction::triggered, lists, &TClassRefLists::DeleteAllReferencesCmd);
}

// `kind` is needed for the call but not used afterwards. A text that gives neither one point nor a
// convertible polygon returns with Ok false and the other fields at their defaults.
TPick ParsePick(const std::string& text, bool rotated) {
  TPick pick;
  int kind = 0;
  const XYfArr points = StrToXYfArrWithKind(text, 0, kind);
  // A single point leaves Size and Angle at 0; Point tells the caller to supply the size.
  if (points.size() == 1) {
    pick.Ok = pick.Point = true;
    pick.Center = points[0];
    return pick;
  }
  float cx, cy, ex, ey, angle = 0;
  pick.Ok = rotated ? PolygonToRotatedRectangle(points, cx, cy, ex, ey, angle) : PolygonToRectangle(points, cx, cy, ex, ey);
  // cx, cy, ex and ey start uninitialised, so they are read only after a successful conversion.
  // Without `rotated` the angle stays 0.
  if (pick.Ok) pick.Center = {cx, cy}, pick.Size = {ex, ey}, pick.Angle = angle;
  return pick;
}

}  // namespace zyl
