// The polygon list editor frame that tool configuration frames embed, the "Regular rectangle
// grid" dialog behind its Grid command, and a small frame for one line region.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "checker/PolygonList.h"
#include "foundation/ArrBinding.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zyl {

class TCustomCheckerTool;
class TOverlayImageWidget;

// Why a typed or pasted polygon text cannot be taken (empty when it can): a points list with
// every bracket closed and two numbers per point, a script tuple of such pairs, or the full
// name of a result ("Tool.Result").
std::string CheckPolygonText(const std::string& text);

class TRegularGridDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int mrAdd = 11;
  static constexpr int mrReplace = 12;

  explicit TRegularGridDlg(QWidget* parent = nullptr);
  // A 4-point list: (countX; countY)(x0; y0)(x1; y1)(overlapX; overlapY); anything else
  // shows the defaults.
  void SetGridText(const std::string& text);
  // Raises EConvertError for an edit without a number.
  std::string GetGridText() const;

 private:
  QLineEdit* Edit(const char* name);
};

// The line frame: group "Orientation" with the line's X and Y (its centre in centre mode, else
// its start), length and angle, and the ROI paste and copy buttons its owner handles.
class TLin2fConfig : public QWidget {
  Q_OBJECT
 public:
  explicit TLin2fConfig(QWidget* parent = nullptr);
  QPushButton* bPasteROI = nullptr;
  QPushButton* bCopyROI = nullptr;
  bool CenterMode() const { return centerMode_; }
  void SetCenterMode(bool on);
  void SetLine(const Lin2f& line);
  // Raises EConvertError for an edit without a number.
  Lin2f GetLine() const;

 private:
  bool centerMode_ = false;
};

class TStrArrEdit4 : public QWidget {
  Q_OBJECT
 public:
  explicit TStrArrEdit4(QWidget* parent = nullptr);
  ~TStrArrEdit4() override;

  // Copies the list (clears for none) and shows it.
  void SetPolygons(const TXPolygonList* list);
  const TXPolygonList& Polygons() const { return polygons_; }
  // Commits the memo and answers the selected polygon (-1 for none).
  int GetActiveIndex();

  void SetTool(TCustomCheckerTool* tool);
  // An overlay image whose clipboard polygon Copy and Paste use instead of the tool's
  // clipboard (none: the tool's); not owned, forgotten when it goes.
  void SetClipboardImage(TOverlayImageWidget* image);
  TOverlayImageWidget* ClipboardImage() const;
  void SetAllowBrowse(bool allow);
  int DefaultKind() const { return defaultKind_; }
  void SetDefaultKind(int kind);
  void SetHighlight(bool on);
  // The points the memo shows, and what it writes into the list, with this many decimals
  // (negative, the default: as typed or stored).  Result names are not touched.
  void SetDecimals(int decimals);
  int Decimals() const { return decimals_; }

  void SetNewVisible(bool v);
  void SetDeleteVisible(bool v);
  void SetUpDownVisible(bool v);
  void SetGridVisible(bool v);
  void SetGridEnabled(bool e);
  void SetCustomTraceEnabled(bool e);
  void SetCustomMatchEnabled(bool e);
  void SetDefaultTraceEnabled(bool e);
  void SetDefaultMatchEnabled(bool e);
  void UpdateLayout();
  // Adds a polygon to an empty list, then moves the selected one by the clipboard points.
  bool PasteToActive();
  // The same from a points text instead of the clipboard (which stays as it is); false, and
  // nothing changed, for a text without points.
  bool PlaceActive(const std::string& text);

  // The last text of the grid dialog (hosts keep it with their tool).
  std::string GridText;

  std::function<void(TStrArrEdit4*)> OnApply;
  std::function<void(TStrArrEdit4*)> OnChange;
  std::function<void(TStrArrEdit4*, bool checked, const std::string& text)> OnHighlight;
  std::function<void(TStrArrEdit4*, const std::string& oldText, std::string& newText)> OnCustomTrace;
  std::function<void(TStrArrEdit4*, const std::string& oldText, std::string& newText)> OnCustomMatch;

  // The commands, as the buttons and the popup menu run them.
  void NewPolygon();
  void DeletePolygon();
  void CustomTrace();
  void CustomMatch();
  void DefaultTrace();
  void DefaultMatch();
  void MoveUp();
  void MoveDown();
  void Grid();
  void PasteNew();
  void DeleteAll();
  void DeleteEmpty();
  void Copy();
  void Paste();
  void Move();
  // "...": picks the full name of a text or point-array result of an earlier tool.
  void Browse();

 private:
  QPushButton* AddButton(QWidget* panel, const char* name, QAction* action);
  QAction* AddAction(const char* name, const QString& caption, void (TStrArrEdit4::*run)());
  // Writes the memo into the selected polygon; a text that cannot be taken is told to the
  // user and the memo shows the polygon again.  False then.
  bool Commit();
  void Reload();
  void Select(int i);
  void ShowActive();
  void ItemText(int i);
  void Changed();
  void UpdateCommands();
  void RefreshHighlight();
  // The host's highlight handler, else the "Highlight" polygon in the bound tool's overlay.
  void Highlight(bool on, const std::string& text);
  std::string ClipboardTextNow() const;
  void ClearSystemClipboard();
  void RewriteKind(int i, int kind);
  void GridCommand(int result, const std::string& text);

  static constexpr const char* kHighlightItem = "Highlight";
  TXPolygonList polygons_;
  int activeIndex_ = -1;
  int defaultKind_ = 2;
  int decimals_ = -1;
  TCustomCheckerTool* tool_ = nullptr;
  QPointer<TOverlayImageWidget> clipboardImage_;
  bool allowBrowse_ = false;
  bool loading_ = false;
  // The memo text as last shown or committed: only a change of it is written back.
  QString shown_;

  bool newVisible_ = true, deleteVisible_ = true, upDownVisible_ = true, gridVisible_ = false;
  bool newEnabled_ = true, deleteEnabled_ = true, upDownEnabled_ = true, gridEnabled_ = true;
  bool customTraceEnabled_ = true, customMatchEnabled_ = true;
  bool defaultTraceEnabled_ = true, defaultMatchEnabled_ = true;
  bool pasteNewEnabled_ = true, deleteAllEnabled_ = true;

  QListWidget* list_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QCheckBox* highlight_ = nullptr;
  QPushButton *bNew_, *bDelete_, *bPasteNew_, *bUp_, *bDown_, *bGrid_, *bCustomTrace_,
      *bDefaultTrace_, *bDeleteAll_, *bDeleteEmpty_, *bCustomMatch_, *bDefaultMatch_;
  QPushButton *bPaste_, *bCopy_, *bMove_, *bBrowse_;
  QAction *aNew_, *aDelete_, *aCustomTrace_, *aCustomMatch_, *aDefaultTrace_, *aDefaultMatch_,
      *aUp_, *aDown_, *aGrid_, *aPasteNew_, *aDeleteAll_, *aDeleteEmpty_, *aCopy_, *aPaste_,
      *aMove_;
};

}  // namespace zyl
