#include "checker/VisualCheckerTool.h"

#include "checker/Checker.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBitmap.h"
#include "foundation/XInifile.h"
#ifdef ZYL_HAVE_VIEWS
#include "views/Overlay.h"
#include "views/OverlayImage.h"
#endif

namespace zyl {

#ifndef ZYL_HAVE_VIEWS
class TOverlay {};
#endif

TVisualCheckerTool::TVisualCheckerTool(TChecker& checker, const std::string& name)
    : TCustomCheckerTool(checker, name) {}

TVisualCheckerTool::~TVisualCheckerTool() {
#ifdef ZYL_HAVE_VIEWS
  // An overlay handed to a view belongs to it.
  if (overlay_ && overlay_->owner != this) (void)overlay_.release();
#endif
}

void TVisualCheckerTool::DefineItems() {
  ProvidedReferenceKinds = {true, false};
  NeededReferenceKinds = {true, false};
  Visible = true;
#ifdef ZYL_HAVE_VIEWS
  if (!overlay_) overlay_ = std::make_unique<TOverlay>(this, GetFullName());
#endif
}

bool TVisualCheckerTool::IsVisible() const {
  if (TCustomToolBox* box = GetToolBox())
    if (auto* vbox = dynamic_cast<TVisualCheckerTool*>(static_cast<TCustomCheckerTool*>(box)))
      return Visible && vbox->IsVisible();
  return Visible;
}

void TVisualCheckerTool::ShowOverlay(bool show) {
  shown_ = show;
#ifdef ZYL_HAVE_VIEWS
  if (overlay_) overlay_->SetVisible(show);
#endif
}

bool TVisualCheckerTool::OverlayShown() const { return shown_; }

TOverlay* TVisualCheckerTool::Overlay() const { return overlay_.get(); }

void TVisualCheckerTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  Visible = store.ReadBool(section, "Visible", IsVisible());
  ShowOverlay(IsVisible());
}

void TVisualCheckerTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "Visible", IsVisible());
}

void TVisualCheckerTool::Prepare() {
  TCustomCheckerTool::Prepare();
  TImageCache* cache = Checker().ImageCache;
  int idx = GetImageIndex();
  ArrayImage = cache && idx >= 0 && idx < cache->Count() &&
               dynamic_cast<TArrBitmap*>(cache->GetImage(idx)) != nullptr;
  PlainImage = !ArrayImage;
}

void TVisualCheckerTool::AttachOverlayImage() {
#ifdef ZYL_HAVE_VIEWS
  if (!overlay_ || !Checker().OnGetOverlayImage) return;
  TOverlayImage* image = Checker().OnGetOverlayImage(Checker(), GetImageIndex());
  if (!image) return;
  overlay_->name = GetFullName();
  for (TOverlayImage* i : overlay_->Images())
    if (i == image) return;
  overlay_->AttachImage(image);
#endif
}

void TVisualCheckerTool::EndOverlayUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) {
#ifdef ZYL_HAVE_VIEWS
    if (overlay_) overlay_->Refresh();
#endif
  }
}

}  // namespace zyl
