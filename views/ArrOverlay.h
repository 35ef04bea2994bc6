// Overlays from arrays of the array library, and the lists of the overlays that scripts
// make on each image view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "views/Overlay.h"

namespace zyl {

class TOverlayImage;

// The class of the overlays that tools and scripts make and may change.
class TArrOverlay : public TOverlay {
 public:
  using TOverlay::TOverlay;
};

// One item from a vector, read in place.  A null array, a matrix or a vector of another
// element type raises EArrError and adds nothing.
// XYf points, closed, with the overlay's vertex marker (a line-marker style becomes 3).
TOverlayPolygon* AddArrPolygon(TOverlay& overlay, const void* xyfVec);
// XYi pixel positions, each moved by (−0.5, −0.5) before refSys: pixel top-left corners.
TOverlayPolygon* AddArrPixelPolygon(TOverlay& overlay, const void* xyiVec);
// Lin2f lines as line markers shown from start to stop.
TOverlayPolygon* AddArrLineMarkers(TOverlay& overlay, const void* lin2fVec, float start, float stop);

// The overlays scripts made on one image; owns them.
class TScriptOverlayList {
 public:
  explicit TScriptOverlayList(TOverlayImage* image) : image_(image) {}
  // Detaches the overlays from the image before freeing them.
  ~TScriptOverlayList();
  TScriptOverlayList(const TScriptOverlayList&) = delete;
  TScriptOverlayList& operator=(const TScriptOverlayList&) = delete;

  TOverlayImage* Image() const { return image_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TArrOverlay* GetItem(int index) const { return items_[static_cast<size_t>(index)].get(); }
  int IndexOf(const TOverlay* overlay) const;
  TArrOverlay* Add(std::unique_ptr<TArrOverlay> overlay);
  // Detaches it from the image and frees it; false when it is not in the list.
  bool Delete(const TOverlay* overlay);
  // Detaches every overlay from the image, then frees them all.
  void Clear();

 private:
  TOverlayImage* image_;
  std::vector<std::unique_ptr<TArrOverlay>> items_;
};

// One script overlay list per image view, found by the image's Name (case-sensitive).
class TOverlaysList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TScriptOverlayList* GetItem(int index) const { return items_[static_cast<size_t>(index)].get(); }
  int IndexOf(const std::string& name) const;
  TScriptOverlayList* Find(const std::string& name) const;
  TScriptOverlayList* Add(TOverlayImage* image);
  void Delete(int index);
  // Drops the lists whose image name is not in `names`, adds one for every image of
  // `images` whose name has none.
  void Sync(const std::vector<std::string>& names, const std::vector<TOverlayImage*>& images);

 private:
  std::vector<std::unique_ptr<TScriptOverlayList>> items_;
};

}  // namespace zyl
