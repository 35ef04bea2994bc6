/*
 * Turns vectors of the array library into overlay items and keeps the overlays that scripts make,
 * grouped by image view. The builders check the vector before they touch the overlay, then read
 * its elements in place. A TScriptOverlayList owns its overlays and takes them off its image
 * before freeing them, so a non-null image must outlive the list. Sync matches the lists to the
 * current image names, and dropping a list detaches its overlays through the destructor.
 */
#include "views/ArrOverlay.h"

#include <algorithm>

#include "foundation/VectorAlgebra.h"
#include "views/OverlayImage.h"

namespace zyl {

namespace {

// The vector's length after checking it is a vector of `type`.
int CheckedVec(const void* v, TypeDesc type, const char* who, const char* typeName) {
  if (!IsVectorArray(v) || ArrElemType(v) != type)
    throw EArrError(std::string(who) + ": vector of " + typeName + " expected");
  return VecLength(v);
}

}  // namespace

TOverlayPolygon* AddArrPolygon(TOverlay& o, const void* v) {
  const int n = CheckedVec(v, t::XYf, "AddArrPolygon", "XYf");
  return o.AddPolygon(vecData<XYf>(v), n);
}

TOverlayPolygon* AddArrPixelPolygon(TOverlay& o, const void* v) {
  const int n = CheckedVec(v, t::XYi, "AddArrPixelPolygon", "XYi");
  const XYi* src = vecData<XYi>(v);
  // Points carry no direction for a line marker. The replacement stays in the overlay, so later
  // items use style 3 too.
  if (IsLineMarkerStyle(o.vertexStyle)) o.vertexStyle = 3;
  // The polygon is already in the overlay here, closed and with the current pen; an empty vector
  // leaves it without vertices.
  TOverlayPolygon* p = o.NewEmptyPolygon(n);
  TVertex vx;
  vx.style = o.vertexStyle;
  vx.color = o.vertexColor;
  vx.size = o.vertexSize;
  for (int i = 0; i < n; ++i) {
    // Pixel (10, 20) enters refSys as (9.5, 19.5).
    vx.point = o.ToImage(XYf{src[i].x - 0.5f, src[i].y - 0.5f});
    p->vertices.push_back(vx);
  }
  return p;
}

TOverlayPolygon* AddArrLineMarkers(TOverlay& o, const void* v, float start, float stop) {
  const int n = CheckedVec(v, t::Lin2f, "AddArrLineMarkers", "Lin2f");
  return o.AddLineMarkers(vecData<Lin2f>(v), n, start, stop);
}

// ---- TScriptOverlayList ---------------------------------------------------------------------

TScriptOverlayList::~TScriptOverlayList() { Clear(); }

int TScriptOverlayList::IndexOf(const TOverlay* overlay) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == overlay) return static_cast<int>(i);
  return -1;
}

TArrOverlay* TScriptOverlayList::Add(std::unique_ptr<TArrOverlay> overlay) {
  TArrOverlay* raw = overlay.get();
  // Null is not stored, so the loops can use every item unchecked.
  if (raw) items_.push_back(std::move(overlay));
  return raw;
}

bool TScriptOverlayList::Delete(const TOverlay* overlay) {
  const int i = IndexOf(overlay);
  if (i < 0) return false;
  // Must precede the erase, which destroys the overlay.
  if (image_) image_->RemoveOverlay(items_[static_cast<size_t>(i)].get());
  items_.erase(items_.begin() + i);
  return true;
}

void TScriptOverlayList::Clear() {
  if (image_)
    for (auto& o : items_) image_->RemoveOverlay(o.get());
  items_.clear();
}

// ---- TOverlaysList -----------------------------------------------------------------------------

int TOverlaysList::IndexOf(const std::string& name) const {
  // A list without an image matches no name.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Image() && items_[i]->Image()->Name == name) return static_cast<int>(i);
  return -1;
}

TScriptOverlayList* TOverlaysList::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

TScriptOverlayList* TOverlaysList::Add(TOverlayImage* image) {
  items_.push_back(std::make_unique<TScriptOverlayList>(image));
  return items_.back().get();
}

void TOverlaysList::Delete(int index) { items_.erase(items_.begin() + index); }

void TOverlaysList::Sync(const std::vector<std::string>& names, const std::vector<TOverlayImage*>& images) {
  // Runs backwards because Delete shifts later lists down: after deleting index 1 of three, old
  // index 2 sits at 1, already checked.
  for (size_t i = items_.size(); i-- > 0;) {
    const TOverlayImage* img = items_[i]->Image();
    if (!img || std::find(names.begin(), names.end(), img->Name) == names.end()) Delete(static_cast<int>(i));
  }
  // IndexOf also sees lists added in this loop, so two images sharing a name get one list.
  for (TOverlayImage* img : images)
    if (img && IndexOf(img->Name) < 0) Add(img);
}

}  // namespace zyl
