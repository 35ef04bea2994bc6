// What the code-reading tools share: a rotated rectangular region (or the whole image) with its
// resample grid kept across executions, the ROI image handed to the reader with its transform to
// the tool's reference system, the ROI commands and the geometry of a found code.
#pragma once

#include <functional>
#include <string>

#include "checker/CachedResampleTool.h"
#include "platform/kravik/Kravik.h"

namespace zyl::codereader {
struct TCodeImage;
}

namespace zyl {

class TCodeRegionTool : public TCachedResampleTool {
 public:
  using TCachedResampleTool::TCachedResampleTool;
  ~TCodeRegionTool() override;

  // Overlay items "ROI", "Rect" and "Code".
  void DefineItems() override;
  // The region keys ("WholePicture" … "PasteAngle"), the older format converted.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "SET" of the ROI (box or point) moves the region and clears the grid cache; "GET"
  // answers the box of "Center" and "Size".
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // The execution frame: "Bad image pointer" for an image that is no matrix, the core inside a
  // scope of the tool's array state, "EXCEPTION: %s" for an exception of the core and
  // "Kravik ERROR: %s" for an error it left in the state.
  bool RunFramed(void* image, const std::function<bool(void* image)>& core);

  // Frees the kept grid: the next execution rebuilds it.
  void InvalidateGrid();

  bool WholePicture = true;
  XYf Center{100, 100};
  XYf Size{100, 50};
  float Percent = 100;
  float Angle = 0;  // degrees
  bool PasteAngle = false;
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

 protected:
  // The ROI image of the pass (drawing "ROI" unless WholePicture) with G, ROI-image
  // (row, column) → reference; null when it cannot be made.  An image other than the input
  // is the caller's to free (FreeRoiImage).
  void* RoiImage(void* image, M33f& G);
  // The view of a ROI image for the reader: its true row step, its full width.
  void FreeRoiImage(void* roi, void* image) {
    if (roi && roi != image) kravik::_delArr(ArrState, roi);
  }
  static bool ReaderView(const void* roi, codereader::TCodeImage& view);

  // The geometry of a found code; `a` is the reader's angle (degrees).
  struct TCodeGeometry {
    XYf Corners[4];  // reference system
    XYf Position;    // result system
    XYf Size;
    float Angle = 0;
    XYf TextPixel{0, 0};
  };
  // Fills the results "Position", "Size", "Angle", overlay "Rect" and the child system from the
  // corners (ROI image, row/column), the centre (ROI image) and the angle.  `sizeFromFirstEdge`:
  // "Size" is (|c0c1|, |c1c2|), else (|c1c2|, |c0c1|).
  void ApplyGeometry(const XYf cornersRoi[4], XYf centerRoi, float a, const M33f& G, bool sizeFromFirstEdge,
                     TCodeGeometry& out);

 private:
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
};

}  // namespace zyl
