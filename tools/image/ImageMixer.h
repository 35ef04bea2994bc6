// ImageMixer: resamples one region (centre, size, angle, pitch) out of the tool's image and a
// second image of the image cache, each in its own reference, and writes up to two per-pixel
// mixes of the two (weighted sums, a ratio to the second image, a constant) into named images.
// The four sampling grids are kept and rebuilt only when one of their inputs changes.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TImageMixer : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TImageMixer";
  static constexpr const char* ConfigFrameClass = "TImageMixerConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  ~TImageMixer() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // One output: on, destination, and the four terms (image 1, image 2, ratio to image 2,
  // constant) with their factors.
  struct TOutput {
    TDynBool* Active = nullptr;
    TDynString* Destination = nullptr;
    TDynBool* Term[4] = {};   // 1, 2, 4 (ratio), 3 (constant) — in that order
    TDynFloat* Factor[4] = {};
  };
  // One pixel of an output: single-precision steps, limited to 0 … 255 and rounded.
  static uint8_t MixPixel(uint8_t i1, uint8_t i2, const bool on[4], const float factor[4]);

  // Both image sizes of the key set to −1: the next execution rebuilds the grids.
  void ClearCache();
  // Frees the grids and rebuilds them at once when both cached image sizes are positive.
  void RebuildGrids();
  // The 0-based index of image 2 (from ImageRef2's value when that is set).
  int ImageIndexOf2() const;

  TDynBool* WholeImage = nullptr;
  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* Angle = nullptr;
  TDynFloat* Pitch = nullptr;
  std::array<TOutput, 2> Outputs;
  TDynInt* ImageIndex2 = nullptr;
  TVectorItem* ImageRef2 = nullptr;          // not owned; dropped when its tool goes
  TCustomCheckerTool* Reference2 = nullptr;  // not owned; dropped when it goes
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

  // The cache key (kept with the settings).
  struct TKey {
    bool WholeImage = false;
    XYf Center{0, 0}, Size{0, 0};
    float Angle = 0, Pitch = 0;
    XYi Size1{-1, -1}, Size2{-1, -1};
    M33f RefSys1 = IdentityM33f, RefSys2 = IdentityM33f;
    void* Calibration1 = nullptr;  // compared by identity
    void* Calibration2 = nullptr;
    bool operator==(const TKey& o) const;
  };
  const TKey& CacheKey() const { return key_; }

 private:
  TKey CurrentKey(XYi size1, XYi size2);
  void FreeGrids();
  void BuildGrids(const TKey& key);
  bool Pass(void* image);
  void* Region(void* image, void* rowGrid, void* colGrid, bool second);

  TKey key_;
  void* grid1r_ = nullptr;
  void* grid1c_ = nullptr;
  void* grid2r_ = nullptr;
  void* grid2c_ = nullptr;
};

}  // namespace zyl
