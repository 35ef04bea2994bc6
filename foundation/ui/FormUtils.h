// Stateless helpers for controls and forms: numbers in edit fields (user's locale decimal
// separator), check boxes, radio buttons by Tag, combo boxes, enabling groups, keeping
// windows on the screen, finding controls through their owners (Qt parents), unique names,
// tab pages, column widths and rounding for display.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"  // EConvertError: a text that is not a number
#include "foundation/SectionPath.h"

class QAction;
class QCheckBox;
class QHeaderView;
class QObject;
class QRect;
class QTabWidget;
class QTreeView;
class QWidget;

namespace zyl {

class TPositionManager;

// A control of the wrong kind given to an edit operation ("Invalid class typecast").
class EInvalidCast : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- numbers for display ----
// x * 10^n rounded to the nearest integer (halves to even), divided by 10^n; n may be negative.
double RoundToDecimals(double x, int n);
// "%.15g" of RoundToDecimals(x, n) with the process locale's decimal separator.
QString FloatToStrRounded(int n, double x);
// The text read with the process locale's decimal separator; raises EConvertError.
double StrToFloatLocal(const QString& text);
// A signed 32-bit decimal (also "$" hexadecimal); raises EConvertError.
int32_t StrToInt32(const QString& text);

// ---- edit fields (QLineEdit; other widgets raise EInvalidCast) ----
QString GetEditText(QWidget* edit);
double GetEditDouble(QWidget* edit);
float GetEditSingle(QWidget* edit);
int32_t GetEditInteger(QWidget* edit);
uint32_t GetEditCardinal(QWidget* edit);
void SetEditText(QWidget* edit, const QString& text);
void SetEditDouble(QWidget* edit, double x, int n);
void SetEditSingle(QWidget* edit, float x, int n);
void SetEditInteger(QWidget* edit, int32_t i);
void SetEditCardinal(QWidget* edit, uint32_t u);

// ---- check boxes, radio buttons, combo boxes ----
// The integer a control carries for radio-by-tag operations (the dynamic property "Tag").
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);
// Check box or radio button: its state, written out and returned; else false, flag untouched.
bool GetChecked(QWidget* control, bool& flag);
void SetChecked(QWidget* control, bool flag);
// Tag of the (last) checked radio button among the direct children; -1 when none.
int GetCheckedRadioTag(QWidget* container);
void GetRadioTag(QWidget* container, int& tag);
// Checks every radio-button child whose Tag equals the value.
void CheckRadioByTag(QWidget* container, int tag);
void SetComboItemIndex(QWidget* control, int index);
bool GetComboItemIndex(QWidget* control, int& index);

// ---- enabling groups ----
// Edits, labels, buttons, memos and check boxes beside the box (not the box itself).
void EnableCheckBoxGroup(QWidget* box, bool flag);
void EnableChildControls(QWidget* container, bool flag);
void EnableSiblingControls(QWidget* box, bool flag);

// ---- forms on the screen ----
// Left, Top, Left + Width - 1, Top + Height - 1 (right and bottom inclusive).
QRect FormRect(const QWidget* form);
int InclusiveWidth(const QRect& r);
int InclusiveHeight(const QRect& r);
// At least eight scroll-bar widths of the form stay visible at either side, and its caption
// stays reachable.
void KeepFormOnScreen(QWidget* form);
// Moves the form so that it lies fully on the screen when it fits.
void FitFormOnScreen(QWidget* form);
// The screen rectangle used by the two above (the form's screen, else the primary one).
QRect ScreenRectOf(const QWidget* form);

// ---- where a form opens ----
// The position kinds callers choose for a form (numbered as stored and passed by callers:
// 7 centres on the owner's form).
enum class TFormPosition {
  Designed = 0,         // where the form was laid out (Qt's own placement)
  Default = 1,          // the window system chooses
  DefaultPosOnly = 2,
  DefaultSizeOnly = 3,
  ScreenCenter = 4,     // centred on the form's screen
  DesktopCenter = 5,    // centred on the whole virtual desktop
  MainFormCenter = 6,   // centred on the application's main window
  OwnerFormCenter = 7,  // centred on the form of its owner (Qt parent)
};
// The position kind of a number; kinds out of range give Designed.
TFormPosition FormPositionOf(int kind);
// Moves the form (at its current size) as the kind says; kinds without a centre leave it
// where it is.  A centre without its window (no owner, no main window) falls back to the
// screen's centre.
void PlaceForm(QWidget* form, TFormPosition kind);

// ---- window positions per screen resolution ----
// "%dx%d" of the form's screen.
std::string CurrentResolutionKey(const QWidget* form = nullptr);
// A frame the user can resize (not a fixed-size dialog).
bool IsSizeableForm(const QWidget* form);
// Places the form from the entry of the current resolution and keeps it on the screen;
// false (form untouched) when there is none.
bool RestoreFormPosition(const TPositionManager& manager, QWidget* form);
void StoreFormPosition(TPositionManager& manager, const QWidget* form);

// ---- owners, names and paths (the owner of a control is its Qt parent) ----
bool IsForm(const QWidget* w);
int CountComponentsOfClass(const QObject* owner, const char* className);
QObject* FindComponentOfClass(const QObject* owner, const char* className, int n);
// The n-th form among the control's owners (1 nearest, -1 outermost, 0 none); when fewer
// than n, the last form met.
QWidget* FindOwnerForm(const QWidget* control, int n);
QWidget* OutermostOwnerForm(const QWidget* control);
// Names of the owners below the outermost form, then the control's, joined with ".".
QString GetControlPath(const QWidget* control);
// Follows the path's names (without regard to case) through the owners' children.
QWidget* FindControlByPath(const QObject* owner, const QString& path);
// The first of base1, base2, ... not carried by a child of the owner (case ignored).
QString UniqueComponentName(const QObject* owner, const QString& base);
QString UniqueNameForComponent(const QObject* component);
QString UniquePageName(const QTabWidget* pages, const QString& base);

// ---- tab pages ----
QWidget* FindPage(const QTabWidget* pages, const QString& text, bool byName);
QWidget* FindPageByCaptionOrName(const QTabWidget* pages, const QString& text);
// Activates the page; the tab widget's currentChanged is held back during the switch and
// raised once afterwards.  False when there is no such page.
bool ActivatePage(QTabWidget* pages, const QString& text);
bool IsShownInActivePages(const QWidget* control);
void ShowControl(QWidget* control, bool focus);

// ---- column widths ----
std::vector<int> GetColumnWidths(const QHeaderView* header);
bool SetColumnWidths(QHeaderView* header, const std::vector<int>& widths, int minimum);
std::vector<int> GetColumnWidths(const QTreeView* view);
bool SetColumnWidths(QTreeView* view, const std::vector<int>& widths, int minimum);
// Widens every shown column that its caption or its first rows would cut to what they
// need; no column becomes narrower (designed and stored widths stay the least).  A
// stretched last column keeps stretching.  Answers the width the view needs to show every
// column whole (for a minimum width).
int FitColumnsToContents(QTreeView* view);

// ---- named actions ----
// An action of owner named by objectName, kept in list and, when addToOwner, among the owner's
// actions (so its shortcut works); onTriggered may be empty.
QAction* NewNamedAction(QWidget* owner, std::vector<QAction*>& list, const char* name,
                        const QString& caption, const QString& hint,
                        std::function<void()> onTriggered, bool addToOwner = true);
// The action of list with that objectName; none when there is no such action.
QAction* FindNamedAction(const std::vector<QAction*>& list, const QString& name);

}  // namespace zyl
