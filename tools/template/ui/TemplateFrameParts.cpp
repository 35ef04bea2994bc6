/*
 * Builds the widgets that template frames are put together from and carries values between them
 * and the tool: settings to and from controls, bitmaps to and from matrices, polygons into
 * overlays. The functions are free ones without state of their own; builders hand back raw
 * pointers to widgets that Qt parents own, while bitmaps and overlays come back in unique_ptr for
 * the caller to keep. A frame first runs the builders, then the fill and show functions, and in
 * its handlers the functions that read controls back. Tabs, brush buttons and status panels are
 * found by index, so the vectors handed out have to keep the order in which they were filled.
 */
#include "tools/template/ui/TemplateFrameParts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "checker/CustomCheckerTool.h"
#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/GrayBitmap.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/TemplateTeaching.h"
#include "tools/template/ui/MaskImage.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::templateui {

using namespace frameui;

QRadioButton* TagRadio(QWidget* parent, const char* name, const char* caption, int tag) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  r->setProperty("Tag", tag);
  return r;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* text, bool textOnly) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setText(text);
  if (textOnly) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

void RoiButtons(QWidget* parent, QPushButton*& paste, QPushButton*& copy) {
  paste = new QPushButton("Paste ROI", parent);
  paste->setObjectName("bPasteROI");
  paste->setToolTip("Paste ROI from Clipboard");
  copy = new QPushButton("Copy ROI", parent);
  copy->setObjectName("bCopyROI");
  copy->setToolTip("Copy ROI to Clipboard");
}

QGroupBox* ReferenceGroup(QWidget* parent, QComboBox*& combo) {
  QGroupBox* reference = Group(parent, "gbReference", "Reference");
  combo = new QComboBox(reference);
  combo->setObjectName("cbReference");
  combo->setToolTip("reference for baseline");
  (new QVBoxLayout(reference))->addWidget(combo);
  return reference;
}

QGridLayout* LimitGroup(QWidget* page, QBoxLayout* into, const char* name, const char* caption) {
  QGroupBox* g = Group(page, name, caption);
  into->addWidget(g);
  return new QGridLayout(g);
}

void LimitRow(QGridLayout* g, int row, const char* caption, bool captionFirst, QCheckBox*& box, const char* boxName,
              QLineEdit*& edit, const char* editName, QPushButton*& button, const char* buttonName) {
  // The new controls become children of the group box, so the grid must already be installed on a
  // widget, as the one from LimitGroup is; a loose layout has no parent widget.
  QWidget* parent = g->parentWidget();
  box = Check(parent, boxName, "Active");
  edit = Edit(parent, editName);
  button = Browse(parent, buttonName);
  // Box and caption swap columns 0 and 1, while edit and button stay in 2 and 3. Without a caption
  // its cell stays empty instead of being closed up, so rows of both forms still line up.
  g->addWidget(box, row, captionFirst ? 1 : 0);
  if (caption) g->addWidget(Label(parent, nullptr, caption), row, captionFirst ? 0 : 1);
  g->addWidget(edit, row, 2);
  g->addWidget(button, row, 3);
}

TTemplateEditor BuildTemplateEditor(QWidget* parent, QBoxLayout* into, const TTemplateEditorDef& def) {
  TTemplateEditor e;
  auto* tabRow = new QHBoxLayout;
  e.Tabs = new QTabBar(parent);
  e.Tabs->setObjectName(def.TabsName);
  e.Tabs->setExpanding(false);
  if (def.KeepTabHeight) {
    // Laid out before its first tab, a tab bar would keep no height: room for one tab always.
    e.Tabs->addTab("1");
    // The size hint must be read while the placeholder tab exists; the minimum height set from it
    // outlasts the removal of that tab.
    e.Tabs->setMinimumHeight(e.Tabs->sizeHint().height());
    e.Tabs->removeTab(0);
  }
  tabRow->addWidget(e.Tabs, 1);
  // The two arrays are paired by position, the target pointer at i being filled from the
  // definition at i, so a button added or moved in one must be added or moved in the other. Their
  // order is also the order on screen.
  QToolButton** buttons[] = {&e.Open, &e.Paste, &e.Add, &e.Delete};
  const TButtonDef* defs[] = {&def.Open, &def.Paste, &def.Add, &def.Delete};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = ToolButton(parent, defs[i]->Name, defs[i]->Hint, defs[i]->Text, def.TextOnly);
    tabRow->addWidget(*buttons[i]);
  }
  into->addLayout(tabRow);
  e.PaintBox = new TMaskImage(parent);
  e.PaintBox->setObjectName("PaintBox");
  e.PaintBox->setMinimumSize(def.MinPaintBox);
  into->addWidget(e.PaintBox, 1);
  auto* info = new QHBoxLayout;
  for (const TInfoDef& d : def.Info) {
    QLabel* value = Label(parent, d.Name, d.Text);
    info->addWidget(Label(parent, nullptr, d.Caption));
    info->addWidget(value);
    e.Info.push_back(value);
  }
  info->addStretch();
  into->addLayout(info);
  return e;
}

void FillTemplateTabs(QTabBar* tabs, size_t count) {
  // Removing and adding tabs would emit currentChanged for passing states. With the signals
  // blocked the caller hears nothing, not even of the final tab, and has to show the current
  // template itself.
  QSignalBlocker block(tabs);
  while (tabs->count() > 0) tabs->removeTab(0);
  for (size_t i = 0; i < count; ++i) tabs->addTab(QString::number(i + 1));
  if (count > 0) tabs->setCurrentIndex(0);
}

void AppendTemplateTab(QTabBar* tabs, size_t count) {
  QSignalBlocker block(tabs);
  // `count` already includes the new template: for the third one the tab reads "3" and gets index
  // 2. The bar must hold count - 1 tabs beforehand, or the index made current is not the new tab.
  tabs->addTab(QString::number(count));
  tabs->setCurrentIndex(static_cast<int>(count) - 1);
}

int RemoveTemplateTab(QTabBar* tabs, int index, int count) {
  QSignalBlocker block(tabs);
  // Tabs carry nothing but their number, so dropping the last one serves for a removal anywhere.
  // `count` is the number before the removal.
  tabs->removeTab(count - 1);
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, QString::number(i + 1));
  // The index stays where it was unless the last template went: index 0 of 3 gives 0, index 2 of 3
  // gives 1, and index 0 of 1 gives -1, for which the bar has no tab left to select.
  const int next = std::min(index, count - 2);
  tabs->setCurrentIndex(next);
  return next;
}

void ShowMaskSize(const TMaskImage& view, QLabel* height, QLabel* width, QLabel* masked) {
  const TBitmap& m = view.Mask();
  if (m.Empty()) {
    height->setText("0");
    width->setText("0");
    masked->setText("0/0");
    return;
  }
  height->setText(QString::number(m.Height()));
  width->setText(QString::number(m.Width()));
  masked->setText(QString("%1/%2").arg(view.MaskedCount()).arg(m.Width() * m.Height()));
}

void LoadPictureFromFile(TMaskImage& view, QWidget* parent) {
  try {
    view.LoadFromFileDialog();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), parent);
  }
  // Reached after a reported error too, so the check works on whatever the view shows by then. A
  // picture with 8 bits per pixel is left alone, and if the conversion yields nothing the picture
  // stays as it is.
  if (!view.Shown().Empty() && view.Shown().PixelFormat() != pf8bit)
    if (std::unique_ptr<TBitmap> g = ToGrayBitmap(&view.Shown())) view.SetBitmap(g.get());
}

namespace {

// A brush: its name, its caption as a text button and the centred black run of each row.
struct TBrushDef {
  const char* Name;
  const char* Text;
  // One entry per row, so the number of entries is the side of the brush. Sides and runs are all
  // odd here, which lets a run sit exactly in the middle of its row.
  std::vector<int> Rows;
};

// The table is built on the first call and lives until the program ends, so references to its
// entries may be kept. The names serve both as lookup keys and as object names of the buttons.
const std::vector<TBrushDef>& BrushDefs() {
  static const std::vector<TBrushDef> defs = {
      {"Image1x1", "1", {1}},
      {"Image3x3", "3", {3, 3, 3}},
      {"Image5x5", "5", {5, 5, 5, 5, 5}},
      {"Image7x7", "7", {7, 7, 7, 7, 7, 7, 7}},
      {"Image9x9", "9", {9, 9, 9, 9, 9, 9, 9, 9, 9}},
      {"Image3x3r", "3r", {1, 3, 1}},
      {"Image5x5r", "5r", {3, 5, 5, 5, 3}},
      {"Image7x7r", "7r", {3, 5, 7, 7, 7, 5, 3}},
      {"Image9x9r", "9r", {5, 7, 9, 9, 9, 9, 9, 7, 5}},
  };
  return defs;
}

// Compares the text, not the pointer. An unknown name throws, and BuildBrushRow lets that pass on
// to its caller, so the frames' name lists must match the table.
const TBrushDef& BrushDef(const char* name) {
  for (const TBrushDef& d : BrushDefs())
    if (std::strcmp(d.Name, name) == 0) return d;
  throw std::invalid_argument(std::string("no brush ") + name);
}

std::unique_ptr<TBitmap> MakeBrush(const TBrushDef& d) {
  const int n = static_cast<int>(d.Rows.size());
  auto b = GrayBitmap(n, n);
  for (int r = 0; r < n; ++r) {
    uint8_t* s = b->ScanLine(r);
    // Row 0 of "Image5x5r" has n = 5 and k = 3, so start = 1: columns 1 to 3 become 0 (painted)
    // and columns 0 and 4 become 255.
    const int k = d.Rows[static_cast<size_t>(r)], start = (n - k) / 2;
    for (int c = 0; c < n; ++c) s[c] = c >= start && c < start + k ? 0 : 255;
  }
  return b;
}

// The brush at twice its size, centred on a white square, so that the sizes tell apart.
QIcon BrushIcon(const TBitmap& b) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(qRgb(255, 255, 255));
  // A 9x9 brush covers 18 pixels and leaves a margin of 1; a 1x1 brush covers 2 pixels from offset
  // 9. Halving r and c below maps each 2x2 block back to one brush pixel. A brush side above 10
  // would no longer fit the 20-pixel square.
  const int r0 = (20 - 2 * b.Height()) / 2, c0 = (20 - 2 * b.Width()) / 2;
  for (int r = 0; r < 2 * b.Height(); ++r)
    for (int c = 0; c < 2 * b.Width(); ++c)
      if (b.ScanLine(r / 2)[c / 2] == 0) img.setPixel(c0 + c, r0 + r, qRgb(0, 0, 0));
  return QIcon(QPixmap::fromImage(img));
}

// A status-bar row of sunken panels named <bar>Panel<i>.
QFrame* StatusBar(QWidget* parent, const char* name, int panels, std::vector<QLabel*>& out) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(name);
  bar->setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(2, 1, 2, 1);
  for (int i = 0; i < panels; ++i) {
    auto* l = new QLabel(bar);
    l->setObjectName(QString("%1Panel%2").arg(name).arg(i));
    l->setMinimumWidth(60);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    h->addWidget(l);
    // Panels are appended without clearing the vector first. They belong to the bar, so the
    // pointers are good only as long as the bar exists.
    out.push_back(l);
  }
  h->addStretch();
  return bar;
}

}  // namespace

void BuildBrushRow(QWidget* parent, QBoxLayout* into, const std::vector<const char*>& names, bool icons,
                   std::vector<std::unique_ptr<TBitmap>>& brushes, std::vector<QToolButton*>& buttons,
                   QObject* context, std::function<void(int)> select) {
  auto* row = new QHBoxLayout;
  if (icons) row->addWidget(Label(parent, nullptr, "Brush"));
  for (size_t i = 0; i < names.size(); ++i) {
    const TBrushDef& d = BrushDef(names[i]);
    // Brushes and buttons are appended, whereas the click handler passes the position in `names`.
    // The two agree only if both vectors are empty on entry.
    brushes.push_back(MakeBrush(d));
    auto* b = new QToolButton(parent);
    b->setObjectName(d.Name);
    if (icons) {
      // The icon is drawn from the bitmap just stored, so the brush has to be in the vector before
      // its button is made.
      b->setIcon(BrushIcon(*brushes.back()));
      b->setIconSize(QSize(20, 20));
    } else {
      b->setText(d.Text);
    }
    buttons.push_back(b);
    row->addWidget(b);
    // `select` and `i` are copied into the handler, which outlives this call. The connection ends
    // with `context`, so a callback that uses the frame is not called once the frame is gone,
    // provided the frame is the context.
    QObject::connect(b, &QToolButton::clicked, context, [select, i] { select(static_cast<int>(i)); });
  }
  row->addStretch();
  into->addLayout(row);
}

void SelectBrush(const std::vector<QToolButton*>& buttons, const std::vector<std::unique_ptr<TBitmap>>& brushes,
                 TMaskImage& view, int index) {
  // An index outside the range, such as -1, clears the mark from every button and leaves the
  // view's brush unchanged. The view is handed a plain pointer; the vector keeps the bitmap.
  for (size_t i = 0; i < buttons.size(); ++i)
    buttons[i]->setStyleSheet(static_cast<int>(i) == index ? "background-color: blue;" : "");
  if (index >= 0 && index < static_cast<int>(brushes.size())) view.SetBrush(brushes[static_cast<size_t>(index)].get());
}

std::unique_ptr<TBitmap> CopyBitmap(const TBitmap* b) {
  auto c = std::make_unique<TBitmap>();
  if (b) c->Assign(*b);
  return c;
}

std::unique_ptr<TBitmap> BitmapOfMatrix(const void* matrix) {
  std::unique_ptr<TBitmap> b = matrix ? ArrayToBitmap(matrix) : nullptr;
  // A missing matrix and a conversion without a result both end in an empty bitmap, so callers can
  // test Empty() without testing for null first.
  return b ? std::move(b) : CopyBitmap(nullptr);
}

void* GrayMatrixOf(ArrState state, const TBitmap* b) {
  if (!b || b->Empty()) return nullptr;
  std::unique_ptr<TBitmap> g = ToGrayBitmap(b);
  return g ? BitmapToArray(state, g.get()) : nullptr;
}

std::unique_ptr<TBitmap> GrayBitmap(int width, int height) {
  auto b = std::make_unique<TBitmap>(width, height, pf8bit);
  // The pixels are indices into the palette, so a grey palette is needed for them to show as grey
  // levels. The content is not set here; MakeBrush, PadToSquare and CopyPictureBoxToClipboard
  // write every pixel themselves.
  b->SetPalette(CreateGrayPalette());
  return b;
}

std::string NumberText(float value) { return ToStd(QString::number(value, 'g', 7)); }

void PadToSquare(const TBitmap& source, std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask,
                 bool halvesToEven) {
  std::unique_ptr<TBitmap> grey = source.PixelFormat() == pf8bit ? CopyBitmap(&source) : ToGrayBitmap(&source);
  const int w = grey->Width(), h = grey->Height(), n = std::max(w, h);
  double sum = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) sum += grey->ScanLine(r)[c];
  // The guard keeps an empty picture from dividing by zero. The area is multiplied as double for
  // the division.
  const double average = w * h > 0 ? sum / (static_cast<double>(w) * h) : 0;
  // The two roundings differ only on exact halves: an average of 100.5 gives 101 with lround and
  // 100 with nearbyint in the default rounding mode, while 101.5 gives 102 with both.
  const auto mean = static_cast<uint8_t>(halvesToEven ? std::nearbyint(average) : std::lround(average));
  // A picture 4 wide and 7 high gives n = 7, top = 0 and left = 1: its pixels fill columns 1 to 4,
  // and columns 0, 5 and 6 are padding. An odd remainder thus puts the extra column or row on the
  // right or at the bottom.
  const int top = (n - h) / 2, left = (n - w) / 2;
  image = GrayBitmap(n, n);
  mask = GrayBitmap(n, n);
  for (int r = 0; r < n; ++r) {
    uint8_t* d = image->ScanLine(r);
    uint8_t* m = mask->ScanLine(r);
    for (int c = 0; c < n; ++c) {
      const int sr = r - top, sc = c - left;
      const bool inside = sr >= 0 && sr < h && sc >= 0 && sc < w;
      d[c] = inside ? grey->ScanLine(sr)[sc] : mean;
      m[c] = inside ? 255 : 0;
    }
  }
}

TResampledView BuildResampledView(QWidget* parent, QBoxLayout* into, const char* acquireName, QSize minSize,
                                  std::vector<QLabel*>& sbZoom, std::vector<QLabel*>& sbRatio) {
  TResampledView v;
  v.Image = new TOverlayImageWidget(parent);
  v.Image->setObjectName("ResampledImage");
  v.Image->SetOptions(98);  // measuring, loading from a file, saving the shown image
  v.Image->setMinimumSize(minSize);
  into->addWidget(v.Image, 1);
  auto* buttons = new QHBoxLayout;
  v.Acquire = new QPushButton("Acquire resampled picture", parent);
  v.Acquire->setObjectName(acquireName);
  v.CopySelection = new QPushButton("Copy selection to clipboard", parent);
  v.CopySelection->setObjectName("bCopySelection");
  buttons->addWidget(v.Acquire);
  buttons->addWidget(v.CopySelection);
  buttons->addStretch();
  into->addLayout(buttons);
  // The fixed indices below count from the front of the vectors while StatusBar appends, so both
  // vectors must come in empty.
  into->addWidget(StatusBar(parent, "sbZoom", 5, sbZoom));
  into->addWidget(StatusBar(parent, "sbRatio", 2, sbRatio));
  // The free panels name the values beside them: picture size (1), selection size (4),
  // ratio (second bar, 1).
  sbZoom[0]->setText("Picture");
  // Panel 2 shows nothing, but it stays in the vector so that the selection keeps indices 3 and 4,
  // which ShowResampledSelection relies on.
  sbZoom[2]->hide();
  sbZoom[3]->setText("Selection");
  sbRatio[0]->setText("Ratio");
  return v;
}

void ShowResampledSelection(TOverlayImageWidget& view, const std::vector<QLabel*>& sbZoom) {
  if (view.IsEmpty()) {
    sbZoom[1]->clear();
    sbZoom[4]->clear();
    return;
  }
  const TBitmap* b = view.Bitmap();
  sbZoom[1]->setText(QString("%1x%2").arg(b->Height()).arg(b->Width()));
  const Box2f& r = view.GetRegion();
  // Here the x extent is written first and y second, to stand beside the picture's height and
  // width. The difference is rounded, not the ends: 10.4 to 50.8 gives 40, where rounded ends
  // would give 41.
  sbZoom[4]->setText(QString("%1x%2").arg(std::lround(r.max.x - r.min.x)).arg(std::lround(r.max.y - r.min.y)));
}

QString RatioText(float ratio) { return ratio != 0 ? QString::asprintf("%.1f : 1", ratio) : QString("? : 1"); }

void DrawPasteRectangle(TOverlay& overlay, TCustomCheckerTool& tool, ArrState state, float cx, float cy, float ex,
                        float ey, TOverlayColor color, const char* name) {
  // The four corners are converted one by one, so a turned tool gives a turned rectangle. They run
  // round the outline in order, which keeps the closed polygon from crossing itself. An earlier
  // polygon of the same name is not removed here.
  const std::vector<XYf> corners = {
      LocalToPixPoint(tool, state, {cx - ex / 2, cy - ey / 2}), LocalToPixPoint(tool, state, {cx + ex / 2, cy - ey / 2}),
      LocalToPixPoint(tool, state, {cx + ex / 2, cy + ey / 2}), LocalToPixPoint(tool, state, {cx - ex / 2, cy + ey / 2})};
  overlay.SetPen(2, color, 1);
  overlay.SetVertexStyle(0, color, 0);
  if (TOverlayPolygon* p = overlay.AddPolygon(corners)) {
    p->closed = true;
    p->name = name;
    p->SetVisible(true);
  }
}

void SplitIntoColumns(QVBoxLayout& page) {
  // takeAt hands the items over to this function, and addItem below gives them to a column. The
  // page must be empty before the new row goes in, and an item left in neither place would leak.
  std::vector<QLayoutItem*> items;
  while (QLayoutItem* it = page.takeAt(0)) items.push_back(it);
  int total = 0;
  for (QLayoutItem* it : items) total += it->sizeHint().height();
  auto* row = new QHBoxLayout;
  QVBoxLayout* columns[2] = {new QVBoxLayout, new QVBoxLayout};
  int height = 0, column = 0;
  for (QLayoutItem* it : items) {
    const int h = it->sizeHint().height();
    // An item opens the second column when its middle would lie below half the total height. With
    // four items of 100 the half is 200: the second has its middle at 150 and stays, the third at
    // 250 moves. Once switched the column never goes back, so the page keeps its order read
    // downwards.
    if (column == 0 && height > 0 && height + h / 2 > total / 2) column = 1;
    columns[column]->addItem(it);
    height += h;
  }
  for (QVBoxLayout* c : columns) {
    c->addStretch();
    row->addLayout(c, 1);
  }
  page.addLayout(row);
}

void AlignPageGroups(QVBoxLayout& page, bool acrossColumns) {
  std::vector<std::vector<QWidget*>> columns(1);
  auto take = [&columns](QLayoutItem* it) {
    // Only widgets laid out by a grid are collected; stretches, plain widgets and groups with
    // other layouts are passed over. The static_cast to QGridLayout further down depends on this
    // test.
    if (QWidget* w = it->widget(); w && qobject_cast<QGridLayout*>(w->layout())) columns.back().push_back(w);
  };
  for (int i = 0; i < page.count(); ++i) {
    QLayoutItem* it = page.itemAt(i);
    // A horizontal row on the page is read as the columns made by SplitIntoColumns, so a page that
    // is to be split must be split before it is aligned.
    if (auto* row = qobject_cast<QHBoxLayout*>(it->layout())) {
      for (int c = 0; c < row->count(); ++c) {
        // Each column starts a list of its own unless the current one is still empty, so groups in
        // different columns do not affect each other. With `acrossColumns` everything stays in one
        // list and is aligned as a single table.
        if (!acrossColumns && !columns.back().empty()) columns.emplace_back();
        if (QLayout* column = row->itemAt(c)->layout())
          for (int k = 0; k < column->count(); ++k) take(column->itemAt(k));
      }
    } else {
      take(it);
    }
  }
  for (const std::vector<QWidget*>& boxes : columns) {
    frameui::AlignFirstColumns(boxes);
    std::vector<QGridLayout*> grids;
    for (QWidget* b : boxes) grids.push_back(static_cast<QGridLayout*>(b->layout()));
    frameui::AlignAcross(grids);
  }
}

// The casts go by the binding's kind without checking the control or the variable, so a binding
// must name a control and a setting of matching types.
void KeyToControl(const TKeyBinding& b, TDynVar& v, QWidget* w, QAbstractButton* browse) {
  switch (b.Kind) {
    case 'c': DynBoolToCheckBox(qobject_cast<QAbstractButton*>(w), static_cast<TDynBool&>(v)); break;
    case 'r': {
      const int value = v.GetKind() == TDynVar::kBool ? (static_cast<TDynBool&>(v).Value() ? 1 : 0)
                                                     : static_cast<TDynInt&>(v).Constant;
      // Without the block, the toggled handler from ConnectKeyRadios would report a choice while
      // settings are merely being shown. It also means the other buttons of the key are not
      // unchecked here, so each of them has to be passed through this function itself.
      QSignalBlocker block(w);
      qobject_cast<QRadioButton*>(w)->setChecked(value == b.Tag);
      break;
    }
    case 'x': DynIntToComboBox(qobject_cast<QComboBox*>(w), static_cast<TDynInt&>(v)); break;
    case 't': DynStringToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynString&>(v)); break;
    case 'i': DynIntToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynInt&>(v)); break;
    default: DynFloatToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynFloat&>(v), 3); break;
  }
}

void ControlToKey(const TKeyBinding& b, TDynVar& v, QWidget* w, QAbstractButton* browse) {
  switch (b.Kind) {
    case 'c': CheckBoxToDynBool(qobject_cast<QAbstractButton*>(w), static_cast<TDynBool&>(v)); break;
    case 'r':
      // An unchecked button writes nothing, so the buttons of one key can be stored in any order
      // and only the chosen one sets the value.
      if (!qobject_cast<QRadioButton*>(w)->isChecked()) break;
      // The choice is stored as a constant, so a linked item is dropped first. For a boolean
      // setting tag 0 means false and any other tag true.
      v.SetLinkedItem(nullptr);
      if (v.GetKind() == TDynVar::kBool) static_cast<TDynBool&>(v).Constant = b.Tag != 0;
      else if (v.GetKind() == TDynVar::kInt) static_cast<TDynInt&>(v).Constant = b.Tag;
      else if (v.GetKind() == TDynVar::kFloat) static_cast<TDynFloat&>(v).Constant = static_cast<float>(b.Tag);
      break;
    case 'x': ComboBoxToDynInt(qobject_cast<QComboBox*>(w), static_cast<TDynInt&>(v)); break;
    case 't': EditToDynString(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynString&>(v)); break;
    case 'i': EditToDynInt(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynInt&>(v)); break;
    default: EditToDynFloat(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynFloat&>(v)); break;
  }
}

void FillStatistics(QTreeWidget* list, QLabel* inspections, const std::vector<TStatisticsRow>& rows,
                    uint32_t inspectionCount, uint32_t matchedCount) {
  // Creating rows and setting their check states would emit itemChanged, which a frame could take
  // for the user switching templates on or off.
  QSignalBlocker block(list);
  list->clear();
  auto percent = [inspectionCount](uint32_t v) {
    // Before the first inspection there is nothing to divide by, hence the fixed text. Otherwise
    // halves go to even: 1 of 8 is 12.5 and shows "12%". Multiplying by 100.0 keeps large counts
    // from overflowing 32 bits.
    return inspectionCount == 0 ? QString("0%")
                                : QString("%1%").arg(static_cast<int>(std::nearbyint(v * 100.0 / inspectionCount)));
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const TStatisticsRow& s = rows[i];
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QString::number(i + 1));
    item->setText(1, QString::fromStdString(s.Name));
    item->setText(2, s.Active ? "Yes" : "No");
    item->setText(3, QString::number(s.Stats.RunBest));
    item->setText(4, QString::number(s.Stats.RunMatches));
    item->setText(5, QString("%1 (%2)").arg(s.Stats.TotalBest).arg(percent(s.Stats.TotalBestRuns)));
    item->setText(6, QString("%1 (%2)").arg(s.Stats.TotalMatches).arg(percent(s.Stats.TotalMatchedRuns)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, s.Active ? Qt::Checked : Qt::Unchecked);
  }
  auto* all = new QTreeWidgetItem(list);
  all->setText(0, "All");
  for (int c = 1; c <= 5; ++c) all->setText(c, "--");
  all->setText(6, QString("%1 (%2)").arg(matchedCount).arg(percent(matchedCount)));
  // This row stands for no template: its index equals rows.size(), and it gets no check box. Code
  // that turns a row into a template index has to leave it out.
  all->setFlags(all->flags() & ~Qt::ItemIsUserCheckable);
  inspections->setText(QString::number(inspectionCount));
}

bool PictureBoxOf(const void* picture, XYf origin, XYf end, float cx, float cy, float ex, float ey, Box2i& box) {
  return TeachBox(picture, origin, end, cx, cy, ex, ey, box);
}

void BuildPolygonViewColumn(QWidget* box, QHBoxLayout* cols, int minHeight, QTabBar*& tabs, TOverlayImageWidget*& view,
                            std::unique_ptr<TOverlay>& overlay) {
  auto* left = new QVBoxLayout;
  cols->addLayout(left, 3);
  tabs = new QTabBar(box);
  tabs->setObjectName("tcPolygons");
  tabs->setExpanding(false);
  left->addWidget(tabs);
  view = new TOverlayImageWidget(box);
  view->setObjectName("PolygonView");
  view->SetOptions(259);
  view->setMinimumSize(300, minHeight);
  left->addWidget(view, 1);
  // The caller owns the overlay and the view gets a plain pointer, so the overlay must be kept for
  // as long as the view draws it.
  overlay = std::make_unique<TOverlay>("Polygon");
  view->AddOverlay(overlay.get());
}

void DrawHighlightPolygon(TOverlay& overlay, TOverlayImageWidget& view, bool on, const std::string& text, bool closed,
                          int penWidth, int vertexStyle) {
  // Colours have red in the lowest byte and blue in the highest: 0x0000FF is red, and further down
  // 0x00FFFF is yellow and 0xFFFF00 aqua.
  constexpr TOverlayColor kRed = 0x0000FF;
  // The old polygon goes before anything is tested, and the view is repainted at the end in every
  // case, so switching off or entering unreadable text also clears the screen.
  overlay.DeleteItem("Highlight");
  XYfArr pts;
  if (on) try {
      pts = StrToXYfArr(text);
    } catch (const std::exception&) {
      pts.clear();
    }
  if (!pts.empty() && !view.IsEmpty()) {
    overlay.SetPen(0, kRed, penWidth);
    overlay.SetVertexStyle(vertexStyle, kRed, 0);
    if (TOverlayPolygon* p = overlay.AddPolygon(pts)) {
      p->closed = closed;
      p->name = "Highlight";
    }
  }
  view.Invalidate();
}

bool ClipboardPictureBox(TCustomCheckerTool& tool, const void* picture, XYf origin, XYf end, Box2i& box) {
  if (!picture) return false;
  XYfArr pts;
  float cx = 0, cy = 0, ex = 0, ey = 0;
  try {
    // PolygonToRectangle turns the points into centre and size, still in the tool's system. Fewer
    // than four points, a refusal or an exception all come out as false, so a clipboard without a
    // usable ROI raises no error.
    if (!tool.PasteRoi(pts) || pts.size() < 4 || !PolygonToRectangle(pts, cx, cy, ex, ey)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return PictureBoxOf(picture, origin, end, cx, cy, ex, ey, box);
}

bool PasteClipboardPicture(TMaskImage& view, bool square, QWidget* parent) {
  std::unique_ptr<TBitmap> pasted = PasteBitmapFromClipboardChecked(parent);
  if (!pasted) return false;
  // The bitmap is moved only when it is already 8-bit; otherwise it stays alive while the
  // conversion reads it.
  std::unique_ptr<TBitmap> gray = pasted->PixelFormat() == pf8bit ? std::move(pasted) : ToGrayBitmap(pasted.get());
  if (!gray) return false;
  // A picture that is already square needs no padding, so in that case no mask is set here.
  if (square && gray->Width() != gray->Height()) {
    std::unique_ptr<TBitmap> sq, mask;
    PadToSquare(*gray, sq, mask, true);
    view.SetBitmap(sq.get());
    view.SetMask(mask.get());
  } else {
    view.SetBitmap(gray.get());
  }
  return true;
}

void CopyPictureBoxToClipboard(const void* picture, const Box2i& box) {
  // In the box x counts rows and y counts columns, with max exclusive. A box from (10, 20) to (14,
  // 26) gives a bitmap 6 wide and 4 high. The picture is read as one byte per pixel, and the box
  // must lie inside it, as one accepted by PictureBoxOf does.
  auto cut = GrayBitmap(box.max.y - box.min.y, box.max.x - box.min.x);
  for (int r = box.min.x; r < box.max.x; ++r)
    std::copy_n(kravik::matrRow<uint8_t>(picture, r) + box.min.y, box.max.y - box.min.y, cut->ScanLine(r - box.min.x));
  CopyBitmapToClipboard(*cut);
}

void DrawPolygonList(TOverlay& o, const TXPolygonList& list, bool draw, int vertexKind) {
  constexpr TOverlayColor kGreen = 0x00FF00;
  // Deleting comes before the test of `draw`, so switching off removes the old polygons. No
  // repaint is requested here; that is left to the caller.
  o.DeleteItem("Polygons");
  if (!draw) return;
  for (int i = 0; i < list.Count(); ++i) {
    XYfArr pts;
    try {
      pts = list.GetPoints(i);
    } catch (const std::exception&) {
      // A skipped entry keeps its number: if the second of three cannot be read, the overlay holds
      // "Polygons.1" and "Polygons.3", so names still match the list's lines.
      continue;
    }
    if (pts.empty()) continue;
    o.SetPen(0, kGreen, 1);
    o.SetVertexStyle(vertexKind, kGreen, vertexKind ? 3 : 0);
    if (TOverlayPolygon* p = o.AddPolygon(pts)) {
      p->closed = false;
      p->name = "Polygons." + std::to_string(i + 1);
    }
  }
}

bool AutoFitOnView(TOverlayImageWidget& view, TOverlay& o, ArrState state, const std::vector<XYf>& points,
                   const TPolylineFitSettings& settings, bool draw, std::vector<XYf>& lastFit, QObject* context) {
  constexpr TOverlayColor kYellow = 0x00FFFF, kAqua = 0xFFFF00;
  XYfArr fitted, edges;
  std::vector<Lin2f> lines;
  {
    // The scope encloses the temporary matrix; the results leave it in the containers declared
    // above, and `image` must not be used after the block.
    ArrScope scope(state);
    std::unique_ptr<TBitmap> gray = ToGrayBitmap(view.Bitmap());
    void* image = gray ? BitmapToArray(state, gray.get()) : nullptr;
    fitted = AutoFitPolyline(state, image, points, settings, &lines, &edges);
  }
  // Marks of the previous fit go even when `draw` is off. The new ones are drawn before the result
  // is judged, so a failed fit still shows the edges it found.
  o.DeleteItem("tracelines");
  o.DeleteItem("edgepoints");
  if (draw) {
    for (const Lin2f& l : lines)
      if (TOverlayPolygon* p = o.AddLineMarker(l, 14, 0, 1, kYellow, 3)) p->name = "tracelines";
    for (const XYf& e : edges)
      if (TOverlayPolygon* p = o.AddMarker(e, 5, kAqua, 3)) p->name = "edgepoints";
  }
  view.Invalidate();
  // A line needs two points. With fewer, `lastFit` and the clipboard polygon stay as they were.
  if (fitted.size() < 2) return false;
  const std::string text = PolygonPointsToText(fitted, lkBrace);
  // Going through text can drop digits. Parsing the same text again makes `lastFit` equal to what
  // is later read from the clipboard, so the two can be compared.
  lastFit = StrToXYfArr(text);  // as the clipboard will give it back
  TOverlayImageWidget* target = &view;
  // The queued call runs when control is back in the event loop, after the caller has finished. It
  // is dropped if `context` is destroyed first, but it holds a plain pointer to the view, so the
  // view must live as long as `context`.
  QMetaObject::invokeMethod(
      context, [target, text] { target->SetClipboardText(text); }, Qt::QueuedConnection);
  return true;
}

// The width is measured in the font the field has at this moment, so a font set later does not
// change it.
void SizeNumberEdit(QLineEdit* e) { e->setMaximumWidth(e->fontMetrics().horizontalAdvance("-000000.000") + 16); }

QWidget* BuildKeyControl(const TKeyBinding& b, QGridLayout* g, int row, int span, const std::vector<const char*>& items,
                         std::map<std::string, QWidget*>& controls, QObject* context,
                         const std::function<void(QLineEdit*)>& browse) {
  QWidget* parent = g->parentWidget();
  QWidget* w = nullptr;
  switch (b.Kind) {
    case 'c':
      w = new QCheckBox(b.Caption, parent);
      g->addWidget(w, row, 0, 1, span);
      break;
    case 'r': {
      auto* rb = new QRadioButton(b.Caption, parent);
      rb->setProperty("Tag", b.Tag);
      // Qt would otherwise make all radio buttons of one parent exclude each other, even those of
      // different keys, and would refuse to uncheck the checked one from code. ConnectKeyRadios
      // does the excluding per key instead.
      rb->setAutoExclusive(false);
      g->addWidget(rb, row, 0, 1, span);
      w = rb;
      break;
    }
    case 'x': {
      auto* c = new QComboBox(parent);
      for (const char* item : items) c->addItem(item);
      g->addWidget(new QLabel(b.Caption, parent), row, 0);
      g->addWidget(c, row, 1, 1, 2);
      w = c;
      break;
    }
    default: {
      auto* e = new QLineEdit(parent);
      if (b.Kind != 't') SizeNumberEdit(e);
      // An empty caption leaves column 0 free and enters no label in `controls`. The caption must
      // not be null.
      if (*b.Caption) {
        auto* l = new QLabel(b.Caption, parent);
        // For a control named "eWidth" the label becomes "lWidth" and the button "bBrowseWidth".
        // Names must be unique within `controls`, since a repeated one replaces the earlier entry.
        l->setObjectName(std::string("l").append(b.Name + 1).c_str());
        g->addWidget(l, row, 0);
        controls[l->objectName().toStdString()] = l;
      }
      g->addWidget(e, row, 1, Qt::AlignLeft);
      if (b.Kind == 'f' || b.Kind == 'i') {
        auto* button = new QPushButton("...", parent);
        button->setObjectName(std::string("bBrowse").append(b.Name + 1).c_str());
        button->setFixedWidth(28);
        g->addWidget(button, row, 2);
        controls[button->objectName().toStdString()] = button;
        QObject::connect(button, &QPushButton::clicked, context, [browse, e] { browse(e); });
      }
      w = e;
      break;
    }
  }
  w->setObjectName(b.Name);
  controls[b.Name] = w;
  return w;
}

void ConnectKeyRadios(const std::vector<TKeyBinding>& bindings, const std::map<std::string, QWidget*>& controls,
                      QObject* context, const std::function<void()>& changed) {
  auto find = [&controls](const std::string& name) {
    auto it = controls.find(name);
    return it == controls.end() ? nullptr : qobject_cast<QRadioButton*>(it->second);
  };
  for (const TKeyBinding& b : bindings) {
    if (b.Kind != 'r') continue;
    QRadioButton* rb = find(b.Name);
    std::vector<QRadioButton*> others;
    // Keys and names are compared as strings, because comparing the char pointers would compare
    // addresses. The buttons are looked up now and not at the click, so the controls of all these
    // bindings must have been built before.
    for (const TKeyBinding& o : bindings)
      if (o.Kind == 'r' && std::string(o.Key) == b.Key && std::string(o.Name) != b.Name)
        if (QRadioButton* x = find(o.Name)) others.push_back(x);
    QObject::connect(rb, &QRadioButton::toggled, context, [others, changed](bool on) {
      // Unchecking the others sends toggled(false) to their handlers, which return here. `changed`
      // therefore runs once per choice, and only after the rest are off, so ControlToKey then
      // finds one checked button for the key.
      if (!on) return;
      for (QRadioButton* x : others) x->setChecked(false);
      changed();
    });
  }
}

}  // namespace zyl::templateui
