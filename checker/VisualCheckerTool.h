// Base of tools that work on an image and show graphics: the tool's overlay (named after
// its full name and attached to the image view of its image), the "Visible" switch and the
// image-kind flags set by Prepare.
#pragma once

#include <memory>
#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TOverlay;
class TOverlayImage;

class TVisualCheckerTool : public TCustomCheckerTool {
 public:
  TVisualCheckerTool(TChecker& checker, const std::string& name);
  ~TVisualCheckerTool() override;

  // Both reference kinds 2D, Visible on; derived tools call it first in theirs.
  void DefineItems() override;
  // "Visible" after the inherited keys.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Array image: the cache's bitmap at the tool's image carries an array.
  void Prepare() override;

  bool Visible = true;
  // Own switch, and inside a toolbox also the toolbox's.
  bool IsVisible() const;
  void ShowOverlay(bool show);
  bool OverlayShown() const;
  // The tool's overlay; none when the overlay model is not built in.
  TOverlay* Overlay() const;
  // Attaches the overlay to the view the list offers for the tool's image (before a run).
  void AttachOverlayImage();
  // While an update is open the overlay is not redrawn.
  void BeginOverlayUpdate() { ++updateCount_; }
  void EndOverlayUpdate();
  int OverlayUpdateCount() const { return updateCount_; }

 private:
  std::unique_ptr<TOverlay> overlay_;
  bool shown_ = true;
  int updateCount_ = 0;
};

}  // namespace zyl
