// What the template finders' configuration frames have in common: the edited template (image,
// mask, centre, name and sub-image threshold), the controls every one of them shows under the
// same names and the brushes of its mask view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikRecords.h"
#include "tools/template/ui/TemplateFrameParts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zyl {

class TMaskImage;
class TOverlayColorSelector;
class TVectorItem;

// One template as a frame edits it; each frame adds what its tool keeps beside.
struct TTemplateSlot {
  bool Active = true;
  std::string Name;
  bool SubActive = false;
  std::string SubThreshold = "100";  // a number or a result's name
  bool InvSubThreshold = false;
  std::unique_ptr<TBitmap> Bitmap = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> Mask = std::make_unique<TBitmap>();
  XYf Center{0, 0};
};

// A slot of the finders that keep statistics, a date, a clip box and polygons with each template.
struct TClippedTemplateSlot : TTemplateSlot {
  TTF3TemplateStats Stats;
  std::string Date = "-";
  bool ClipActive = false, ClipZoom = false;
  Box2i Clip{{0, 0}, {0, 0}};
  bool PolygonFit = false;
  std::string Polygons;  // the polygon list's text
};

class TTemplateFrameBase : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TTemplateFrameBase(QWidget* parent);
  ~TTemplateFrameBase() override;
  bool Sizeable() const override { return true; }

  // Marks the brush button and paints the mask view with that brush.
  void SelectImage(int index);
  // A new empty template shown; the shown template deleted.
  virtual void AddClick() = 0;
  virtual void DeleteClick() = 0;

  // Controls (defined names); a frame without one leaves it null.
  QComboBox* cbReference = nullptr;
  QPushButton *bPasteROI = nullptr, *bCopyROI = nullptr;
  QToolButton *bAdd = nullptr, *bDelete = nullptr;
  TMaskImage* PaintBox = nullptr;
  QCheckBox* cbTemplateActive = nullptr;
  QLineEdit* eTemplateName = nullptr;
  QCheckBox* cbSubActive = nullptr;
  QLineEdit* eSubThreshold = nullptr;
  QCheckBox* cbInvSubThreshold = nullptr;
  std::vector<QToolButton*> BrushButtons;  // in the order of the frame's brush row
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 protected:
  // The result a text names by its caption; none for a number.
  TVectorItem* LinkOf(const QString& text) const;
  // The link's caption, or the value (an integer for decimals < 0).
  QString LinkText(const TVectorItem* link, double value, int decimals) const;
  // A tool template's image, mask and centre into the slot, and back as grey matrices.
  template <class Record>
  static void PictureFromRecord(const Record& rec, TTemplateSlot& slot) {
    slot.Bitmap = templateui::BitmapOfMatrix(rec.Image.Get());
    slot.Mask = templateui::BitmapOfMatrix(rec.Mask.Get());
    slot.Center = rec.Center;
  }
  template <class Record>
  static void PictureToRecord(const TTemplateSlot& slot, kravik::ArrState state, Record& rec) {
    rec.Image.Reset(state, templateui::GrayMatrixOf(state, slot.Bitmap.get()));
    rec.Mask.Reset(state, templateui::GrayMatrixOf(state, slot.Mask.get()));
    rec.Center = slot.Center;
  }
  // Wires the editor's buttons: add and delete to AddClick and DeleteClick, open and paste
  // to the handlers.
  void ConnectEditorButtons(QToolButton* open, QToolButton* paste, std::function<void()> onOpen,
                            std::function<void()> onPaste);
  // The settings every frame edits (active, name, sub-image switch, threshold and its
  // inversion) into the controls (the switches' signals blocked), cleared, or back into the
  // slot; a control the frame lacks is passed over.
  void ShowCommon(const TTemplateSlot& slot);
  void ClearCommon();
  void TakeCommon(TTemplateSlot& slot) const;
  // The edit's text into a tool setting with a link and a value: the result it names, or
  // else the number (an integer for `integer`).
  template <class Param>
  void EditToParam(QLineEdit* edit, Param& p, bool integer) const {
    p.Link = LinkOf(EditText(edit));
    if (!p.Link)
      p.Value =
          integer ? static_cast<float>(TextToInt(EditText(edit))) : static_cast<float>(TextToFloat(EditText(edit)));
  }
  // Keeps the view's picture in the slot.
  void TakePicture(TTemplateSlot& slot) const;
  // Shows the slot's picture in the view; an empty one for none.
  void ShowPicture(const TTemplateSlot* slot);

  std::vector<std::unique_ptr<TBitmap>> brushes_;
  int shown_ = -1;  // the slot the controls show

 private:
  static QString EditText(const QLineEdit* edit);
};

// Registers the frame class for the tools that name `frameClass` as theirs.
template <class Frame>
void RegisterTemplateFrame(std::string_view frameClass) {
  CheckerClassList().RegisterConfigFrame(frameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new Frame(parent);
  });
}

}  // namespace zyl
