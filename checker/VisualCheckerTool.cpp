/*
 * Draws a tool's results for display. Flat items go into one overlay, which the tool shares with
 * the image views that show it, and 3D lines go to a scene view with a wrapper item in that same
 * overlay. An item's name is the key to its colour and visibility, which come from the declared
 * item list and, inside a toolbox, from the toolbox as well. Items must be defined before they are
 * looked up, Prepare decides whether 3D axes are projected or put in the scene, and an overlay
 * must be attached before drawing, or the drawing methods add nothing.
 */
#include "checker/VisualCheckerTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBitmap.h"
#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikCalib.h"
#include "views/OverlayImage.h"

namespace zyl {

namespace {

// Red sits in the low byte and blue in the high one: kRed is 0x0000FF, and kOrange 0x00A5FF is
// full red with some green.
constexpr TItemColor kYellow = 0x00FFFF;
constexpr TItemColor kGreen = 0x00FF00;
constexpr TItemColor kCyan = 0xFFFF00;
constexpr TItemColor kOrange = 0x00A5FF;
constexpr TItemColor kRed = 0x0000FF;
constexpr double kPi = 3.14159265358979323846;

// The one provider of the process, made on first use, so that it can be set even while other
// files' static objects are still being constructed.
TSceneViewProvider& SceneViewProvider() {
  static TSceneViewProvider provider;
  return provider;
}

XYZf Add3(XYZf a, XYZf b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
XYZf Scale3(XYZf a, double s) { return {float(a.x * s), float(a.y * s), float(a.z * s)}; }
XYZf Cross3(XYZf a, XYZf b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm3(XYZf a) { return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z); }

// Round to the nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// An "XYZf" vector of the points, transformed by the pose, tagged; in the state's scope.
void* NewPolyline(kravik::ArrState state, const std::vector<XYZf>& points, const M43f& pose,
                  const std::string& name) {
  // The name becomes the array's tag. AddSceneItemAt reads it back from there to find the item's
  // colour and visibility, so a wrong name here draws with the wrong look.
  void* a = NewTaggedVec(state, kravik::t::XYZf, static_cast<int>(points.size()), name);
  if (!a) return nullptr;
  XYZf* d = vecData<XYZf>(a);
  for (size_t i = 0; i < points.size(); ++i) d[i] = TransformXYZfM43f(points[i], pose);
  return a;
}

}  // namespace

void SetToolSceneViewProvider(TSceneViewProvider provider) {
  SceneViewProvider() = std::move(provider);
}

// A null view, or a provider that was not set, gives null, so callers can pass on the result of a
// view lookup without testing it first.
IToolSceneView* ToolSceneViewOf(TOverlayImage* view) {
  TSceneViewProvider& p = SceneViewProvider();
  return view && p ? p(view) : nullptr;
}

TGLOverlayItem::TGLOverlayItem(TOverlay* overlay, IToolSceneView* scene, int handle)
    : TOverlayItem(overlay), scene_(scene), life_(scene ? scene->LifeToken() : std::weak_ptr<const void>()),
      handle_(handle) {}

// The wrapper owns its scene object: when the overlay drops the item, the object leaves the scene
// too. If the scene was destroyed first, its token has expired and scene_ is not touched.
TGLOverlayItem::~TGLOverlayItem() {
  if (HasSceneObject()) scene_->RemoveObject(handle_);
}

// A negative handle counts as no object. The token must be tested before each use of scene_, which
// is a plain pointer and may outlive the scene it points to.
bool TGLOverlayItem::HasSceneObject() const {
  return scene_ && handle_ >= 0 && !life_.expired();
}

// Answers from the scene object itself and not from the base item's flag, so an item whose scene
// has gone reports hidden, whatever was set on it before.
bool TGLOverlayItem::GetVisible() const {
  return HasSceneObject() && scene_->GetObjectVisible(handle_);
}

void TGLOverlayItem::SetVisible(bool on) {
  TOverlayItem::SetVisible(on);
  if (HasSceneObject()) scene_->SetObjectVisible(handle_, on);
}

TCheckerToolOverlay::TCheckerToolOverlay(TVisualCheckerTool* tool)
    : TArrOverlay(tool ? tool->GetFullName() : std::string()) {
  SetTool(tool);
}

// Keeps the life token beside the pointer because an address can be used again. A new tool made
// where a destroyed one stood has the same address, but the old token has expired, so it is bound
// afresh. A null tool clears both.
void TCheckerToolOverlay::SetTool(TVisualCheckerTool* tool) {
  // (a live token at the same address is this tool's: a tool keeps its token for life)
  if (tool && tool == tool_ && !toolLife_.expired()) return;
  tool_ = tool;
  toolLife_ = tool ? tool->LifeToken() : std::weak_ptr<const int>();
}

TVisualCheckerTool::TVisualCheckerTool(TChecker& checker, const std::string& name)
    : TCustomCheckerTool(checker, name) {}

TVisualCheckerTool::~TVisualCheckerTool() { FreeOwnedOverlay(); }

void TVisualCheckerTool::FreeOwnedOverlay() {
  // The member is emptied first, so the tool holds no overlay while the views let go of it, and
  // the local share keeps the object alive until the loop ends. The list of views is a copy, which
  // stays valid if removal changes the overlay's own list.
  std::shared_ptr<TCheckerToolOverlay> o = std::move(overlay_);
  if (!o) return;
  // The current overlay goes with the tool: every view showing it lets it go.
  const std::vector<TOverlayImage*> views = o->Images();
  for (TOverlayImage* v : views) v->RemoveOverlay(o.get());
}

void TVisualCheckerTool::SetOverlay(std::shared_ptr<TCheckerToolOverlay> overlay) { overlay_ = std::move(overlay); }

// Can be run again: it starts with a new overlay, a new item list and an empty action list, so
// nothing declared earlier is left. Declarations by a derived tool have to come after this call,
// or they are lost.
void TVisualCheckerTool::DefineItems() {
  ProvidedReferenceKinds = {true, false};
  NeededReferenceKinds = {true, false};
  Visible = true;
  // The old overlay has to leave its views before it is replaced. SetOverlay only drops the tool's
  // share, and a view with its own share would go on showing the old items.
  FreeOwnedOverlay();
  SetOverlay(std::make_shared<TCheckerToolOverlay>(this));
  // The list must exist before the default colour is set, since SetDefaultOverlayColor does
  // nothing without one.
  items_ = std::make_unique<TOverlayItemControlList>(this, false);
  SetDefaultOverlayColor(kYellow);
  SampleDialog = nullptr;
  actions_.clear();
  AddAction("Set ROI", "SET;OBJECT=ROI;SOURCE=CLIPBOARD", 1, "Ctrl+Z");
}

void TVisualCheckerTool::AddAction(const std::string& caption, const std::string& command,
                                   int flags, const std::string& shortCut) {
  actions_.push_back(TToolAction{caption, command, flags, shortCut});
}

// The tool's own flag counts only together with that of the toolbox around it, and the call
// repeats outwards through nested toolboxes. A tool with Visible true in a hidden toolbox reports
// false. A toolbox that is not a visual tool ends the chain, and the own flag decides.
bool TVisualCheckerTool::IsVisible() const {
  if (TCustomToolBox* box = GetToolBox())
    if (auto* vbox = dynamic_cast<TVisualCheckerTool*>(static_cast<TCustomCheckerTool*>(box)))
      return Visible && vbox->IsVisible();
  return Visible;
}

void TVisualCheckerTool::ShowOverlay(bool show) {
  // Remembered as well as passed on, because there may be no overlay yet. AttachOverlay gives the
  // value to the first one it makes.
  shown_ = show;
  if (TOverlay* o = Overlay()) o->SetVisible(show);
}

bool TVisualCheckerTool::OverlayShown() const {
  TOverlay* o = Overlay();
  return o ? o->Visible() : shown_;
}

void TVisualCheckerTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  // A missing key keeps the visibility in force now. The flag must be stored before ShowOverlay is
  // called, because IsVisible reads it.
  Visible = store.ReadBool(section, "Visible", IsVisible());
  ShowOverlay(IsVisible());
  if (items_) items_->LoadFromConfig(store, JoinSectionPath({section, "Visualization"}));
}

void TVisualCheckerTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "Visible", IsVisible());
  if (items_) items_->SaveToConfig(store, JoinSectionPath({section, "Visualization"}));
}

// Sets the two flags that Draw3DAxes branches on, so it has to run again when the image index or
// the kind of cached image changes. With no cache, an index out of range or an empty slot, the
// image counts as plain.
void TVisualCheckerTool::Prepare() {
  TCustomCheckerTool::Prepare();
  TImageCache* cache = Checker().ImageCache;
  int idx = GetImageIndex();
  ArrayImage = cache && idx >= 0 && idx < cache->Count() &&
               dynamic_cast<TArrBitmap*>(cache->GetImage(idx)) != nullptr;
  PlainImage = !ArrayImage;
}

// ---- overlay attachment ------------------------------------------------------------------

TOverlay* TVisualCheckerTool::AttachOverlay(TOverlayImage* view) {
  // There are three outcomes for a view. If it has no overlay under the tool's full name, a fresh
  // one is made and added. If it has the current one, nothing is replaced. If it has another one
  // of that name, the tool takes that over. A null view leaves the current overlay in place and
  // gives null.
  TOverlay* found = nullptr;
  TCheckerToolOverlay* current = Overlay();
  if (view) {
    // A renamed tool keeps its overlay in the view under the new name.
    if (current) current->name = GetFullName();
    found = view->FindOverlay(GetFullName());
    if (!found) {
      // A fresh overlay takes on the visibility of the one it replaces, so a tool hidden by the
      // user stays hidden when it moves to another view.
      bool visible = current ? current->Visible() : shown_;
      // The views that show the current overlay keep their shares of it; one that no view
      // shows goes here.
      auto fresh = std::make_shared<TCheckerToolOverlay>(this);
      fresh->SetVisible(visible);
      SetOverlay(fresh);
      view->AddOverlay(std::shared_ptr<TOverlay>(fresh));
    } else if (found != current) {
      // The tool needs a real share of the overlay it takes over. An overlay of another class, or
      // one not held by a shared pointer, gives no share, and the throw comes before the tool's
      // current overlay is replaced.
      auto* typed = dynamic_cast<TCheckerToolOverlay*>(found);
      std::shared_ptr<TCheckerToolOverlay> share;
      if (typed) share = std::static_pointer_cast<TCheckerToolOverlay>(typed->weak_from_this().lock());
      if (!share) throw std::runtime_error("Invalid class typecast");
      SetOverlay(std::move(share));
    }
  }
  // An overlay just taken over may still be bound to another tool, or to an earlier one of the
  // same name. This binds it to the present tool.
  if (TCheckerToolOverlay* o = Overlay()) o->SetTool(this);
  return found;
}

void TVisualCheckerTool::AttachOverlayImage() {
  TOverlayImage* view = nullptr;
  if (Checker().OnGetOverlayImage) view = Checker().OnGetOverlayImage(Checker(), GetImageIndex());
  AttachOverlay(view);
  // A host clears the overlays of its views before an inspection; one that no view shows is
  // cleared here, or each run would add its items to those of every run before.
  if (TCheckerToolOverlay* o = Overlay(); o && o->Images().empty()) o->Clear();
}

void TVisualCheckerTool::EndOverlayUpdate() {
  // Updates nest: with a count of 2 the first end only lowers it to 1, and the second refreshes
  // the overlay. An end without a matching begin is ignored, so the count cannot go below zero.
  if (updateCount_ > 0 && --updateCount_ == 0)
    if (TOverlay* o = Overlay()) o->Refresh();
}

// ---- items -------------------------------------------------------------------------------

void TVisualCheckerTool::SetDefaultOverlayColor(TItemColor color) {
  if (items_) items_->SetDefaultColor(color);
}

TItemColor TVisualCheckerTool::DefaultOverlayColor() const {
  return items_ ? items_->DefaultColor() : kYellow;
}

TItemColor TVisualCheckerTool::OverlayItemColor(const std::string& name) {
  return items_ ? items_->GetItemColor(name) : kYellow;
}

void TVisualCheckerTool::OverlayItemLook(const std::string& name, TItemColor& color, bool& visible) {
  // Without an item list the look is yellow and hidden, so the out parameters are set on every
  // path.
  if (!items_) {
    color = kYellow;
    visible = false;
    return;
  }
  LookOf(items_->FindItem(name), color, visible);
}

// The look of a declared item (or of none: the list's defaults); inside a toolbox a shown
// item follows the toolbox's visibility.
void TVisualCheckerTool::LookOf(const TOverlayItemControl* item, TItemColor& color, bool& visible) {
  // Needs items_ to be set when item is null, as the defaults are read from the list. Both callers
  // test the list first.
  color = item ? item->Color : items_->DefaultColor();
  visible = item ? item->Visible : items_->DefaultVisible;
  if (visible && IsInToolBox())
    if (auto* vbox = dynamic_cast<TVisualCheckerTool*>(static_cast<TCustomCheckerTool*>(GetToolBox())))
      visible = vbox->IsVisible();
}

// OverlayItemLook of the six 3D axis items from `from` on (names in their declared order),
// the items found kept while the list is unchanged.
void TVisualCheckerTool::AxisLooks(const std::string* names, int from, TItemColor* color, bool* visible) {
  // Without a list there is nothing to keep between calls, so each name takes the fallback look.
  // With from = 3 the three reference axes are skipped and their entries in both arrays stay
  // unset.
  if (!items_) {
    for (int i = from; i < 6; ++i) OverlayItemLook(names[i], color[i], visible[i]);
    return;
  }
  auto forgetIfChanged = [this] {
    // The kept pointers point into the list and are good only for the generation in which they
    // were found. A different generation clears all six, and each is then looked up again when
    // needed.
    if (axisLookGeneration_ == items_->Generation()) return;
    for (const TOverlayItemControl*& k : axisLookItems_) k = nullptr;
    axisLookGeneration_ = items_->Generation();
  };
  forgetIfChanged();
  for (int i = from; i < 6; ++i) {
    const TOverlayItemControl* item = axisLookItems_[i];
    if (!item) {
      // If this find adds an item, the generation moves on and the kept pointers are dropped. The
      // new pointer is stored only after that, so it survives while the others are found again. A
      // find that gives null is not remembered and is repeated at the next call.
      item = items_->FindItem(names[i]);
      forgetIfChanged();  // a find may add the item, and the others are found again
      axisLookItems_[i] = item;
    }
    LookOf(item, color[i], visible[i]);
  }
}

bool TVisualCheckerTool::OverlayItemVisible(const std::string& name) {
  // Without a list every item counts as hidden. A hidden item stays hidden whatever the toolbox
  // says, so the toolbox is asked only about shown ones.
  bool visible = items_ ? items_->GetItemVisible(name) : false;
  if (visible && IsInToolBox())
    if (auto* vbox = dynamic_cast<TVisualCheckerTool*>(static_cast<TCustomCheckerTool*>(GetToolBox())))
      return vbox->IsVisible();
  return visible;
}

// Uses items_ without a test, like the other methods that define axes, so DefineItems must have
// run first.
void TVisualCheckerTool::DefineChildAxesItem(bool visible) {
  items_->AddItem("ChildAxes", visible, kGreen);
}
void TVisualCheckerTool::DefineReferenceAxesItem(bool visible) {
  items_->AddItem("ReferenceAxes", visible, kCyan);
}
void TVisualCheckerTool::DefineResultAxesItem(bool visible) {
  items_->AddItem("ResultAxes", visible, kOrange);
}

void TVisualCheckerTool::DefineAxesOverlayItems(bool childVisible, bool referenceVisible,
                                                bool resultVisible) {
  // The names declared by these three calls are the ones that DrawChildAxes, DrawReferenceAxes and
  // DrawResultAxes look up. Change them in both places, or the axes lose their declared look.
  DefineChildAxesItem(childVisible);
  DefineReferenceAxesItem(referenceVisible);
  DefineResultAxesItem(resultVisible);
}

// The reference flag comes first here, while DefineAxesOverlayItems takes the child flag first.
// The names must match those in Draw3DAxes letter for letter, since it finds colour and visibility
// by them.
void TVisualCheckerTool::Define3DAxesOverlayItems(bool referenceVisible, bool childVisible,
                                                  bool withReference) {
  if (withReference) {
    items_->AddItem("ReferenceAxis3D.X", referenceVisible, kCyan);
    items_->AddItem("ReferenceAxis3D.Y", referenceVisible, kYellow);
    items_->AddItem("ReferenceAxis3D.Z", referenceVisible, kRed);
  }
  items_->AddItem("ChildAxis3D.X", childVisible, kCyan);
  items_->AddItem("ChildAxis3D.Y", childVisible, kYellow);
  items_->AddItem("ChildAxis3D.Z", childVisible, kRed);
}

// ---- drawing -----------------------------------------------------------------------------

void TVisualCheckerTool::SetItemStyle(const std::string& name, int penStyle, int penWidth,
                                      int vertexKind, int vertexSize) {
  // The style is set on the overlay and not on an item, so it has to be set before the item is
  // added. NameItem then finishes the item after it is added.
  TOverlay* o = Overlay();
  if (!o) return;
  const TItemColor c = OverlayItemColor(name);
  o->SetPen(penStyle, c, penWidth);
  o->SetVertexStyle(vertexKind, c, vertexSize);
}

// The item must not be null. Its visibility is taken from the declared item of that name at this
// moment, so a later change in the list does not reach it through here.
void TVisualCheckerTool::NameItem(TOverlayItem* item, const std::string& name) {
  item->name = name;
  item->SetVisible(OverlayItemVisible(name));
}

namespace {

// n lines, each as LocalToPixLineIn maps it, the calibration looked up once (out may be l).
void LocalToPixLines(TCustomCheckerTool& tool, kravik::ArrState state, const Lin2f* l, int n, const M33f& system,
                     Lin2f* out) {
  _objToPixLin2fLines(state, GetCalibration(tool), l, n, system, out);
}

// SetItemStyle and NameItem of one item, its colour and visibility looked up once.
struct TItemLook {
  TItemColor color = 0;
  bool visible = false;
  TItemLook(TVisualCheckerTool& tool, const std::string& name) { tool.OverlayItemLook(name, color, visible); }
  void Style(TOverlay& o, int penStyle, int penWidth, int vertexKind, int vertexSize) const {
    o.SetPen(penStyle, color, penWidth);
    o.SetVertexStyle(vertexKind, color, vertexSize);
  }
  void Name(TOverlayItem& item, const std::string& name) const {
    item.name = name;
    item.SetVisible(visible);
  }
};

// AddOverlayTextColor; without a colour, the item's (AddOverlayText).
bool AddTextItem(TVisualCheckerTool& tool, XYf point, const std::string& visibilityName, const std::string& itemName,
                 const std::string& text, const TItemColor* color) {
  std::optional<TItemLook> look;
  if (!color) look.emplace(tool, visibilityName);  // looked up whether or not there is an overlay
  TOverlay* o = tool.Overlay();
  if (!o) return false;
  // The look comes from visibilityName even when the caller gives a colour, so the text is shown
  // or hidden with that declared item while it carries its own itemName.
  if (!look) look.emplace(tool, visibilityName);
  const TItemColor c = color ? *color : look->color;
  // The overlay's current styles and sizes are handed back to it unchanged, so that only the
  // colour differs. A caller's colour goes to the text alone, while pen and vertices keep the
  // declared one.
  look->Style(*o, o->edgeStyle, o->edgeWidth, o->vertexStyle, o->vertexSize);
  TOverlayText* t = o->AddText(point, text);
  if (!t) return false;
  t->font = "Arial";
  t->textSize = 12;
  t->textStyle = fsBold;
  t->textColor = c;
  t->textBackColor = c;  // transparent background
  t->name = itemName;
  t->SetVisible(look->visible);
  return true;
}

}  // namespace

bool TVisualCheckerTool::AddOverlayPolygon(const std::vector<XYf>& points, const std::string& name,
                                           int penStyle, int penWidth, int vertexKind,
                                           int vertexSize, bool closed) {
  TOverlay* o = Overlay();
  if (!o) return false;
  // The item list is searched once for the style and the name together. Calling SetItemStyle and
  // NameItem instead would search it twice for each shape.
  const TItemLook look(*this, name);
  look.Style(*o, penStyle, penWidth, vertexKind, vertexSize);
  TOverlayPolygon* p = o->AddPolygon(points);
  if (!p) return false;
  p->closed = closed;
  look.Name(*p, name);
  return true;
}

bool TVisualCheckerTool::AddOverlayLines(const std::vector<Lin2f>& lines, const std::string& name,
                                         int penStyle, int penWidth, int vertexKind,
                                         int vertexSize, bool closed) {
  TOverlay* o = Overlay();
  if (!o) return false;
  const TItemLook look(*this, name);
  look.Style(*o, penStyle, penWidth, vertexKind, vertexSize);
  // The range 0 to 1 is in multiples of each line's direction, so a marker runs from the line's
  // start to its end. DrawAxesOf uses unit directions instead and gives its range in pixels.
  TOverlayPolygon* p = o->AddLineMarkers(lines.data(), static_cast<int>(lines.size()), 0, 1);
  if (!p) return false;
  p->closed = closed;
  look.Name(*p, name);
  return true;
}

bool TVisualCheckerTool::AddOverlayBox(const Box2f& box, const std::string& name, int penStyle,
                                       int penWidth, int vertexKind, int vertexSize) {
  TOverlay* o = Overlay();
  if (!o) return false;
  const TItemLook look(*this, name);
  look.Style(*o, penStyle, penWidth, vertexKind, vertexSize);
  TOverlayPolygon* p = o->AddBox(box);
  if (!p) return false;
  look.Name(*p, name);
  return true;
}

bool TVisualCheckerTool::AddOverlayTextFont(XYf point, const std::string& name,
                                            const std::string& text, int size, bool bold,
                                            const std::string& fontName) {
  if (!AddTextItem(*this, point, name, name, text, nullptr)) return false;
  TOverlay* o = Overlay();
  // AddTextItem has just added its text as the last item, which is what makes this cast valid.
  // Nothing may be added to the overlay between the two steps.
  auto* t = static_cast<TOverlayText*>(o->GetItem(o->GetCount() - 1));
  t->font = fontName;
  t->textSize = size;
  t->textStyle = bold ? fsBold : 0;
  return true;
}

bool TVisualCheckerTool::AddOverlayText(XYf point, const std::string& name, const std::string& text) {
  return AddTextItem(*this, point, name, name, text, nullptr);
}

bool TVisualCheckerTool::AddOverlayTextColor(XYf point, const std::string& visibilityName,
                                             const std::string& itemName, const std::string& text,
                                             TItemColor color) {
  return AddTextItem(*this, point, visibilityName, itemName, text, &color);
}

void* TVisualCheckerTool::FindArrChild(kravik::ArrState, const void* array, const std::string& name,
                                       int minLength) {
  // Only a vector whose elements are arrays has children to search. Anything else gives null
  // before its data is read as pointers.
  if (!IsArray(array) || ArrElemType(array) != kravik::t::arr || !IsVectorArray(array)) return nullptr;
  const int n = VecLength(array);
  void* const* children = vecData<void*>(array);
  for (int i = 0; i < n; ++i) {
    void* c = children[i];
    if (!IsArray(c)) continue;
    const char* tag = arrTag(c);
    if (tag && name == tag) {
      // A matrix counts all its elements, so 3 rows by 4 columns satisfy a minimum length of 12.
      int len = IsMatrixArray(c) ? MatrRows(c) * MatrCols(c) : VecLength(c);
      // The first child with the tag decides. If it is too short the answer is null, even if a
      // longer child with the same tag follows.
      return len < minLength ? nullptr : c;
    }
  }
  return nullptr;
}

bool TVisualCheckerTool::TryFindArrChild(kravik::ArrState state, const void* array,
                                         const std::string& name, int minLength, void*& child) {
  child = FindArrChild(state, array, name, minLength);
  return child != nullptr;
}

bool TVisualCheckerTool::DrawOneArray(const void* array, const std::string& name, bool closed) {
  TOverlay* o = Overlay();
  // The style has to be set before this call, as only name and visibility are applied here. Of the
  // types handled, integer points and boxes go to the pixel versions of the calls and float ones
  // to the others.
  if (!o || !IsVectorArray(array)) return false;
  const kravik::TypeDesc type = ArrElemType(array);
  const int n = VecLength(array);
  try {
    if (type == kravik::t::XYf || type == kravik::t::XYi) {
      TOverlayPolygon* p = type == kravik::t::XYf ? AddArrPolygon(*o, array) : AddArrPixelPolygon(*o, array);
      if (!p) return false;
      p->closed = closed;
      NameItem(p, name);
      return true;
    }
    if (type == kravik::t::Lin2f) {
      TOverlayPolygon* p = AddArrLineMarkers(*o, array, 0, 1);
      if (!p) return false;
      NameItem(p, name);
      return true;
    }
    if (type == kravik::t::Box2i) {
      const Box2i* b = vecData<Box2i>(array);
      // Each box becomes an item of its own under the same name, so one declared item governs them
      // all. An empty array draws nothing and still counts as success.
      for (int i = 0; i < n; ++i) NameItem(o->AddPixelBox(b[i]), name);
      return true;
    }
    if (type == kravik::t::Box2f) {
      const Box2f* b = vecData<Box2f>(array);
      for (int i = 0; i < n; ++i) NameItem(o->AddBox(b[i]), name);
      return true;
    }
  } catch (const std::exception&) {
    // A throw from the overlay becomes a plain failure, so one bad array does not stop the rest.
    // Boxes added before the throw stay in the overlay.
    return false;
  }
  return false;
}

bool TVisualCheckerTool::AddArrayOverlays(const void* array, int penStyle, int penWidth,
                                          int vertexKind, int vertexSize, bool closed) {
  if (!IsArray(array) || !Overlay()) return false;
  const char* ptag = arrTag(array);
  const std::string parent = ptag ? ptag : "";
  if (ArrElemType(array) == kravik::t::arr) {
    if (!IsVectorArray(array)) return false;
    bool ok = true;
    void* const* children = vecData<void*>(array);
    for (int i = 0; i < VecLength(array); ++i) {
      void* c = children[i];
      if (!c) continue;
      const char* ctag = IsArray(c) ? arrTag(c) : nullptr;
      // A child tagged "Edge" in a parent tagged "Result" is drawn as "Result.Edge", and an
      // untagged one simply as "Result". Only one level is opened: a child that itself holds
      // arrays is of no type DrawOneArray handles and makes the result false.
      const std::string name = ctag && *ctag ? parent + "." + ctag : parent;
      SetItemStyle(name, penStyle, penWidth, vertexKind, vertexSize);
      // A failed child is noted in the result, but the remaining children are still drawn.
      if (!DrawOneArray(c, name, closed)) ok = false;
    }
    return ok;
  }
  SetItemStyle(parent, penStyle, penWidth, vertexKind, vertexSize);
  return DrawOneArray(array, parent, closed);
}

// ---- 3D scene items ----------------------------------------------------------------------

bool TVisualCheckerTool::AddSceneItemAt(int imageIndex, const void* array, int penStyle, int,
                                        int, int, bool closed) {
  TOverlay* o = Overlay();
  if (!o || !IsVectorArray(array) || ArrElemType(array) != kravik::t::XYZf) return false;
  TOverlayImage* view =
      Checker().OnGetOverlayImage ? Checker().OnGetOverlayImage(Checker(), imageIndex) : nullptr;
  IToolSceneView* scene = view && SceneViewProvider() ? SceneViewProvider()(view) : nullptr;
  if (!scene) return false;
  const char* tag = arrTag(array);
  const std::string item = tag ? tag : "";
  // The scene gets the tool's full name in front, which keeps equal tags of differently named
  // tools apart. The overlay item and the declared look use the bare tag.
  const std::string name = GetFullName() + "." + item;
  const TItemColor color = OverlayItemColor(item);
  const bool visible = OverlayItemVisible(item);
  // Pen style 5 gives separate points, for which closed has no meaning, and every other value
  // gives a polyline. Pen width and vertex style are accepted but not used in the scene.
  int handle = penStyle == 5 ? scene->AddPoints(name, array, color, visible)
                             : scene->AddPolyline(name, array, closed, color, visible);
  // The wrapper ties the scene object to the overlay: clearing the overlay destroys the wrapper,
  // which then removes the object. Without it, each run would leave its lines in the scene.
  auto wrapper = std::make_unique<TGLOverlayItem>(o, scene, handle);
  wrapper->name = item;
  wrapper->SetVisible(visible);
  o->AddItem(std::move(wrapper));
  return true;
}

bool TVisualCheckerTool::AddSceneItem(const void* array, int penStyle, int penWidth, int vertexKind,
                                      int vertexSize, bool closed) {
  return AddSceneItemAt(GetImageIndex(), array, penStyle, penWidth, vertexKind, vertexSize, closed);
}

// ---- axes --------------------------------------------------------------------------------

kravik::ArrState TVisualCheckerTool::DrawState() const {
  // The tool's own state is used when it is set, and the global one otherwise, so axes can also be
  // drawn outside a run that supplies a state.
  return ArrState ? ArrState : GlobalArrState;
}

bool TVisualCheckerTool::DrawAxesOf(const M33f& system, const std::string& name, float start,
                                    float stop) {
  TOverlay* o = Overlay();
  if (!o) return false;
  const TItemLook look(*this, name);
  o->SetPen(5, clNoColor, 1);
  o->SetVertexStyle(14, look.color, 3);
  const Lin2f axes[2] = {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}};
  Lin2f pix[2];
  LocalToPixLines(*this, DrawState(), axes, 2, system, pix);
  // After mapping, a direction's length depends on the image scale. Making it 1 turns start and
  // stop into pixels, so -7 to 70 always draws 77 pixels, beginning 7 behind the origin.
  for (Lin2f& l : pix) l = UnitDirLin2f(l);
  TOverlayPolygon* p = o->AddLineMarkers(pix, 2, start, stop);
  if (!p) return false;
  look.Name(*p, name);
  return true;
}

bool TVisualCheckerTool::DrawChildAxes() { return DrawAxesOf(ChildSystem, "ChildAxes", -7, 70); }

bool TVisualCheckerTool::DrawReferenceAxes() {
  return DrawAxesOf(GetReferenceSystem(), "ReferenceAxes", -7, 70);
}

bool TVisualCheckerTool::DrawResultAxes() {
  TOverlay* o = Overlay();
  if (!o) return false;
  const std::string name = "ResultAxes";
  const TItemLook look(*this, name);
  o->SetPen(5, clNoColor, 1);
  o->SetVertexStyle(14, look.color, 3);
  // Without a result reference these lines are drawn as they stand, with their origin at pixel (0,
  // 0) and their directions already of length 1.
  Lin2f lines[2] = {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}};
  if (TCustomCheckerTool* rr = ResultReference()) {
    const M33f sys = GetResultReferenceSystem();
    void* rrCalib = GetCalibration(*rr);
    // With the same calibration both lines are mapped in one call, in place. Otherwise the other
    // tool's calibration has to be used, because the result system belongs to that tool.
    if (rrCalib == GetCalibration(*this)) {
      LocalToPixLines(*this, DrawState(), lines, 2, sys, lines);
    } else {
      for (Lin2f& l : lines) {
        // Mapping goes into a copy, so a line whose mapping fails keeps its old value and not a
        // half-written one.
        Lin2f out = l;
        if (_objToPixLin2f(DrawState(), rrCalib, l, sys, out)) l = out;
      }
    }
    for (Lin2f& l : lines) l = UnitDirLin2f(l);
  }
  TOverlayPolygon* p = o->AddLineMarkers(lines, 2, -7, 70);
  if (!p) return false;
  look.Name(*p, name);
  return true;
}

void TVisualCheckerTool::DrawAllAxes() {
  DrawChildAxes();
  DrawReferenceAxes();
  DrawResultAxes();
}

namespace {
// The axes of Draw3DAxes placed when their items are made: the reference set's pixels as
// made, the child set through its pose and a camera system known to be regular.
struct TAxesPlacing {
  // In order the origin and the ends of X, Y and Z, all in pixels. The points below have the same
  // order but are still in the child's own coordinates.
  XYf reference[4];
  M43f pose;
  M33f camera;
  XYZf points[4];
};
void PlaceAxes(const void* input, Lin2f* lines, XYf* labelsAt, int count) {
  const TAxesPlacing& a = *static_cast<const TAxesPlacing*>(input);
  XYf pix[8];
  std::copy(a.reference, a.reference + 4, pix);
  PlainPoses3DToPixPoints(a.camera, a.pose, 4, a.pose, a.points, 4, pix + 4);
  for (int n = 0; n < count && n < 6; ++n) {
    // Entries 0 to 3 of pix are the reference set and 4 to 7 the child set, each with its origin
    // first. For n = 4 the line runs from pix[4] to pix[6], the end of the child's Y axis.
    const XYf e = pix[4 * (n / 3) + n % 3 + 1];
    lines[n] = Lin2fFromPoints(pix[4 * (n / 3)], e);
    labelsAt[n] = e;
  }
}
}  // namespace

void TVisualCheckerTool::Draw3DAxes(XYZf lengths, bool withReference) {
  const XYZf ends[3] = {{lengths.x, 0, 0}, {0, lengths.y, 0}, {0, 0, lengths.z}};
  const char* const suffix[3] = {".X", ".Y", ".Z"};
  kravik::ArrState st = DrawState();
  if (!ArrayImage) {
    static const std::string names[2][3] = {{"ReferenceAxis3D.X", "ReferenceAxis3D.Y", "ReferenceAxis3D.Z"},
                                            {"ChildAxis3D.X", "ChildAxis3D.Y", "ChildAxis3D.Z"}};
    static const std::string label[3] = {"X", "Y", "Z"};
    static const std::string arial = "Arial";
    // What AddOverlayLines and AddOverlayText draw; both sets projected in one pass and the
    // items' colours and visibility looked up together.
    const XYZf points[8] = {{0, 0, 0}, ends[0], ends[1], ends[2], {0, 0, 0}, ends[0], ends[1], ends[2]};
    // Index of the first point set to draw: 0 for both sets, 4 for the child set alone. The
    // reference half of pix stays unset in the second case and is not read.
    const int first = withReference ? 0 : 4;
    XYf pix[8];
    // Where the reference set is the one made before, the child set is placed when the items
    // are made: its camera system mapped the reference set without an error, so nothing can
    // fail then.
    TAxesPlacing* placing = nullptr;
    TAxesPlacing placed;
    if (!withReference) {
      Pose3DToPixPoints(*this, st, ChildReference3D, points + 4, 4, pix + 4);
    } else {
      // Each point lands where it would alone: the reference set as made from the same pose,
      // lengths and camera system before, when nothing else took part.
      TAxesPixels& memo = referenceAxes_;
      const M43f pose = GetReference3D();
      const M33f camera = GetCameraReferenceSystem();
      // The kept pixels are matched by pose, camera system and lengths only. A calibration would
      // be a further input that the match cannot see, and a state already in error could spoil the
      // result, so both rule out reuse.
      const bool plain = st && !kravik::_errStr(st) && !GetCalibration(*this);
      // Compares the bytes and not the values. Zero and minus zero therefore count as different,
      // which costs only a new projection.
      const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
      if (plain && memo.valid && same(memo.pose, pose) && same(memo.camera, camera) && same(memo.lengths, lengths)) [[likely]] {
        placing = &placed;
        std::copy(memo.pix, memo.pix + 4, placed.reference);
        placed.pose = ChildReference3D;
        placed.camera = camera;
        std::copy(points + 4, points + 8, placed.points);
      } else {
        // The first 4 of the 8 points go through the reference pose and the rest through the child
        // pose.
        Poses3DToPixPoints(*this, st, pose, 4, ChildReference3D, points, 8, pix);
        // The pixels are kept only if the projection left no error on the state, since later calls
        // reuse them without projecting again.
        memo.valid = plain && !kravik::_errStr(st);
        if (memo.valid) memo.pose = pose, memo.camera = camera, memo.lengths = lengths, std::copy(pix, pix + 4, memo.pix);
      }
    }
    // Tested only here, so a projection made above takes place, and is kept for the next call,
    // even when there is no overlay to draw on.
    TOverlay* ov = Overlay();
    if (!ov) return;
    TItemColor colors[6];
    bool shown[6];
    // Turns the point index into an item index: 0 stays 0, and 4 becomes 3, the first child axis.
    AxisLooks(names[0], first / 4 * 3, colors, shown);
    TOverlay::TLabelledLine axes[6];
    int n = 0;
    for (int set = first / 4; set < 2; ++set)
      for (int i = 0; i < 3; ++i, ++n) {
        axes[n] = {{}, {}, &label[i], &names[set][i], colors[3 * set + i], shown[3 * set + i]};
        // Line and label position stay empty here, and PlaceAxes fills them in by the same index.
        // That works because placing occurs only with the reference set, so n runs from 0 to 5
        // just as it counts there.
        if (placing) continue;
        const XYf e = pix[4 * set + i + 1];
        axes[n].line = Lin2fFromPoints(pix[4 * set], e);
        axes[n].labelAt = e;
      }
    if (placing)
      ov->AddPlacedLabelledLines(axes, n, PlaceAxes, *placing, 5, 1, 14, 3, arial, 12, fsBold);
    else
      ov->AddLabelledLines(axes, n, 5, 1, 14, 3, arial, 12, fsBold);
    return;
  }
  ArrScope scope(st);
  auto sceneSet = [&](const std::string& base, const M43f& pose) {
    for (int i = 0; i < 3; ++i) {
      // Base and suffix form the declared names, such as "ChildAxis3D.X", so the scene axes take
      // the same colours and visibility as the projected ones.
      void* a = NewPolyline(st, {XYZf{0, 0, 0}, ends[i]}, pose, base + suffix[i]);
      if (a) AddSceneItemAt(GetImageIndex(), a, 0, 1, 0, 0, false);
    }
  };
  // In the scene the incoming axes are always drawn, with or without the flag.
  sceneSet("ReferenceAxis3D", GetReference3D());
  sceneSet("ChildAxis3D", ChildReference3D);
}

void TVisualCheckerTool::DrawBox3D(const std::string& name, const M43f& pose, XYZf center,
                                   XYZf halfSize) {
  const XYZf lo{center.x - halfSize.x, center.y - halfSize.y, center.z - halfSize.z};
  const XYZf hi{center.x + halfSize.x, center.y + halfSize.y, center.z + halfSize.z};
  auto corner = [&](int i) {
    // Each bit of the number picks the high side on one axis: corner 5 has bits 1 and 4 set and
    // lies at high x, low y and high z.
    return XYZf{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  };
  kravik::ArrState st = DrawState();
  ArrScope scope(st);
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit <= 4; bit <<= 1)
      if (!(i & bit)) {
        void* a = NewPolyline(st, {corner(i), corner(i | bit)}, pose, name);
        if (a) AddSceneItemAt(GetImageIndex(), a, 2, 1, 0, 0, true);
      }
}

void TVisualCheckerTool::DrawCylinderSector3D(const std::string& name, const M43f& pose,
                                              XYZf origin, XYZf axis, XYf axialRange, XYf radii,
                                              XYf angleRange) {
  const double len = Norm3(axis);
  // An axis of zero length has no direction, and it would be divided by below, so nothing is
  // drawn.
  if (len <= 0) return;
  // The axial range is given in multiples of the axis vector. For an axis of length 10 and a range
  // of 0.2 to 0.8, the base lies 2 along the axis and the height is 6.
  const double h = len * (axialRange.y - axialRange.x);
  const XYZf base = Add3(origin, Scale3(axis, axialRange.x));
  const XYZf a = Scale3(axis, 1.0 / len);
  // Together u, v and the unit axis form a right-handed frame. For an axis not along Z, u is taken
  // horizontal and at right angles to it. Along Z that formula would divide by zero, so X is used:
  // with the axis upwards, angle 0 then points along X and 90 along Y.
  XYZf u{1, 0, 0};
  if (a.x != 0 || a.y != 0) {
    const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
    u = XYZf{float(-a.y / n), float(a.x / n), 0};
  }
  const XYZf v = Cross3(a, u);
  auto local = [&](double r, double deg, double z) {
    const double t = deg * kPi / 180.0;
    XYZf p = Add3(base, Add3(Scale3(u, r * std::cos(t)), Add3(Scale3(v, r * std::sin(t)), Scale3(a, z))));
    return p;
  };
  const double start = angleRange.x;
  const double delta = angleRange.y - angleRange.x;
  const bool full = delta >= 360;
  // Partial arcs get one segment for about every 5 degrees: 90 degrees give 18 segments and so 19
  // points. The minimum of 1 keeps a very narrow sector from dividing by zero below.
  int n = RoundEven(delta * 72 / 360);
  if (full) --n;
  if (n < 1) n = 1;
  // Lines along the axis are about 22.5 degrees apart: 90 degrees give m = 4 and so five lines,
  // counting both ends.
  int m = RoundEven(delta * 16 / 360);
  if (m < 1) m = 1;
  const float inner = radii.x, outer = radii.y;
  // An inner radius of 0 means a solid body, and one equal to the outer radius would only draw the
  // same surface twice. Neither gets inner rings.
  const bool withInner = inner != 0 && inner != outer;
  const double heights[3] = {0, h / 2, h};

  kravik::ArrState st = DrawState();
  ArrScope scope(st);
  auto add = [&](const std::vector<XYZf>& pts, bool closed) {
    void* arr = NewPolyline(st, pts, pose, name);
    if (arr) AddSceneItemAt(GetImageIndex(), arr, 0, 1, 0, 0, closed);
  };
  // A partial sector without an inner surface has its cut faces meeting at the axis, so the axis
  // itself is drawn as an edge.
  if (!full && !withInner) add({local(0, 0, 0), local(0, 0, h)}, false);
  for (int ring = 0; ring < (withInner ? 2 : 1); ++ring) {
    const double r = ring == 0 ? outer : inner;
    for (double z : heights) {
      std::vector<XYZf> arc;
      for (int i = 0; i <= n; ++i) arc.push_back(local(r, start + delta * i / n, z));
      add(arc, full);
    }
  }
  for (int j = 0; j <= m; ++j) {
    const double ang = start + delta * j / m;
    add({local(outer, ang, 0), local(outer, ang, h)}, false);
    if (withInner) add({local(inner, ang, 0), local(inner, ang, h)}, false);
    // Only a partial sector has cut faces. They lie at the first and last angle, and get radial
    // lines at the bottom, middle and top. As m is at least 1, the two are separate steps.
    if (!full && (j == 0 || j == m))
      for (double z : heights) add({local(inner, ang, z), local(outer, ang, z)}, false);
  }
}

void TVisualCheckerTool::DrawSphere3D(const std::string& name, const M43f& pose, XYZf center,
                                      float radius) {
  kravik::ArrState st = DrawState();
  ArrScope scope(st);
  auto add = [&](const std::vector<XYZf>& pts) {
    void* arr = NewPolyline(st, pts, pose, name);
    if (arr) AddSceneItemAt(GetImageIndex(), arr, 0, 1, 0, 0, true);
  };
  // Latitudes in degrees. At 45 a sphere of radius 10 gets a circle of radius 7.07, 7.07 above the
  // centre. The poles are left out, as a circle there would shrink to a point.
  const double lats[7] = {0, 22.5, -22.5, 45, -45, 67.5, -67.5};
  for (double lat : lats) {
    const double lr = lat * kPi / 180, rr = radius * std::cos(lr), z = radius * std::sin(lr);
    std::vector<XYZf> c;
    // The 72 points are 5 degrees apart and end at 355, and the closed flag joins the last to the
    // first.
    for (int i = 0; i < 72; ++i) {
      const double t = i * 5 * kPi / 180;
      c.push_back({float(center.x + rr * std::cos(t)), float(center.y + rr * std::sin(t)), float(center.z + z)});
    }
    add(c);
  }
  // Each of these is a whole circle through both poles, so six of them, at 0 to 150 degrees,
  // already cover all twelve half circles.
  for (int k = 0; k < 6; ++k) {
    const double phi = k * 30 * kPi / 180;
    std::vector<XYZf> c;
    for (int i = 0; i < 72; ++i) {
      const double t = i * 5 * kPi / 180;
      const double horiz = radius * std::cos(t);
      c.push_back({float(center.x + horiz * std::cos(phi)), float(center.y + horiz * std::sin(phi)),
                   float(center.z + radius * std::sin(t))});
    }
    add(c);
  }
}

// ---- rectangles --------------------------------------------------------------------------

namespace {

std::vector<XYf> RectCorners(XYf center, XYf size, float angle) {
  // The unit square is centred on zero, so scaling and turning leave the centre in place and the
  // shift comes last. A size of 4 by 2 at angle 0 around (10, 10) gives corners (8, 9), (12, 9),
  // (12, 11) and (8, 11). The angle is in degrees.
  const M33f M = MulM33f3(ScalingM33f(size.x, size.y), RotationM33f(angle * kPi / 180.0),
                          TranslationM33f(center.x, center.y));
  const XYf unit[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  std::vector<XYf> out;
  for (XYf p : unit) out.push_back(TransformXYf(p, M));
  return out;
}

void* PointsToPix(TCustomCheckerTool& tool, kravik::ArrState st, const std::vector<XYf>& pts,
                  const std::string& name) {
  ArrScope scope(st);
  void* local = NewVecAlign(st, kravik::t::XYf, static_cast<int>(pts.size()));
  if (!local) return nullptr;
  for (size_t i = 0; i < pts.size(); ++i) vecData<XYf>(local)[i] = pts[i];
  void* pix = LocalToPixArr(tool, st, local);
  if (!pix) return nullptr;
  OwnTagArr(st, pix, name);
  // The arrays made here belong to the local scope, so the result has to be kept explicitly to
  // outlast it. The local points are left to the scope.
  return _keepArr(st, pix);
}

}  // namespace

void TVisualCheckerTool::AppendEdge(kravik::ArrState state, XYf a, XYf b, std::vector<XYf>& out) {
  const Lin2f edge = Lin2fFromPoints(a, b);
  const Lin2f pix = LocalToPixLine(*this, state, edge);
  const double L = std::sqrt(double(pix.d.x) * pix.d.x + double(pix.d.y) * pix.d.y);
  // One point is added for each full 100 pixels of the mapped edge: 250 pixels give k = 2 and
  // points at 0, 1/3 and 2/3 of the way. Length is measured in pixels, but the points are laid out
  // in local units and mapped one by one later.
  double q = L / 100;
  // At most 32 points are added, also when the mapped length is infinite or not a number, which
  // must not reach the conversion to int.
  int k = std::isfinite(q) && q <= 32 ? static_cast<int>(std::trunc(q)) : 32;
  if (k < 0) k = 32;
  // The end point b is left out because the next edge starts with it. A caller that does not go
  // all the way round loses its last corner.
  for (int j = 0; j <= k; ++j) {
    const double t = double(j) / (k + 1);
    out.push_back(XYf{float(a.x + edge.d.x * t), float(a.y + edge.d.y * t)});
  }
}

void* TVisualCheckerTool::NewRotatedRectArray(XYf center, XYf size, float angle,
                                              const std::string& name) {
  return PointsToPix(*this, DrawState(), RectCorners(center, size, angle), name);
}

void* TVisualCheckerTool::NewRotatedRectOutline(kravik::ArrState state, XYf center, XYf size,
                                                float angle, const std::string& name) {
  const std::vector<XYf> c = RectCorners(center, size, angle);
  std::vector<XYf> pts;
  // Starts with the closing edge, so the outline begins at the last corner. Since an edge adds its
  // start and not its end, no corner appears twice: four edges under 100 pixels give just the four
  // corners.
  AppendEdge(state, c[3], c[0], pts);
  for (int i = 0; i < 3; ++i) AppendEdge(state, c[size_t(i)], c[size_t(i) + 1], pts);
  return PointsToPix(*this, state, pts, name);
}

std::vector<XYf> TVisualCheckerTool::DensifyPolygon(kravik::ArrState state,
                                                    const std::vector<XYf>& polygon) {
  std::vector<XYf> out;
  const size_t n = polygon.size();
  // An empty polygon has to leave here, as n - 1 would wrap round to a huge index in the next
  // line.
  if (n == 0) return out;
  AppendEdge(state, polygon[n - 1], polygon[0], out);
  for (size_t i = 0; i + 1 < n; ++i) AppendEdge(state, polygon[i], polygon[i + 1], out);
  return out;
}

}  // namespace zyl
