// Pieces the template finders' frames share: the template editor (tab row with its buttons,
// mask view and size row), the brush row, the resampled view with its status bars, the paste
// rectangle over the tool's picture and the conversions between edited pictures and the
// tool's matrices.
#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "views/Overlay.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zyl {

class TCustomCheckerTool;
class TMaskImage;
class TOverlayImageWidget;

namespace templateui {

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
