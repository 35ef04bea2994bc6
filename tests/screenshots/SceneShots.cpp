// The image layout frame with an overview of three images, and the scene view with a point
// cloud and polylines.
#include "Screenshots.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/XBitmap.h"
#include "views/ui/ImageView.h"
#include "views/ui/SceneSetupFrames.h"
#include "views/ui/SceneView.h"

namespace {

using namespace zyl;

// A grey picture with one bright disc whose place depends on k.
TXBitmap* CameraBitmap(int k) {
  // The vector owns the bitmaps for the life of the program, so the raw pointer handed out stays
  // valid after the return. Callers must not delete it. Growth of the vector moves only the
  // owners, not the bitmaps.
  static std::vector<std::unique_ptr<TXBitmap>> kept;
  auto b = std::make_unique<TXBitmap>("cam" + std::to_string(k + 1) + ".bmp");
  b->SetPixelFormat(pf8bit);
  b->SetSize(320, 240);
  b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < 240; ++r)
    for (int c = 0; c < 320; ++c) {
      // The ground rises from 50 at the top left to just under 160 at the bottom right, so the
      // disc at 220 stands out everywhere.
      double v = 50 + 90.0 * c / 320 + 20.0 * r / 240;
      // The centre column is 80, 150 and 220 for k = 0, 1 and 2; with radius 40 the disc stays
      // inside the 320 columns.
      if (std::hypot(r - 120.0, c - (80.0 + 70 * k)) < 40) v = 220;
      b->ScanLine(r)[c] = static_cast<uint8_t>(v);
    }
  kept.push_back(std::move(b));
  return kept.back().get();
}

ZYL_SCREENSHOT("TImageView", [] {
  auto* f = new TImageView;
  f->resize(900, 560);
  f->SetViewCount(3);
  f->SetToolboxCaption(true);
  for (int i = 0; i < 3; ++i) {
    f->SetViewCaption(i, "Camera " + std::to_string(i + 1));
    f->GetView(i)->SetBitmap(CameraBitmap(i));
  }
  // The overview is filled from views that exist already, so SetViewCount has to come before this.
  TOverview* all = f->AddOverview("All");
  for (int i = 0; i < 3; ++i) all->Views.Add(f->GetView(i));
  f->SelectOverview(all);
  return f;
});

ZYL_SCREENSHOT("TSceneView", [] {
  auto* s = new TSceneView;
  s->resize(640, 480);
  std::vector<float> surface;
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) {
      // Both run from -15 to 14.9 in steps of 0.1, giving 90000 points. The height is written as
      // the middle value of each triple, so y goes third.
      const float x = -15 + i * 0.1f, y = -15 + j * 0.1f;
      surface.insert(surface.end(), {x, 2.0f * std::sin(x * 0.4f) * std::cos(y * 0.3f), y});
    }
  s->AddPointsXYZ(surface, "Cloud", true, QColor(192, 192, 192));
  s->AddPolylines("[(-8;3;-8)(8;3;-8)(8;3;8)(-8;3;8)]", "Tool.Box", true, QColor(255, 255, 0));
  s->AddPolylines("((0;0;0)(0;8;0))", "Tool.Axis", true, QColor(255, 0, 0));
  s->SetAlpha(25);
  s->SetBeta(-35);
  s->SetRadius(85);
  return s;
});

ZYL_SCREENSHOT("TSceneViewPropertyDialog", [] {
  // The dialog is built on a reference to this scene, and the program deletes only the widget it
  // gets back. A local scene would be gone before the dialog is shown.
  static std::unique_ptr<TSceneView> scene;
  scene = std::make_unique<TSceneView>();
  scene->Filters().Add("Near")->Z.UseMax = true;
  scene->Filters().Add("Band");
  TSceneSetup* top = scene->Setups().Add("Top");
  top->Alpha = 90;
  top->Filter = scene->Filters().Get(0);
  scene->SelectView(1);
  auto* d = new TSceneViewPropertyDialog(*scene);
  d->setParent(nullptr, Qt::Dialog);
  return d;
});

}  // namespace
