/*
 * Carries the settings shared by the template frames between a TTemplateSlot and the controls, and
 * turns texts into result links and back. ShowCommon and ShowPicture fill the controls and the
 * mask view from a slot, TakeCommon and TakePicture go the other way. Which slot is shown, and
 * when it is stored, is left to the derived frame.
 */
#include "tools/template/ui/TemplateFrameBase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "checker/Checker.h"
#include "checker/ui/EditValues.h"
#include "foundation/NamedValues.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"

namespace zyl {

TTemplateFrameBase::TTemplateFrameBase(QWidget* parent) : TCustomCheckerToolConfig(parent) {}

TTemplateFrameBase::~TTemplateFrameBase() = default;

void TTemplateFrameBase::SelectImage(int index) { templateui::SelectBrush(BrushButtons, brushes_, *PaintBox, index); }

// Without a checker there is nothing to search, so a caption then gives null and callers go on to
// read it as a number.
TVectorItem* TTemplateFrameBase::LinkOf(const QString& text) const {
  return Checker() ? Checker()->FindResultItemByCaption(ToStd(text)) : nullptr;
}

QString TTemplateFrameBase::LinkText(const TVectorItem* link, double value, int decimals) const {
  if (link) return ToQ(link->GetFullCaption());
  // The integer form cuts the fraction off: 7.9 becomes "7".
  return decimals < 0 ? QString::number(static_cast<int>(value)) : FloatText(value, decimals);
}

void TTemplateFrameBase::ConnectEditorButtons(QToolButton* open, QToolButton* paste, std::function<void()> onOpen,
                                              std::function<void()> onPaste) {
  connect(open, &QToolButton::clicked, this, [onOpen] { onOpen(); });
  connect(paste, &QToolButton::clicked, this, [onPaste] { onPaste(); });
  connect(bAdd, &QToolButton::clicked, this, [this] { AddClick(); });
  connect(bDelete, &QToolButton::clicked, this, [this] { DeleteClick(); });
}

void TTemplateFrameBase::ShowCommon(const TTemplateSlot& slot) {
  {
    // A QSignalBlocker accepts null, so cbSubActive needs no test here.
    QSignalBlocker active(cbTemplateActive), sub(cbSubActive);
    cbTemplateActive->setChecked(slot.Active);
    if (cbSubActive) cbSubActive->setChecked(slot.SubActive);
  }
  if (eTemplateName) eTemplateName->setText(ToQ(slot.Name));
  if (eSubThreshold) eSubThreshold->setText(ToQ(slot.SubThreshold));
  if (cbInvSubThreshold) cbInvSubThreshold->setChecked(slot.InvSubThreshold);
}

void TTemplateFrameBase::ClearCommon() {
  for (QCheckBox* c : {cbTemplateActive, cbSubActive, cbInvSubThreshold}) {
    QSignalBlocker block(c);
    if (c) c->setChecked(false);
  }
  for (QLineEdit* e : {eTemplateName, eSubThreshold})
    if (e) e->clear();
}

// A control the frame lacks leaves its slot field alone, so a name that came from the tool
// survives editing in a frame without a name edit.
void TTemplateFrameBase::TakeCommon(TTemplateSlot& slot) const {
  slot.Active = cbTemplateActive->isChecked();
  if (eTemplateName) slot.Name = ToStd(eTemplateName->text());
  if (cbSubActive) slot.SubActive = cbSubActive->isChecked();
  if (eSubThreshold) slot.SubThreshold = ToStd(eSubThreshold->text());
  if (cbInvSubThreshold) slot.InvSubThreshold = cbInvSubThreshold->isChecked();
}

// Defined here so that the header's EditToParam manages with the forward declaration of QLineEdit.
QString TTemplateFrameBase::EditText(const QLineEdit* edit) { return edit->text(); }

// The slot gets its own copies, so later painting in the view does not change it.
void TTemplateFrameBase::TakePicture(TTemplateSlot& slot) const {
  slot.Bitmap = templateui::CopyBitmap(&PaintBox->Shown());
  slot.Mask = templateui::CopyBitmap(&PaintBox->Mask());
  slot.Center = PaintBox->Center();
}

void TTemplateFrameBase::ShowPicture(const TTemplateSlot* slot) {
  PaintBox->SetBitmap(slot ? slot->Bitmap.get() : nullptr);
  PaintBox->SetMask(slot ? slot->Mask.get() : nullptr);
  PaintBox->SetCenter(slot ? slot->Center : XYf{0, 0});
}

}  // namespace zyl
