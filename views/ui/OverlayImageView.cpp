/*
 * Frames one overlay image with a caption above and a status bar below, and adds entries to the
 * image's own popup menu that switch these parts on and off. The setters change the part and its
 * check mark together; a menu click arrives in EntryClick, which calls the same setters and then
 * reports through OnChanged. A new bitmap is passed on at once, while the status text is refreshed
 * from a queued call. Mouse moves come back from the image, are converted to its checked reference
 * system and go to whichever callbacks are set.
 */
#include "views/ui/OverlayImageView.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include "foundation/TextForms.h"

namespace zyl {

TOverlayImageView::TOverlayImageView(QWidget* parent) : QFrame(parent) {
  setObjectName("TOverlayImageView");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  caption_ = new QLabel("Image", this);
  caption_->setObjectName("PanelCaption");
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setFrameShape(QFrame::Panel);
  caption_->setFrameShadow(QFrame::Raised);
  caption_->setAutoFillBackground(true);
  image_ = new TOverlayImageWidget(this);
  image_->setObjectName("PaintBox");
  status_ = new QStatusBar(this);
  status_->setObjectName("StatusBar");
  status_->setSizeGripEnabled(false);
  panel0_ = new QLabel(status_);
  panel0_->setObjectName("StatusPanel0");
  panel0_->setMinimumWidth(110);
  panel1_ = new QLabel(status_);
  panel1_->setObjectName("StatusPanel1");
  status_->addWidget(panel0_);
  status_->addWidget(panel1_, 1);
  lay->addWidget(caption_);
  lay->addWidget(image_, 1);
  lay->addWidget(status_);

  image_->SetOptions(3023);
  // The caption is held twice, as the image's name and as the label's text. Caption() reads the
  // name, so SetCaption has to write both.
  image_->Name = caption_->text().toStdString();
  image_->OnMouseMove = [this](TOverlayImageWidget& s, TShiftState shift, int X, int Y) { ImageMouseMove(s, shift, X, Y); };
  SetToolboxCaption(false);
  status_->setVisible(false);

  QMenu* menu = image_->PopupMenu();
  aShowCaption_ = new QAction("Show Caption", this);
  aShowStatusBar_ = new QAction("Show Statusbar", this);
  aShowPath_ = new QAction("Show Path", this);
  for (QAction* a : {aShowCaption_, aShowStatusBar_, aShowPath_}) {
    a->setCheckable(true);
    // triggered comes from a user's choice and not from setChecked, so the setters can update the
    // check marks without running EntryClick again.
    connect(a, &QAction::triggered, this, [this, a] { EntryClick(a); });
  }
  // isHidden tells what was asked of the part itself. isVisible would be false here for both,
  // because the frame has not been shown yet.
  aShowCaption_->setChecked(!caption_->isHidden());
  aShowStatusBar_->setChecked(!status_->isHidden());
  aShowPath_->setChecked(true);
  for (QAction* a : menu->actions())
    if (a->menu() && a->text() == "Options") options_ = a->menu();
  // An existing "Options" submenu is shared. Otherwise a new one goes in front of the entry that
  // opens group 11, or to the end of the menu when that entry is not found, since a null position
  // appends.
  if (!options_) {
    options_ = new QMenu("Options", menu);
    const int at = image_->MenuGroupIndex(11);
    const QList<QAction*> all = menu->actions();
    menu->insertMenu(at >= 0 && at < all.size() ? all[at] : nullptr, options_);
  }
  options_->addAction(aShowCaption_);
  options_->addAction(aShowStatusBar_);
  options_->addAction(aShowPath_);
}

// The image is a child widget and outlives this destructor body, so the callback that captures
// this view has to go first.
TOverlayImageView::~TOverlayImageView() { image_->OnMouseMove = nullptr; }

std::string TOverlayImageView::Caption() const { return image_->Name; }

void TOverlayImageView::SetCaption(const std::string& caption) {
  image_->Name = caption;
  caption_->setText(QString::fromStdString(caption));
}

// setFixedHeight sets the maximum height immediately, so the second test answers correctly even
// before a layout has applied the new height.
bool TOverlayImageView::ToolboxCaption() const { return caption_->height() == 18 || caption_->maximumHeight() == 18; }

void TOverlayImageView::SetToolboxCaption(bool on) { caption_->setFixedHeight(on ? 18 : 24); }

bool TOverlayImageView::ShowCaption() const { return !caption_->isHidden(); }

void TOverlayImageView::SetShowCaption(bool on) {
  caption_->setVisible(on);
  aShowCaption_->setChecked(on);
}

bool TOverlayImageView::ShowStatusBar() const { return !status_->isHidden(); }

void TOverlayImageView::SetShowStatusBar(bool on) {
  status_->setVisible(on);
  aShowStatusBar_->setChecked(on);
}

bool TOverlayImageView::ShowPath() const { return aShowPath_->isChecked(); }

void TOverlayImageView::SetShowPath(bool on) {
  aShowPath_->setChecked(on);
  UpdateStatus();
}

bool TOverlayImageView::ShowOptions() const { return options_->menuAction()->isVisible(); }
void TOverlayImageView::SetShowOptions(bool on) { options_->menuAction()->setVisible(on); }

QString TOverlayImageView::StatusPanelText(int panel) const { return panel == 0 ? panel0_->text() : panel1_->text(); }

void TOverlayImageView::SetBitmap(TBitmap* bitmap) {
  image_->SetBitmap(bitmap);
  if (statusPending_) return;
  statusPending_ = true;
  // Passing this as the context drops the queued call when the view is destroyed first. The flag
  // is cleared before the refresh, so a bitmap set later queues a new one. Three bitmaps set in
  // one handler cost one UpdateStatus.
  QMetaObject::invokeMethod(
      this,
      [this] {
        statusPending_ = false;
        UpdateStatus();
      },
      Qt::QueuedConnection);
}

int TOverlayImageView::PixelFormatToBits(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return -1;
  }
}

void TOverlayImageView::UpdateStatus() {
  const TBitmap* b = image_->Bitmap();
  panel0_->setText(b ? QString::fromStdString(FormatLocal("%dx%d-%d bit", b->Width(), b->Height(),
                                                          PixelFormatToBits(b->PixelFormat())))
                     : QString());
  QString path;
  // Only a TXBitmap carries a file name. The cast of a null bitmap gives null as well, so without
  // an image both panels become empty.
  if (const auto* xb = dynamic_cast<const TXBitmap*>(b)) {
    path = QString::fromStdString(xb->Name);
    if (!ShowPath()) path = QFileInfo(path).fileName();
  }
  panel1_->setText(path);
}

void TOverlayImageView::ClearOverlayItems() {
  for (int i = 0; i < image_->OverlayCount(); ++i) image_->GetOverlay(i)->Clear();
  image_->Invalidate();
}

void TOverlayImageView::EntryClick(QAction* entry) {
  if (entry == aShowCaption_)
    SetShowCaption(entry->isChecked());
  else if (entry == aShowStatusBar_)
    SetShowStatusBar(entry->isChecked());
  else if (entry == aShowPath_)
    SetShowPath(entry->isChecked());
  // OnChanged is called only from here, so switching a part from code stays silent.
  if (OnChanged) OnChanged(*this);
}

void TOverlayImageView::ImageMouseMove(TOverlayImageWidget& img, TShiftState, int X, int Y) {
  // Without a listener the conversions and the hit test below would be wasted on each mouse move.
  if (!OnOverlayImageMouseMove && !OnOverlayImageMouseMoveInfo && !OnOverlayImageMeasure) return;
  XYf p{0, 0};
  img.ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  if (img.IsMeasuring() && OnOverlayImageMeasure) {
    // Both ends are converted before the subtraction, because a reference system may shift the
    // origin. In plain pixels, (10, 10) to (13, 14) gives the direction (3, 4). The other two
    // callbacks are not called for this move.
    const XYf o = img.PixToRef(img.MeasureOrigin()), e = img.PixToRef(img.MeasureEnd());
    OnOverlayImageMeasure(*this, Lin2f{o, {e.x - o.x, e.y - o.y}});
    return;
  }
  const std::string path = img.ItemPathAt(X, Y);
  if (OnOverlayImageMouseMove) {
    const QPoint rp = TOverlayImageWidget::RoundPoint(p);
    OnOverlayImageMouseMove(*this, img.PixToRef(p), img.GetPixelAt(rp.x(), rp.y()), path);
  }
  // The widget updates its status text before it calls OnMouseMove, so the text read here belongs
  // to this move.
  if (OnOverlayImageMouseMoveInfo) OnOverlayImageMouseMoveInfo(*this, img.GetStatusText());
}

}  // namespace zyl
