// Pieces the template finders' frames share: the template editor (tab row with its buttons,
// mask view and size row), the brush row, the resampled view with its status bars, the paste
// rectangle over the tool's picture and the conversions between edited pictures and the
// tool's matrices.
#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "tools/template/TemplateFinder3.h"
#include "views/Overlay.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zyl {

class TCustomCheckerTool;
class TDynVar;
class TXPolygonList;
struct TPolylineFitSettings;
class TMaskImage;
class TOverlayImageWidget;

namespace templateui {

// ---- settings bound to controls ----

// A control bound to a setting: its page, group, object name, key, kind (f float, F float
// without browse button, i integer, c check box, t text, r radio button with tag, x combo
// box), caption and the check box that enables it ("!" inverts).
struct TKeyBinding {
  const char* Page;
  const char* Group;
  const char* Name;
  const char* Key;
  char Kind;
  const char* Caption;
  const char* EnabledBy = nullptr;
  int Tag = 0;
};
// The setting into its control (a radio button is checked when the setting holds its tag),
// and back (a radio button sets its tag only when checked); `browse` is the control's
// result-picking button or none.
void KeyToControl(const TKeyBinding& b, TDynVar& v, QWidget* w, QAbstractButton* browse);
void ControlToKey(const TKeyBinding& b, TDynVar& v, QWidget* w, QAbstractButton* browse);
// A number field as wide as a number, not as its page.
void SizeNumberEdit(QLineEdit* e);
// A key's control in the grid at `row`: a check box or radio button (over `span` columns,
// the radio button carrying its tag), a combo box of `items` after its caption, or an edit
// after its caption (the label named "l" and the control's name without its first letter)
// with a "..." button ("bBrowse" and the same) for numbers that calls `browse`.  The
// controls are entered in `controls` by name.
QWidget* BuildKeyControl(const TKeyBinding& b, QGridLayout* g, int row, int span, const std::vector<const char*>& items,
                         std::map<std::string, QWidget*>& controls, QObject* context,
                         const std::function<void(QLineEdit*)>& browse);
// Radio buttons bound to one key uncheck each other; `changed` runs after each choice.
void ConnectKeyRadios(const std::vector<TKeyBinding>& bindings, const std::map<std::string, QWidget*>& controls,
                      QObject* context, const std::function<void()>& changed);

// ---- statistics, pictures cut by a drawn rectangle, polygons and their auto fit ----

// One template's row of the statistics list.
struct TStatisticsRow {
  std::string Name;
  bool Active = true;
  TTF3TemplateStats Stats;
};
// The list's rows (number, name, active as "Yes"/"No" and check box, best and matches of the
// run, the totals with the percent of the inspections), then the row "All"; the label gets
// the inspection count.
void FillStatistics(QTreeWidget* list, QLabel* inspections, const std::vector<TStatisticsRow>& rows,
                    uint32_t inspectionCount, uint32_t matchedCount);
// The pixel box of a rectangle (centre and size in the tool's system) in a picture whose
// first and last pixels lie at `origin` and `end`; false when it does not lie inside.
bool PictureBoxOf(const void* picture, XYf origin, XYf end, float cx, float cy, float ex, float ey, Box2i& box);
// The pixel box in that picture of the rectangle around a ROI on the clipboard (points in the
// tool's system); false without a picture, without such a ROI or when it does not lie inside.
bool ClipboardPictureBox(TCustomCheckerTool& tool, const void* picture, XYf origin, XYf end, Box2i& box);
// The clipboard's picture into the view as grey, padded to a square with its margins masked
// (in the mean grey, halves to even) when `square`; false without a picture.
bool PasteClipboardPicture(TMaskImage& view, bool square, QWidget* parent);
// That part of the picture on the clipboard as a grey bitmap.
void CopyPictureBoxToClipboard(const void* picture, const Box2i& box);
// The polygons page's left column, added to `cols` (stretch 3): the template tabs "tcPolygons"
// over the view "PolygonView" (at least 300 wide, `minHeight` high) showing `overlay`, a new
// "Polygon" overlay.
void BuildPolygonViewColumn(QWidget* box, QHBoxLayout* cols, int minHeight, QTabBar*& tabs, TOverlayImageWidget*& view,
                            std::unique_ptr<TOverlay>& overlay);
// The polygon of a polygon list line (`text`) drawn in red over the view as "Highlight" (closed
// or open, lines `penWidth` wide, vertices in `vertexStyle`), replacing the one before; with
// `on` off, a text that does not parse or an empty view only the old one goes.
void DrawHighlightPolygon(TOverlay& overlay, TOverlayImageWidget& view, bool on, const std::string& text, bool closed,
                          int penWidth, int vertexStyle);
// Every polygon of the list drawn as "Polygons.<n>" (open, green, vertex markers), after the
// previous ones are deleted; nothing is drawn when `draw` is off.
void DrawPolygonList(TOverlay& overlay, const TXPolygonList& list, bool draw, int vertexKind = 0);
// The drawn polyline fitted to the edges of the view's picture; with `draw` its trace lines
// and edge points as "tracelines" and "edgepoints".  A fitted line goes to the view's
// clipboard polygon (queued in `context`) and into `lastFit`; false when none was fitted.
bool AutoFitOnView(TOverlayImageWidget& view, TOverlay& overlay, ArrState state, const std::vector<XYf>& points,
                   const TPolylineFitSettings& settings, bool draw, std::vector<XYf>& lastFit, QObject* context);

// ---- small controls ----

// A radio button carrying its value in the "Tag" property.
QRadioButton* TagRadio(QWidget* parent, const char* name, const char* caption, int tag);
QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* text, bool textOnly = false);
// The "Paste ROI" and "Copy ROI" buttons of a search-area group.
void RoiButtons(QWidget* parent, QPushButton*& paste, QPushButton*& copy);
// The "Reference" group with its combo box.
QGroupBox* ReferenceGroup(QWidget* parent, QComboBox*& combo);

// A constraints group with its grid, added to `into`.
QGridLayout* LimitGroup(QWidget* page, QBoxLayout* into, const char* name, const char* caption);
// One limit in the group's grid: an "Active" check box, the caption (none: left out) before
// or after it, the edit and its browse button.
void LimitRow(QGridLayout* g, int row, const char* caption, bool captionFirst, QCheckBox*& box, const char* boxName,
              QLineEdit*& edit, const char* editName, QPushButton*& button, const char* buttonName);

// ---- the template editor: tab row, mask view and size row ----

struct TButtonDef {
  const char* Name;
  const char* Hint;
  const char* Text;
};
struct TInfoDef {
  const char* Caption;
  const char* Name;
  const char* Text;
};

struct TTemplateEditorDef {
  const char* TabsName;
  bool KeepTabHeight;  // room for one tab while there is none
  TButtonDef Open, Paste, Add, Delete;
  bool TextOnly;  // the buttons show their texts only
  QSize MinPaintBox;
  std::vector<TInfoDef> Info;  // the size row, in its order
};

struct TTemplateEditor {
  QTabBar* Tabs = nullptr;
  QToolButton *Open = nullptr, *Paste = nullptr, *Add = nullptr, *Delete = nullptr;
  TMaskImage* PaintBox = nullptr;
  std::vector<QLabel*> Info;  // in the order of the definition
};

// Adds the tab row, the mask view (stretched) and the size row to `into`.
TTemplateEditor BuildTemplateEditor(QWidget* parent, QBoxLayout* into, const TTemplateEditorDef& def);

// The template tabs: "1" … "n" (signals blocked, the first current when there is one).
void FillTemplateTabs(QTabBar* tabs, size_t count);
// A tab for the new last of `count` templates, made current (signals blocked).
void AppendTemplateTab(QTabBar* tabs, size_t count);
// After template `index` of `count` went: the tabs renumbered, the next one current (signals
// blocked); returns that index (-1 when none is left).
int RemoveTemplateTab(QTabBar* tabs, int index, int count);

// Height, width and masked/all pixels of the mask view's mask ("0", "0", "0/0" without one).
void ShowMaskSize(const TMaskImage& view, QLabel* height, QLabel* width, QLabel* masked);
// Loads the view's picture by the file question, a file error reported; a colour picture
// becomes grey.
void LoadPictureFromFile(TMaskImage& view, QWidget* parent);

// ---- brushes ----

// A row of the brush buttons named in `names` (Image1x1 … Image9x9r), each with its brush
// in `brushes` and `buttons`, in that order: icons after a "Brush" caption, or the sizes as
// texts ("5", "5r").  A click calls `select` with the button's index.
void BuildBrushRow(QWidget* parent, QBoxLayout* into, const std::vector<const char*>& names, bool icons,
                   std::vector<std::unique_ptr<TBitmap>>& brushes, std::vector<QToolButton*>& buttons,
                   QObject* context, std::function<void(int)> select);
// Marks the button of brush `index` and paints the view with that brush.
void SelectBrush(const std::vector<QToolButton*>& buttons, const std::vector<std::unique_ptr<TBitmap>>& brushes,
                 TMaskImage& view, int index);

// ---- pictures ----

// A copy of the bitmap; an empty one for none.
std::unique_ptr<TBitmap> CopyBitmap(const TBitmap* b);
// The bitmap of a tool's matrix; an empty one for none.
std::unique_ptr<TBitmap> BitmapOfMatrix(const void* matrix);
// A grey matrix of the bitmap in the state; none for an empty bitmap.
void* GrayMatrixOf(ArrState state, const TBitmap* b);
// A grey bitmap of these sides.
std::unique_ptr<TBitmap> GrayBitmap(int width, int height);
// A threshold's value as its edit shows it (7 significant digits).
std::string NumberText(float value);

// A long page's groups in two columns, the first holding about half the height, so that it
// fits a dialog on the screen instead of scrolling.
void SplitIntoColumns(QVBoxLayout& page);
// The grid groups of a page, split or not, read as one table column by column, or across the
// whole page (frameui::AlignAcross); their first columns start at one x.
void AlignPageGroups(QVBoxLayout& page, bool acrossColumns);
// A grey picture padded to a square: the pixels centred (d div 2 before), the padding in
// their mean grey (rounded half away from zero, or half to even); the mask 255 over the
// pixels and 0 over the padding.
void PadToSquare(const TBitmap& source, std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask,
                 bool halvesToEven = false);

// ---- the resampled view ----

struct TResampledView {
  TOverlayImageWidget* Image = nullptr;
  QPushButton *Acquire = nullptr, *CopySelection = nullptr;
};
// The resampled view with its acquire and copy buttons and the "sbZoom" (5 panels) and
// "sbRatio" (2 panels) status bars, added to `into`.
TResampledView BuildResampledView(QWidget* parent, QBoxLayout* into, const char* acquireName, QSize minSize,
                                  std::vector<QLabel*>& sbZoom, std::vector<QLabel*>& sbRatio);
// The picture's and the marked region's sizes in the zoom bar (cleared without a picture).
void ShowResampledSelection(TOverlayImageWidget& view, const std::vector<QLabel*>& sbZoom);
// "2.0 : 1", or "? : 1" for no ratio.
QString RatioText(float ratio);

// ---- the paste rectangle ----

// The rectangle (centre cx, cy, sides ex, ey in the tool's coordinates) drawn as the closed
// polygon `name` in the colour over the tool's picture.
void DrawPasteRectangle(TOverlay& overlay, TCustomCheckerTool& tool, ArrState state, float cx, float cy, float ex,
                        float ey, TOverlayColor color, const char* name);

}  // namespace templateui
}  // namespace zyl
