// The 3D scene of an overlay image view as tools draw into it: the point sets and polylines
// of the image's scene view, reached by handle.
#pragma once

#include <QObject>

#include <memory>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TOverlayImage;
class TSceneView;
class TSVObject;

// Lives as a child of its scene view; handles are the scene objects' ids, so an object that
// the view freed itself (a new bitmap, Clear, DeleteObject) is simply not found any more.
class TToolSceneView : public QObject, public IToolSceneView {
  Q_OBJECT
 public:
  explicit TToolSceneView(TSceneView& view);
  ~TToolSceneView() override;

  // -1 when the view refuses the array.
  int AddPoints(const std::string& name, const void* xyzf, TItemColor color, bool visible) override;
  int AddPolyline(const std::string& name, const void* xyzf, bool closed, TItemColor color,
                  bool visible) override;
  void RemoveObject(int handle) override;
  bool GetObjectVisible(int handle) const override;
  void SetObjectVisible(int handle, bool visible) override;
  std::weak_ptr<const void> LifeToken() const override { return life_; }

  TSVObject* Object(int handle) const;
  TSceneView& View() const { return view_; }
  // The adapter of the scene view, made on first use.
  static TToolSceneView& Of(TSceneView& view);

 private:
  TSceneView& view_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// The adapter of the scene view that an overlay image widget shows in 3D mode; none for a
// core that is not a widget or a widget without a scene view.
IToolSceneView* ToolSceneViewOfImage(TOverlayImage* image);
// Makes visual tools draw their 3D results into the scene views of their images (done at the
// application's start wherever this library is linked).
void InstallToolSceneViewProvider();

}  // namespace zyl
