// deps: zyl_views_ui zyl_views zyl_foundation
// One frame of the scene view (clear, camera, every shown point set) with a point cloud of
// 1 M and of 10 M points, against a bare glClear + glDrawArrays of the same buffer with the
// same matrices in the same context.  Needs an X server with OpenGL (xvfb-run -a); Mesa's
// software renderer is fine.
#include "BenchPairs.h"

#include <QApplication>
#include <QImage>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "views/ui/SceneView.h"

namespace {

using namespace zyl;

struct Scene {
  std::unique_ptr<TSceneView> view = std::make_unique<TSceneView>();
  std::vector<float> xyz;
  TSVObject* points = nullptr;

  explicit Scene(int n) {
    view->resize(640, 480);
    view->show();
    QApplication::processEvents();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-10, 10);
    xyz.reserve(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      const float x = d(rng), z = d(rng);
      xyz.insert(xyz.end(), {x, std::sin(x) * std::cos(z), z});
    }
    points = view->AddPointsXYZ(xyz, "Cloud", true, QColor(192, 192, 192));
    view->SetAlpha(25);
    view->SetBeta(-30);
  }
  void Ours() { view->RenderNow(); }
  void Bare() {
    TSceneViewer* w = view->Viewer();
    w->makeCurrent();
    std::array<float, 16> p, v;
    view->Matrices(w->width(), w->height(), p, v);
    glViewport(0, 0, w->width(), w->height());
    const QColor bg = view->BackgroundColor();
    glClearColor(bg.redF(), bg.greenF(), bg.blueF(), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(v.data());
    glColor3ub(192, 192, 192);
    glPointSize(1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points->Positions.data());
    glDrawArrays(GL_POINTS, 0, points->PointCount());
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
    w->doneCurrent();
  }
  QImage Grab(bool ours) {
    ours ? Ours() : Bare();
    TSceneViewer* w = view->Viewer();
    w->makeCurrent();
    QImage img(w->width(), w->height(), QImage::Format_RGBA8888);
    glReadPixels(0, 0, w->width(), w->height(), GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
    w->doneCurrent();
    return img;
  }
};

// The scenes go before the application does.
std::vector<std::unique_ptr<Scene>>& Scenes() {
  static std::vector<std::unique_ptr<Scene>> s;
  return s;
}

void Add(const char* topic, int n) {
  Scene* scene = Scenes().emplace_back(std::make_unique<Scene>(n)).get();
  zylbench::Pair(
      topic,
      [scene](benchmark::State& st) {
        for (auto _ : st) scene->Ours();
      },
      [scene](benchmark::State& st) {
        for (auto _ : st) scene->Bare();
      },
      [scene]() -> zylbench::Verdict {
        const QImage a = scene->Grab(true), b = scene->Grab(false);
        const bool same = a == b;
        return {same, same ? "frames identical" : "frames differ"};
      },
      false, "bare glDrawArrays");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Add("scene frame 1M points", 1'000'000);
  Add("scene frame 10M points", 10'000'000);
  const int rc = zylbench::Main(argc, argv, "Scene view frame");
  Scenes().clear();
  return rc;
}
