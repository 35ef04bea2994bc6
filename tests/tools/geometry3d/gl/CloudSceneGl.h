// A fixture for 3D tools drawing into a shown point-cloud image's scene view: the list's
// image 0 is the cloud the test makes, shown in a view in 3D mode.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "toolui/ToolSceneView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {

class TCloudSceneGl : public ::testing::Test {
 protected:
  // The tool families the test uses, registered before the view is made.
  virtual bool RegisterTools() = 0;
  virtual float PointSize() const = 0;
  // The cloud (an array of the global state) that becomes image 0.
  virtual void* MakeCloud() = 0;

  void SetUp() override {
    ASSERT_TRUE(RegisterTools());
    InstallToolSceneViewProvider();  // as the control does when it starts
    frame = std::make_unique<TOverlayImageView>();
    frame->resize(420, 340);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    UseSceneViewFor3D(*frame->OverlayImage());
    frame->OverlayImage()->Set3DMode(true);
    scene = SceneViewOf(*frame->OverlayImage());
    ASSERT_NE(scene, nullptr);
    scene->Setups().Get(0)->PointSize = PointSize();
    QApplication::processEvents();
    cloud = MakeCloud();
    kravik::_unchainArr(GlobalArrState, cloud);
    images.Add(CreateArrBitmap("cloud", cloud));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
    list.OnGetOverlayImage = [this](TChecker&, int i) -> TOverlayImage* {
      return i == 0 ? frame->OverlayImage() : nullptr;
    };
  }
  void TearDown() override {
    list.Clear();
    list.SetImageCache(nullptr);
    list.OnGetOverlayImage = nullptr;
  }
  QImage Frame() {
    scene->RenderNow();
    return scene->Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  }
  // The view's pixel at a world point (invalid when off the view).
  QColor At(const QImage& img, XYZf p) {
    auto q = scene->Project(p.x, p.y, p.z);
    if (!q) return QColor();
    const int X = static_cast<int>(std::floor((*q)[0]));
    const int Y = img.height() - 1 - static_cast<int>(std::floor((*q)[1]));
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height()) return QColor();
    return img.pixelColor(X, Y);
  }
  template <class T>
  T* Add(const std::string& name) {
    return dynamic_cast<T*>(list.AddTool(list.Count(), T::ToolClassName, name));
  }

  TChecker list;
  TBitmapList images;
  TImageCache cache{&images};
  void* cloud = nullptr;
  std::unique_ptr<TOverlayImageView> frame;
  TSceneView* scene = nullptr;
};

}  // namespace zyl
