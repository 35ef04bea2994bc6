// The scene view under a real OpenGL context: what is drawn lands where its projection says,
// filters and visibility hide what they name, saved views restore the camera, the mouse
// navigates and picks.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"
#include "platform/kravik/KravikTypes.h"
#include "foundation/VrkXInifile.h"
#include "foundation/XBitmap.h"
#include "platform/vrk/Vrk2.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneSetupFrames.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

using namespace kravik;

class SceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = newArrState(0, 0, 0);
    view_ = std::make_unique<TSceneView>();
    view_->resize(420, 340);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    view_.reset();
    delArrState(state_, nullptr);
  }
  void* XYZfVec(const std::vector<XYZf>& pts) {
    void* v = _newVecAlign(state_, t::XYZf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
    for (size_t i = 0; i < pts.size(); ++i) vecData<XYZf>(v)[i] = pts[i];
    return v;
  }
  QImage Frame() { return view_->Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
  // The colour drawn at the projection of a world point.
  QColor At(const QImage& img, double x, double y, double z) {
    auto p = view_->Project(x, y, z);
    if (!p) return QColor();
    const int X = static_cast<int>(std::floor((*p)[0])), Y = img.height() - 1 - static_cast<int>(std::floor((*p)[1]));
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height()) return QColor();
    return img.pixelColor(X, Y);
  }
  void MoveWith(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos) {
    QWidget* w = view_->Viewer();
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(w, &e);
  }
  ArrState state_ = nullptr;
  std::unique_ptr<TSceneView> view_;
};

TEST_F(SceneGl, MillionPointsAndItemsLandOnTheirProjection) {
  // A million grey points on a plane behind the target.
  std::vector<float> cloud;
  cloud.reserve(3'000'000);
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j) cloud.insert(cloud.end(), {-5 + i * 0.01f, -5 + j * 0.01f, -30.0f});
  TSVObject* bg = view_->AddPointsXYZ(cloud, "Cloud", true, QColor(200, 200, 200));
  ASSERT_EQ(bg->PointCount(), 1'000'000);
  // Three marker points in front and a polyline.
  view_->Setups().Get(0)->PointSize = 5;
  view_->AddPoints(XYZfVec({{-6, 4, 0}}), "Tool.A", true, QColor(255, 0, 0));
  view_->AddPoints(XYZfVec({{5, -3, 2}}), "Tool.B", true, QColor(0, 255, 0));
  view_->AddPoints(XYZfVec({{0, 0, 10}}), "Tool.C", true, QColor(0, 0, 255));
  view_->AddPolyline(XYZfVec({{-4, -3, 5}, {4, -3, 5}}), false, true, QColor(255, 255, 0), "Lines");
  const QImage img = Frame();
  EXPECT_EQ(At(img, -6, 4, 0), QColor(255, 0, 0));
  EXPECT_EQ(At(img, 5, -3, 2), QColor(0, 255, 0));
  EXPECT_EQ(At(img, 0, 0, 10), QColor(0, 0, 255));
  EXPECT_EQ(At(img, 0, -3, 5), QColor(255, 255, 0));
  EXPECT_EQ(At(img, 3.005, 2.005, -30), QColor(200, 200, 200));
  // Outside the cloud: background grey.
  EXPECT_EQ(img.pixelColor(2, 2), QColor(128, 128, 128));

  // Turned and moved, the projection still says where things land.
  view_->SetAlpha(30);
  view_->SetBeta(-50);
  view_->SetCenterX(1);
  view_->SetRadius(70);
  const QImage turned = Frame();
  EXPECT_EQ(At(turned, -6, 4, 0), QColor(255, 0, 0));
  EXPECT_EQ(At(turned, 0, 0, 10), QColor(0, 0, 255));
}

TEST_F(SceneGl, FiltersAndVisibilityHideWhatTheyName) {
  TViewFilter* f = view_->Filters().Add("Right");
  f->X.UseMin = true;
  f->X.Min = 0;
  view_->Setups().Get(0)->Filter = f;
  view_->Setups().Get(0)->PointSize = 5;
  TSVObject* o = view_->AddPoints(XYZfVec({{-5, 0, 0}, {5, 0, 0}, {0, 3, 0}}), "Pts", true, QColor(255, 0, 0));
  EXPECT_EQ(o->PointCount(), 2);  // x = 0 passes
  QImage img = Frame();
  EXPECT_EQ(At(img, -5, 0, 0), QColor(128, 128, 128));
  EXPECT_EQ(At(img, 5, 0, 0), QColor(255, 0, 0));
  // A later filter change does not touch points already shown.
  f->X.Min = 10;
  EXPECT_EQ(At(Frame(), 5, 0, 0), QColor(255, 0, 0));
  // Hidden by name, then back to its initial visibility.
  EXPECT_TRUE(view_->SetVisibleByHint("Pts", 1));
  EXPECT_EQ(At(Frame(), 5, 0, 0), QColor(128, 128, 128));
  EXPECT_TRUE(view_->SetVisibleByHint("Pts", 2));
  EXPECT_EQ(At(Frame(), 5, 0, 0), QColor(255, 0, 0));
  EXPECT_FALSE(view_->SetVisibleByHint("Nothing", 0));
  // Hiding the group hides what lies in it.
  view_->AddPoints(XYZfVec({{-5, 0, 0}}), "Tool.Item", true, QColor(0, 255, 0));
  view_->FindSceneObject("Tool")->Visible = false;
  EXPECT_EQ(At(Frame(), 5, 0, 0), QColor(255, 0, 0));
}

TEST_F(SceneGl, SavedViewsRestoreTheCameraExactly) {
  view_->Setups().Get(0)->PointSize = 3;
  view_->AddPoints(XYZfVec({{1, 2, 3}, {-4, 0, 1}}), "P", true, QColor(0, 255, 0));
  view_->SetCenterX(1.5);
  view_->SetCenterY(-2.25);
  view_->SetCenterZ(0.5);
  view_->SetRadius(64);
  view_->SetFocalLength(150);
  view_->SetAlpha(20);
  view_->SetBeta(35);
  TSceneSetup* s = view_->Setups().Add("Side");
  view_->CaptureSetup(*s);
  const QImage side = Frame();
  const auto pos = view_->CameraPosition();
  const std::string cfg = view_->GetConfig();

  view_->ResetCamera();
  EXPECT_NE(Frame(), side);
  view_->SelectView(1);
  EXPECT_EQ(view_->CameraPosition(), pos);
  EXPECT_EQ(Frame(), side);

  // Through the stored text, in a new view.
  TSceneView again;
  again.resize(420, 340);
  again.show();
  again.SetConfig(cfg);
  EXPECT_EQ(again.CurrentView(), 0);
  again.SelectView(1);
  EXPECT_EQ(again.Setups().Get(1)->Name, "Side");
  EXPECT_EQ(again.GetRadius(), 64);
  EXPECT_EQ(again.GetFocalLength(), 150);
  EXPECT_EQ(again.GetCenterY(), -2.25);
  EXPECT_DOUBLE_EQ(again.GetAlpha(), view_->GetAlpha());
  EXPECT_EQ(again.CameraPosition(), pos);
}

TEST_F(SceneGl, MouseNavigatesAndResets) {
  QWidget* w = view_->Viewer();
  // Left drag turns through the scroll bars.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  MoveWith(Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
  EXPECT_EQ(view_->sbHoriz->value(), 30);
  EXPECT_EQ(view_->sbVert->value(), -10);
  EXPECT_DOUBLE_EQ(view_->BetaRad(), -30 * M_PI / 181);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
  // Shift and left change the distance.
  QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  MoveWith(Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 60));
  EXPECT_DOUBLE_EQ(view_->GetRadius(), 50 + 50 * 40 / 2000.0);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 60));
  // Middle changes the focal length, keeping radius / focal length.
  const double q = view_->GetRadius() / view_->GetFocalLength();
  QTest::mousePress(w, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
  MoveWith(Qt::MiddleButton, Qt::NoModifier, QPoint(100, 140));
  EXPECT_DOUBLE_EQ(view_->GetFocalLength(), 184 + 2);
  EXPECT_DOUBLE_EQ(view_->GetRadius(), 186 * q);
  QTest::mouseRelease(w, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 140));
  // The wheel works only while the mouse is inside.
  view_->ResetCamera();
  view_->SetMouseInside(true);
  QWheelEvent wheel(QPointF(50, 50), QPointF(w->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
  EXPECT_DOUBLE_EQ(view_->GetRadius(), 51.5);
  // Ctrl-click brings the clicked place to the middle.
  view_->ResetCamera();
  view_->Setups().Get(0)->PointSize = 5;
  view_->AddPoints(XYZfVec({{4, 3, 0}}), "P", true, QColor(255, 0, 0));
  auto p = view_->Project(4, 3, 0);
  ASSERT_TRUE(p);
  const QPoint click(static_cast<int>((*p)[0]), w->height() - static_cast<int>((*p)[1]));
  QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier, click);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::ControlModifier, click);
  auto centred = view_->Project(4, 3, 0);
  EXPECT_NEAR((*centred)[0], w->width() / 2.0, 1.0);
  EXPECT_NEAR((*centred)[1], w->height() / 2.0, 1.0);
  // Ctrl and Shift put the target at the origin.
  QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(5, 5));
  EXPECT_EQ(view_->GetCenterX(), 0);
  EXPECT_EQ(view_->GetCenterY(), 0);
  view_->ResetCamera();
  EXPECT_EQ(view_->GetRadius(), 50);
  EXPECT_EQ(view_->GetFocalLength(), 184);
  EXPECT_EQ(view_->sbHoriz->value(), 0);
}

TEST_F(SceneGl, PickingTakesThePointUnderTheCursor) {
  view_->AddPoints(XYZfVec({{0, 0, 0}, {3, 1, 0}}), "P", true, QColor(255, 0, 0));
  auto p = view_->Project(3, 1, 0);
  ASSERT_TRUE(p);
  const int X = static_cast<int>(std::lround((*p)[0])), Y = view_->Viewer()->height() - static_cast<int>(std::lround((*p)[1]));
  auto hit = view_->PickPoint(X + 4, Y);
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)[0], 3);
  EXPECT_FALSE(view_->PickPoint(X + 6, Y).has_value());
  // With "Show info" a release copies the point as text.
  view_->SetShowInfo(true);
  QTest::mousePress(view_->Viewer(), Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
  QTest::mouseRelease(view_->Viewer(), Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
  EXPECT_EQ(QApplication::clipboard()->text(), "((3;1;0))");
}

TEST_F(SceneGl, CameraStepsAndGroups) {
  view_->SetAlpha(45);
  EXPECT_EQ(view_->sbVert->value(), 45);
  EXPECT_NEAR(view_->GetAlpha(), 45 * 180.0 / 181, 1e-9);
  view_->SetBeta(200);
  EXPECT_DOUBLE_EQ(view_->BetaRad(), 180 * M_PI / 181);
  // Two point sets under one dotted name share one group inside the tool's group.
  TSVObject* a = view_->AddPoints(XYZfVec({{0, 0, 0}}), "Tool.Item", true, Qt::red);
  TSVObject* b = view_->AddPoints(XYZfVec({{1, 0, 0}}), "Tool.Item", true, Qt::red);
  ASSERT_EQ(a->Parent, b->Parent);
  EXPECT_EQ(a->Parent->Hint, "Tool.Item");
  EXPECT_EQ(a->Parent->Parent->Hint, "Tool");
  EXPECT_EQ(a->Name, "Pnts1");
  EXPECT_EQ(view_->Objects().size(), 4u);
  view_->DeleteObject("Tool");
  EXPECT_TRUE(view_->Objects().empty());
  EXPECT_EQ(view_->FindSceneObject("Tool"), nullptr);
  // Arrays that are not arrays add nothing.
  float junk[8] = {};
  EXPECT_EQ(view_->AddPoints(junk + 4, "J", true, Qt::red), nullptr);
  // Polylines from text: square brackets close.
  view_->AddPolylines("[(0;0;0)(1;0;0)(1;1;0)]((0;0;1)(2;0;1))", "T", true, Qt::yellow);
  ASSERT_EQ(view_->Objects().size(), 3u);
  EXPECT_EQ(view_->Objects()[1]->PointCount(), 4);
  EXPECT_EQ(view_->Objects()[2]->PointCount(), 2);
}

TEST_F(SceneGl, PopupMenuNewAndDeleteViews) {
  TScopedPrompt p;
  p->Inputs = {QString("Top"), QString("default")};
  view_->Setups().Get(0)->PointSize = 5;
  view_->SetRadius(80);
  view_->UpdatePopupMenu();
  QMenu* m = view_->PopupMenu();
  m->findChild<QAction*>("aNew")->trigger();
  ASSERT_EQ(view_->Setups().Count(), 2);
  EXPECT_EQ(view_->CurrentView(), 1);
  // The new view takes the camera; its point size is a new view's.
  EXPECT_EQ(view_->Setups().Get(1)->Radius, 80);
  EXPECT_EQ(view_->Setups().Get(1)->PointSize, 1);
  view_->UpdatePopupMenu();
  EXPECT_EQ(m->findChild<QAction*>("aDelete")->text(), "Delete \"Top\"");
  m->findChild<QAction*>("aNew")->trigger();  // a taken name, case ignored
  EXPECT_EQ(view_->Setups().Count(), 2);
  p->Answers = {mrYes};
  m->findChild<QAction*>("aDelete")->trigger();
  EXPECT_EQ(view_->Setups().Count(), 1);
  EXPECT_EQ(view_->CurrentView(), 0);
  view_->UpdatePopupMenu();
  EXPECT_FALSE(m->findChild<QAction*>("aDelete")->isEnabled());  // never the first
}

TEST_F(SceneGl, OverlayImage3DModeIsStoredWithTheLayout) {
  TScopedPrompt p;
  TVrkXInifile ini;
  void* cloud = XYZfVec({{1, 2, 3}, {4, 5, 6}});
  {
    TImageView f;
    f.SetViewCount(2);
    f.SetViewCaption(0, "Cam1");
    f.SetViewCaption(1, "Cam2");
    f.resize(500, 400);
    f.show();
    TOverlayImageWidget* img = f.GetView(0)->OverlayImage();
    UseSceneViewFor3D(*img);
    img->Set3DMode(true);
    TSceneView* s = SceneViewOf(*img);
    ASSERT_NE(s, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(img->isHidden());
    EXPECT_FALSE(s->isHidden());
    EXPECT_EQ(s->parentWidget(), f.GetView(0));
    // An array bitmap becomes the point set named after it; any other bitmap clears.
    TXBitmap b("Cloud");
    b.SetArr(cloud);
    f.GetView(0)->SetBitmap(&b);
    ASSERT_EQ(s->Objects().size(), 2u);
    EXPECT_EQ(s->Objects()[1]->PointCount(), 2);
    f.GetView(0)->SetBitmap(&b);  // again: replaced, not doubled
    EXPECT_EQ(s->Objects().size(), 2u);
    TXBitmap plain("Plain");
    f.GetView(0)->SetBitmap(&plain);
    EXPECT_TRUE(s->Objects().empty());
    s->Setups().Add("Top")->Radius = 77;
    s->SelectView(1);
    f.WriteConfig(ini, "ImageView");
    EXPECT_TRUE(ini.ValueExists("ImageView.Views.Cam1.CustomView", "Config"));
    EXPECT_FALSE(ini.ValueExists("ImageView.Views.Cam2.CustomView", "Config"));
    img->Set3DMode(false);
    EXPECT_EQ(SceneViewOf(*img), nullptr);
    EXPECT_FALSE(img->isHidden());
  }
  TImageView g;
  g.SetViewCount(2);
  g.SetViewCaption(0, "Cam1");
  g.SetViewCaption(1, "Cam2");
  UseSceneViewFor3D(*g.GetView(0)->OverlayImage());
  g.GetView(0)->OverlayImage()->Set3DMode(true);
  g.ReadConfig(ini, "ImageView");
  TSceneView* s = SceneViewOf(*g.GetView(0)->OverlayImage());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Setups().Count(), 2);
  EXPECT_EQ(s->CurrentView(), 1);
  EXPECT_EQ(s->GetRadius(), 77);
  EXPECT_TRUE(p->Messages().isEmpty());
}

TEST_F(SceneGl, ConfigTextKeepsViewsFiltersAndColours) {
  view_->Filters().Add("Near")->Z.UseMax = true;
  TSceneSetup* top = view_->Setups().Add("Top");
  top->Filter = view_->Filters().Get(0);
  view_->SelectView(1);
  view_->PointColor = QColor(255, 0, 0);
  view_->SetBackgroundColor(QColor(1, 2, 3));
  const std::string cfg = view_->GetConfig();
  EXPECT_NE(cfg.find("clRed"), std::string::npos);
  EXPECT_NE(cfg.find("$00030201"), std::string::npos);
  TSceneView s;
  s.SetConfig(cfg);
  EXPECT_EQ(s.CurrentView(), 1);
  EXPECT_EQ(s.PointColor, QColor(255, 0, 0));
  EXPECT_EQ(s.BackgroundColor(), QColor(1, 2, 3));
  ASSERT_EQ(s.Setups().Count(), 2);
  EXPECT_EQ(s.Setups().Get(1)->Filter, s.Filters().Get(0));
  // Without both root sections nothing changes; a text that is no document fails first.
  auto onlyViews = CreateVrk2();
  onlyViews->SetName("SimpleGLX");
  onlyViews->AddSection("", "Views");
  s.SetConfig(onlyViews->GetXml());
  EXPECT_EQ(s.Setups().Count(), 2);
  EXPECT_ANY_THROW(s.SetConfig("not xml <"));
  EXPECT_EQ(s.Setups().Count(), 2);
  // "Default" is kept first, found without regard to case.
  TSceneView t;
  t.Setups().Add("Zed");
  t.Setups().Move(1, 0);
  t.SetConfig(t.GetConfig());
  EXPECT_EQ(t.Setups().Get(0)->Name, "Default");
}

TEST_F(SceneGl, PropertyDialogEditsViewsAndFilters) {
  TScopedPrompt p;
  view_->UpdatePopupMenu();
  view_->PopupMenu()->findChild<QAction*>("aSetup")->trigger();
  QPointer<TSceneViewPropertyDialog> d = view_->PropertyDialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Simple GLX  Properties");
  view_->UpdatePopupMenu();
  EXPECT_FALSE(view_->PopupMenu()->findChild<QAction*>("aSetup")->isEnabled());
  // "Apply" on the current view moves the camera.
  d->Views->eRadius->setText("65");
  d->Views->eAlpha->setText("10");
  d->ApplyClick();
  EXPECT_EQ(view_->GetRadius(), 65);
  EXPECT_EQ(view_->sbVert->value(), 10);
  // "Revert" takes the camera back into the view.
  view_->SetRadius(90);
  d->RevertClick();
  EXPECT_EQ(view_->Setups().Get(0)->Radius, 90);
  EXPECT_EQ(d->Views->eRadius->text(), "90");

  // Filters: new ones get a proposed name; a name taken in another case is refused.
  d->pc->setCurrentWidget(d->Filters);
  p->Inputs = {std::nullopt};
  d->Filters->aNew->trigger();  // cancelled
  EXPECT_EQ(view_->Filters().Count(), 0);
  p->Inputs = {QString("Near"), QString("Far"), QString("NEAR")};
  d->Filters->aNew->trigger();
  d->Filters->aNew->trigger();
  d->Filters->aNew->trigger();
  ASSERT_EQ(view_->Filters().Count(), 2);
  EXPECT_EQ(d->Filters->Selected(), view_->Filters().Get(1));
  d->Filters->cbMin[0]->setChecked(true);
  d->Filters->eMin[0]->setText("2.5");
  d->ApplyClick();
  EXPECT_TRUE(view_->Filters().Get(1)->X.UseMin);
  EXPECT_EQ(view_->Filters().Get(1)->X.Min, 2.5f);
  view_->Setups().Get(0)->Filter = view_->Filters().Get(1);
  // Deleting the last filter selects the one before; views lose it.
  p->Answers = {mrYes};
  d->Filters->aDelete->trigger();
  EXPECT_EQ(view_->Filters().Count(), 1);
  EXPECT_EQ(d->Filters->Selected(), view_->Filters().Get(0));
  EXPECT_EQ(view_->Setups().Get(0)->Filter, nullptr);
  // "Close" stores and frees the dialog.
  d->CloseClick();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(d);
  EXPECT_EQ(view_->PropertyDialog(), nullptr);
}

}  // namespace
}  // namespace zyl
