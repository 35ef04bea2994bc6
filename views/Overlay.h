// Overlays: named layers of polygons, markers, line markers and texts in image
// coordinates (x the row, y the column, pixel centres at integers), with a reference
// transform applied by the adders and the drawing defaults new items take.  No Qt here:
// script units include this header.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikRecords.h"

namespace zyl {

class TOverlay;
class TOverlayImage;

// Colours as 0x00BBGGRR.
using TOverlayColor = uint32_t;

enum TFontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// One vertex of a polygon item; styles 7..20 carry a line p + t·d shown from start to stop.
struct TVertex {
  uint8_t style = 0;
  TOverlayColor color = 0;
  int32_t size = 0;
  XYf point{0, 0};
  XYf direction{0, 0};
  float start = 0;
  float stop = 0;
};
using TVertices = std::vector<TVertex>;

inline bool IsLineMarkerStyle(int style) { return style >= 7 && style <= 20; }

class TOverlayItem {
 public:
  explicit TOverlayItem(TOverlay* overlay) : overlay_(overlay) {}
  virtual ~TOverlayItem() = default;
  TOverlayItem(const TOverlayItem&) = delete;
  TOverlayItem& operator=(const TOverlayItem&) = delete;

  TOverlay* Overlay() const { return overlay_; }
  virtual bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool on) { visible_ = on; }

  std::string name;
  bool selectable = true;
  // 0 fixed, 1 draggable, 2 draggable and rotatable, 3 free vertex editing.
  uint8_t editMode = 0;

 private:
  friend class TOverlay;
  TOverlay* overlay_;
  bool visible_ = true;
};

class TOverlayPolygon : public TOverlayItem {
 public:
  using TOverlayItem::TOverlayItem;
  bool closed = true;
  uint8_t penMode = 4;
  uint8_t edgeStyle = 0;
  TOverlayColor edgeColor = 0x8000;
  int32_t edgeWidth = 1;
  TVertices vertices;
};

class TOverlayText : public TOverlayItem {
 public:
  using TOverlayItem::TOverlayItem;
  XYf anchor{0, 0};
  std::string text;
  uint8_t textStyle = 0;
  TOverlayColor textColor = 0xFFFF;
  TOverlayColor textBackColor = 0xFFFF;  // equal to textColor: transparent background
  int32_t textSize = 9;
  std::string font = "Helvetica";
};

// Result of a hit test: kind 0 an edge or a text, 1 a vertex, 2 a line marker's segment,
// 3 a line marker's end point.
struct THitInfo {
  bool found = false;
  TOverlayItem* item = nullptr;
  int vertex = -1;
  int kind = 0;
};

// Who keeps an overlay alive is told by its holders' types: a tool and the views showing its
// overlay share it (std::shared_ptr, from make_shared); a script list or a widget owns one
// outright (std::unique_ptr) and views only show it. Either side may go first: a dying
// overlay leaves the views that show it, a dying view drops its shares.
class TOverlay : public std::enable_shared_from_this<TOverlay> {
 public:
  explicit TOverlay(std::string name);
  virtual ~TOverlay();
  TOverlay(const TOverlay&) = delete;
  TOverlay& operator=(const TOverlay&) = delete;

  std::string name;
  M33f refSys;
  uint8_t penMode = 4;
  uint8_t edgeStyle = 0;
  TOverlayColor edgeColor = 0x8000;
  int32_t edgeWidth = 1;
  uint8_t vertexStyle = 1;
  TOverlayColor vertexColor = 0xFF;
  int32_t vertexSize = 3;
  uint8_t textStyle = 0;
  TOverlayColor textColor = 0xFFFF;
  int32_t textSize = 9;
  std::string font = "Helvetica";
  // Raised after the user dragged one of the items.
  std::function<void(TOverlayImage* sender, TOverlayItem* item)> OnItemChanged;

  bool Visible() const { return visible_; }
  // Sets the flag and invalidates every image showing the overlay.
  void SetVisible(bool on);
  void Show(bool on) { SetVisible(on); }

  // Adders; points and lines go through refSys; none of them invalidates.
  TOverlayText* AddText(XYf point, const std::string& text);
  // A polygon of `count` zero vertices with the pen defaults.
  TOverlayPolygon* NewPolygon(int count);
  // A polygon with the pen defaults and no vertices, room for `capacity`.
  TOverlayPolygon* NewEmptyPolygon(int capacity);
  TOverlayPolygon* AddPolygon(const XYf* points, int count);
  TOverlayPolygon* AddPolygon(const std::vector<XYf>& points) {
    return AddPolygon(points.data(), static_cast<int>(points.size()));
  }
  TOverlayPolygon* AddBox(const Box2f& box);
  TOverlayPolygon* AddPixelBox(const Box2i& box);
  TOverlayPolygon* AddMarker(XYf point, int style, TOverlayColor color, int size);
  TOverlayPolygon* AddLineMarker(const Lin2f& line, int style, float start, float stop, TOverlayColor color, int size);
  TOverlayPolygon* AddLineMarkers(const Lin2f* lines, int count, float start, float stop);
  // A line with a label at a point (an axis and its letter), both items named and shown
  // alike, in one colour.
  struct TLabelledLine {
    Lin2f line;
    XYf labelAt;
    const std::string* label;
    const std::string* name;
    TOverlayColor color;
    bool visible;
  };
  // For each: what SetPen(penStyle, colour, penWidth), SetVertexStyle(vertexKind, colour,
  // vertexSize), AddLineMarkers of the line over 0 … 1 made open, and AddText of the label in
  // the font, size and style given (colour and back colour the line's) leave, the polygon and
  // then the text named and shown as the line says.  The pen defaults are set at once; the
  // items are made when the overlay's items are next looked at or added to (a Clear before
  // that drops them unmade), so the strings each line points to must live until then.
  void AddLabelledLines(const TLabelledLine* lines, int count, int penStyle, int penWidth, int vertexKind,
                        int vertexSize, const std::string& font, int textSize, uint8_t textStyle);
  // AddLabelledLines of lines placed when their items are made: `place` writes the lines and
  // their labels' points from a copy of `input` made now; the lines' other fields are taken
  // now, and the lines go through refSys as it is now.  `place` reads its input and nothing
  // else.
  static constexpr size_t kPlacingInput = 192;
  using TPlaceLines = void (*)(const void* input, Lin2f* lines, XYf* labelsAt, int count);
  template <class T>
  void AddPlacedLabelledLines(const TLabelledLine* lines, int count, TPlaceLines place, const T& input,
                              int penStyle, int penWidth, int vertexKind, int vertexSize, const std::string& font,
                              int textSize, uint8_t textStyle) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kPlacingInput && alignof(T) <= 16);
    if (count <= 0 || !place) return;
    Settle();  // (a placing still pending is made from its input first)
    std::memcpy(placing_.input, &input, sizeof input);
    PlaceLabelledLines(lines, count, place, penStyle, penWidth, vertexKind, vertexSize, font, textSize, textStyle);
  }
  // Takes ownership and appends.
  TOverlayItem* AddItem(std::unique_ptr<TOverlayItem> item);

  // The point transformed by refSys; the line's end points transformed, direction rebuilt.
  XYf ToImage(XYf p) const;
  Lin2f ToImage(const Lin2f& l) const;

  // `scale`: screen pixels per image pixel along x and y.
  THitInfo HitTest(XYf point, XYf scale) const;
  TOverlayItem* ItemAt(XYf point, XYf scale) const { return HitTest(point, scale).item; }

  void SetPen(int edgeStyle, TOverlayColor edgeColor, int edgeWidth);
  void SetPenStyle(int edgeStyle);
  void SetVertexStyle(int style, TOverlayColor color, int size);

  int GetCount() const {
    Settle();
    return static_cast<int>(items_.size());
  }
  TOverlayItem* GetItem(int index) const {
    Settle();
    return items_[static_cast<size_t>(index)].get();
  }
  // Empties the overlay.  Plain polygons and texts are kept aside and taken again by the
  // adders (as new items in every field), so a tool drawing the same items every run
  // allocates nothing; any other item is freed.
  void Clear();
  void Refresh();
  // Frees items named `name` or beginning "name." (newest first); true when any went.
  bool DeleteItem(const std::string& name);
  int IndexOfItem(const std::string& name) const;
  TOverlayItem* FindItem(const std::string& name) const;

  void AttachImage(TOverlayImage* image);
  void DetachImage(TOverlayImage* image);
  const std::vector<TOverlayImage*>& Images() const { return images_; }

  // Expires when the overlay is destroyed; holders of a plain pointer check it.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  // keepVertices: the vertex list as the kept item had it (its contents to be written over).
  std::unique_ptr<TOverlayPolygon> TakePolygon(bool keepVertices);
  // Sets the pen defaults, reserves `capacity` vertices and appends.
  TOverlayPolygon* PushPolygon(std::unique_ptr<TOverlayPolygon> p, int capacity);
  std::unique_ptr<TOverlayText> TakeText();

  // The labelled lines not made into items yet, as their items will have them.
  struct TPendingLine {
    XYf start, direction, anchor;
    const std::string* label;
    const std::string* name;
    TOverlayColor color;
    bool visible;
  };
  struct TPendingLook {
    uint8_t penMode, edgeStyle, markerStyle, labelStyle;
    int32_t penWidth, vertexSize, labelSize;
    std::string font;
  };
  // Lines to be placed when made: the placing, its input and refSys then, and room for what
  // it writes.
  struct TPlacing {
    TPlaceLines place = nullptr;
    M33f sys;
    std::vector<Lin2f> lines;
    std::vector<XYf> labelsAt;
    alignas(16) unsigned char input[kPlacingInput];
  };
  // AddPlacedLabelledLines with its input copied.
  void PlaceLabelledLines(const TLabelledLine* lines, int count, TPlaceLines place, int penStyle, int penWidth,
                          int vertexKind, int vertexSize, const std::string& font, int textSize, uint8_t textStyle);
  void SetPendingLook(int penStyle, int penWidth, int vertexKind, int vertexSize, const std::string& font,
                      int textSize, uint8_t textStyle);
  // The pending lines' fields but their places (the list as long as `count`), and their places
  // through `sys`, line i and its label's point from at(i).
  void PutPendingLooks(const TLabelledLine* lines, int count);
  template <class At>
  void PutPendingPlaces(int count, const M33f& sys, At at);
  // Makes the pending items; readers on several threads wait for the first.
  void Settle() const {
    if (pending_.load(std::memory_order_acquire)) const_cast<TOverlay*>(this)->MakePending();
  }
  void MakePending();

  bool visible_ = true;
  std::atomic<bool> pending_{false};
  std::vector<std::unique_ptr<TOverlayItem>> items_;
  std::vector<TPendingLine> pendingLines_;
  TPendingLook pendingLook_{};
  TPlacing placing_;
  std::mutex pendingLock_;
  // Items of the last Clear, for the adders to take again.
  std::vector<std::unique_ptr<TOverlayPolygon>> sparePolygons_;
  std::vector<std::unique_ptr<TOverlayText>> spareTexts_;
  // Vertex room of the kept polygons, and whether it is so large that the vertices written
  // over them are streamed to memory.
  size_t spareVertices_ = 0;
  bool streamVertices_ = false;
  std::vector<TOverlayImage*> images_;
  std::shared_ptr<const void> life_;
};

// A list of overlays that does not own them.
class TOverlayList {
 public:
  int IndexOf(const std::string& name) const;
  TOverlay* Find(const std::string& name) const;
  TOverlay* GetOverlay(int index) const { return items_[static_cast<size_t>(index)]; }
  int Count() const { return static_cast<int>(items_.size()); }
  int IndexOfOverlay(const TOverlay* o) const;
  void Add(TOverlay* o) { items_.push_back(o); }
  void Remove(const TOverlay* o);
  void Clear() { items_.clear(); }
  const std::vector<TOverlay*>& Items() const { return items_; }

 private:
  std::vector<TOverlay*> items_;
};

// Validators for numbers from scripts: false and nothing stored when out of range.
bool TryIntToPenMode(int value, uint8_t& out);
bool TryIntToEdgeStyle(int value, uint8_t& out);
bool TryIntToVertexStyle(int value, uint8_t& out);

// The process-wide hit tolerance in screen pixels, 3 at start, limited to 3..10.
void SetHitTolerance(int value);
int HitTolerance();

// "overlay.item[.VertexN[.edge|.end]]", empty names replaced by "[OverlayN]" / "[ItemN]".
std::string ItemPathText(const TOverlay& overlay, int overlayIndex, const THitInfo& hit);

}  // namespace zyl
