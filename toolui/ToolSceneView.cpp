/*
 * Lets tools draw points and polylines into the scene view of an overlay image. A provider
 * installed at application start leads from the image to its widget, then to the scene view and
 * its single adapter. Handles are looked up in the view at each use, and no object pointers are
 * kept.
 */
#include "toolui/ToolSceneView.h"

#include <QColor>
#include <QCoreApplication>

#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {

namespace {
// Item colours are 0x00BBGGRR.
QColor ToQColor(TItemColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

TToolSceneView::TToolSceneView(TSceneView& view) : QObject(&view), view_(view) {
  setObjectName("ToolSceneView");
}

TToolSceneView::~TToolSceneView() = default;

// Finds the adapter by the object name set in the constructor; a new one becomes a child of the
// view, which deletes it.
TToolSceneView& TToolSceneView::Of(TSceneView& view) {
  auto* a = view.findChild<TToolSceneView*>("ToolSceneView", Qt::FindDirectChildrenOnly);
  return a ? *a : *new TToolSceneView(view);
}

int TToolSceneView::AddPoints(const std::string& name, const void* xyzf, TItemColor color,
                              bool visible) {
  // The colour is converted on the way: 0x000000FF becomes pure red.
  TSVObject* o = view_.AddPoints(xyzf, name, visible, ToQColor(color));
  return o ? o->Id : -1;
}

int TToolSceneView::AddPolyline(const std::string& name, const void* xyzf, bool closed,
                                TItemColor color, bool visible) {
  TSVObject* o = view_.AddPolyline(xyzf, closed, visible, ToQColor(color), name);
  return o ? o->Id : -1;
}

TSVObject* TToolSceneView::Object(int handle) const { return view_.ObjectById(handle); }

void TToolSceneView::RemoveObject(int handle) { view_.DeleteSceneObject(Object(handle)); }

// A handle whose object is gone counts as not visible.
bool TToolSceneView::GetObjectVisible(int handle) const {
  TSVObject* o = Object(handle);
  return o && o->Visible;
}

void TToolSceneView::SetObjectVisible(int handle, bool visible) {
  if (TSVObject* o = Object(handle)) view_.SetObjectVisible(*o, visible);
}

IToolSceneView* ToolSceneViewOfImage(TOverlayImage* image) {
  TOverlayImageWidget* widget = OverlayImageWidgetOf(image);
  TSceneView* scene = widget ? SceneViewOf(*widget) : nullptr;
  return scene ? &TToolSceneView::Of(*scene) : nullptr;
}

void InstallToolSceneViewProvider() { SetToolSceneViewProvider(&ToolSceneViewOfImage); }

}  // namespace zyl

// Wherever this library is linked, visual tools reach the scene views of their images.
static void ZylInstallToolSceneViewProvider() { zyl::InstallToolSceneViewProvider(); }
// Runs when the QCoreApplication object is created, so no explicit call is needed.
Q_COREAPP_STARTUP_FUNCTION(ZylInstallToolSceneViewProvider)
