// The image view frame: status panels, the options entries, and the three mouse events.
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>

#include "ViewsUiFixture.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "views/ui/OverlayImageView.h"

namespace zyl {
namespace {

using namespace zyl::test;

TEST(OverlayImageView, CreationDefaults) {
  TOverlayImageView v;
  Show(v, 300, 300);
  EXPECT_EQ(v.Caption(), "Image");
  EXPECT_EQ(v.findChild<QLabel*>("PanelCaption")->text(), "Image");
  // Pins the default option value; a changed default in the widget shows up here first.
  EXPECT_EQ(v.OverlayImage()->Options, 3023);
  // The child widgets are looked up by object name, so renaming one makes findChild() return null.
  EXPECT_EQ(v.findChild<TOverlayImageWidget*>("PaintBox"), v.OverlayImage());
  EXPECT_FALSE(v.ShowStatusBar());
  EXPECT_FALSE(v.findChild<QStatusBar*>("StatusBar")->isVisible());
  EXPECT_TRUE(v.ShowCaption());
  EXPECT_TRUE(v.ShowPath());
  EXPECT_FALSE(v.ToolboxCaption());
  EXPECT_EQ(v.PanelCaption()->height(), 24);
  v.SetToolboxCaption(true);
  EXPECT_TRUE(v.ToolboxCaption());
  EXPECT_EQ(v.PanelCaption()->height(), 18);
  v.SetCaption("Cam1");
  // One call sets two things: the caption is also the name of the image widget inside the frame.
  EXPECT_EQ(v.OverlayImage()->Name, "Cam1");
  EXPECT_EQ(v.PanelCaption()->text(), "Cam1");
  EXPECT_EQ(TOverlayImageView::PixelFormatToBits(pf24bit), 24);
  // Formats without a fixed number of bits per pixel answer -1.
  EXPECT_EQ(TOverlayImageView::PixelFormatToBits(pfDevice), -1);
  EXPECT_EQ(TOverlayImageView::PixelFormatToBits(pfCustom), -1);
}

TEST(OverlayImageView, StatusFollowsTheBitmapAfterTheEventLoop) {
  QTemporaryDir dir;
  // The file goes into a subfolder so that the full path and the bare file name differ clearly.
  ASSERT_TRUE(QDir(dir.path()).mkdir("img"));
  const std::string file = dir.filePath("img/a.bmp").toStdString();
  GreyBitmap(640, 480)->SaveToFile(file);
  TXBitmap b;
  b.LoadFromFile(file);
  b.Name = file;
  TOverlayImageView v;
  v.SetShowStatusBar(true);
  Show(v, 300, 300);
  v.SetBitmap(&b);
  EXPECT_EQ(v.GetBitmap(), &b);
  EXPECT_EQ(v.StatusPanelText(0), "");  // posted, not yet run
  QApplication::processEvents();
  EXPECT_EQ(v.StatusPanelText(0), "640x480-8 bit");
  EXPECT_EQ(v.StatusPanelText(1).toStdString(), file);
  // Unlike a new bitmap, this switch updates the panel at once, with no event loop run in between.
  v.SetShowPath(false);
  EXPECT_EQ(v.StatusPanelText(1), "a.bmp");
  TBitmap plain(10, 20, pf32bit);
  v.SetBitmap(&plain);
  QApplication::processEvents();
  EXPECT_EQ(v.StatusPanelText(0), "10x20-32 bit");
  // A plain TBitmap brings no file name, so the path panel is emptied instead of keeping the
  // previous bitmap's path.
  EXPECT_EQ(v.StatusPanelText(1), "");
  // Bitmaps set one after another before the event loop runs share one refresh, the last's.
  struct TQueued : QObject {
    int calls = 0;
    // Queued calls reach the view as MetaCall events, so counting them counts the posted
    // refreshes. Returning false lets the event go on to the view.
    bool eventFilter(QObject*, QEvent* e) override {
      calls += e->type() == QEvent::MetaCall;
      return false;
    }
  } queued;
  v.installEventFilter(&queued);
  // The casts give the braced list a single element type; without them TXBitmap* and TBitmap*
  // could not be deduced together.
  for (TBitmap* next : {static_cast<TBitmap*>(&b), &plain, static_cast<TBitmap*>(&b)}) v.SetBitmap(next);
  EXPECT_EQ(v.StatusPanelText(0), "10x20-32 bit");
  QApplication::processEvents();
  EXPECT_EQ(queued.calls, 1);
  EXPECT_EQ(v.StatusPanelText(0), "640x480-8 bit");
  v.removeEventFilter(&queued);
  v.SetBitmap(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(v.StatusPanelText(0), "");
}

TEST(OverlayImageView, OptionsSubmenuBeforeHelpPerView) {
  TOverlayImageView v1, v2;
  int changed = 0;
  v1.OnChanged = [&](TOverlayImageView&) { ++changed; };
  QMenu* menu = v1.OverlayImage()->PopupMenu();
  const QList<QAction*> all = menu->actions();
  // Starting at -1 tells a missing entry from one at position 0.
  int options = -1, help = -1;
  for (int i = 0; i < all.size(); ++i) {
    if (all[i]->text() == "Options") options = i;
    if (all[i]->text() == "Help") help = i;
  }
  ASSERT_GE(options, 0);
  EXPECT_EQ(options + 1, help);
  QMenu* sub = all[options]->menu();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->actions().size(), 3);
  EXPECT_EQ(sub->actions()[0]->text(), "Show Caption");
  EXPECT_EQ(sub->actions()[1]->text(), "Show Statusbar");
  EXPECT_EQ(sub->actions()[2]->text(), "Show Path");
  // Each view needs its own submenu, otherwise a click in one view would switch the other.
  EXPECT_NE(sub, v2.OverlayImage()->FindMenuEntry("Options")->menu());
  // Triggering flips the current state. Caption and path start on and end off, the status bar
  // starts off and ends on, and each flip reports one change.
  sub->actions()[0]->trigger();
  EXPECT_FALSE(v1.ShowCaption());
  sub->actions()[1]->trigger();
  EXPECT_TRUE(v1.ShowStatusBar());
  sub->actions()[2]->trigger();
  EXPECT_FALSE(v1.ShowPath());
  EXPECT_EQ(changed, 3);
  EXPECT_TRUE(v2.ShowCaption());
  v1.SetShowCaption(true);
  // A change made in code has to reach the check mark too, or the next click would flip from the
  // wrong state.
  EXPECT_TRUE(sub->actions()[0]->isChecked());
  v1.SetShowOptions(false);
  EXPECT_FALSE(v1.ShowOptions());
}

TEST(OverlayImageView, MouseEventsInTheReferenceSystem) {
  auto b = GreyBitmap(100, 100, 77);
  TOverlayImageView v;
  v.SetShowCaption(false);
  Show(v, 400, 400);
  v.SetBitmap(b.get());
  TOverlayImageWidget* img = v.OverlayImage();
  // The first callback turns pixels into reference units, the second turns them back, so they must
  // be inverse to each other.
  img->AddReferenceSystem("half", [](TOverlayImageWidget&, const std::string&, XYf& p) { p = {p.x / 2, p.y / 2}; },
                          [](TOverlayImageWidget&, const std::string&, XYf& p) { p = {p.x * 2, p.y * 2}; });
  img->SetReferenceSystem("half");
  TOverlay o("Tool");
  o.AddMarker({10, 20}, 1, 0xFF, 3)->name = "Spot";
  v.AddOverlay(&o);
  int moves = 0, infos = 0, measures = 0;
  XYf pos{0, 0};
  TPixel pix;
  std::string path, info;
  Lin2f line{};
  v.OnOverlayImageMouseMove = [&](TOverlayImageView& s, const XYf& p, const TPixel& px, const std::string& t) {
    EXPECT_EQ(&s, &v);
    ++moves, pos = p, pix = px, path = t;
  };
  // ScreenOf() maps the image point to the widget, which keeps the test independent of the space
  // the frame takes. Mouse positions are whole screen pixels, hence the tolerances below.
  const QPoint at = ScreenOf(*img, {10, 20}) + QPoint(1, 1);
  Move(img, at);
  EXPECT_EQ(moves, 1);
  // Image position 10, 20 is reported in the active reference system, as 5, 10.
  EXPECT_NEAR(pos.x, 5, 0.2);
  EXPECT_NEAR(pos.y, 10, 0.2);
  EXPECT_EQ(pix.v[0], 77);
  EXPECT_EQ(path, "Tool.Spot.Vertex0");
  v.OnOverlayImageMouseMoveInfo = [&](TOverlayImageView&, const std::string& t) { ++infos, info = t; };
  // The same position again still raises the events, which brings moves to 2.
  Move(img, at);
  EXPECT_EQ(infos, 1);
  EXPECT_EQ(info, img->GetStatusText());
  EXPECT_EQ(info.rfind("[half]", 0), 0u);
  v.OnOverlayImageMeasure = [&](TOverlayImageView&, const Lin2f& l) { ++measures, line = l; };
  img->SetMeasureOrigin({20, 20});
  Move(img, ScreenOf(*img, {40, 60}) + QPoint(1, 1));
  EXPECT_EQ(measures, 1);
  EXPECT_EQ(moves, 2);  // not raised while measuring
  EXPECT_EQ(infos, 1);
  // The line is converted as well: the origin 20 reads as 10, and the distance from 20, 20 to 40,
  // 60 reads as 10, 20.
  EXPECT_FLOAT_EQ(line.p.x, 10);
  EXPECT_NEAR(line.d.x, 10, 0.2);
  EXPECT_NEAR(line.d.y, 20, 0.2);
  v.ClearOverlayItems();
  // The items are deleted but the overlay stays attached, so it is taken off the view before it
  // goes out of scope.
  EXPECT_EQ(o.GetCount(), 0);
  EXPECT_EQ(v.OverlayCount(), 1);
  v.OverlayImage()->RemoveOverlay(&o);
}

}  // namespace
}  // namespace zyl

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "views/ui/DesktopHelpViewer.h"

namespace zyl {
namespace {

// Takes the place of the desktop's browser and records the addresses it is asked to open.
// QDesktopServices calls the slot by name, so the class needs Q_OBJECT, and being declared in a
// .cpp file it needs the .moc include at the end.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls << url; }
};

TEST(DesktopHelpViewer, OpensTheTopicPageOfAHelpFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("help/Views"));
  QFile page(dir.filePath("help/Views/Image.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();
  const std::string folder = dir.filePath("help").toStdString();
  EXPECT_EQ(TDesktopHelpViewer::TopicUrl(folder, "Views/Image.htm"),
            QUrl::fromLocalFile(dir.filePath("help/Views/Image.htm")).toString().toStdString());
  // A topic that does not exist gives an empty address, not a link that leads nowhere.
  EXPECT_EQ(TDesktopHelpViewer::TopicUrl(folder + "/missing", "x.htm"), "");
  TUrlCatcher catcher;
  // The handler is registered for the whole process and points to a local object, so it must be
  // unset before the test returns.
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  TDesktopHelpViewer viewer;
  EXPECT_TRUE(viewer.ShowTopic(folder, "Views/Image.htm"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_TRUE(catcher.urls[0].toLocalFile().endsWith("Views/Image.htm"));
  // The image's "Help" entry: enabled when its topic exists, and shows it.
  const std::string oldHelp = GetHelpFile();
  SetHelpFile(folder);
  InstallDesktopHelpViewer();
  TScopedPrompt prompt;
  auto b = GreyBitmap(10, 10);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 100, 100);
  w.SetOptions(0xFFFF);
  w.HelpPath = "Views";
  w.HelpTopic = "Missing";
  // The entry's state is brought up to date by the right click that opens the menu, so each new
  // topic needs another click before it is checked.
  Click(&w, Qt::RightButton, {}, {5, 5});
  EXPECT_FALSE(w.FindMenuEntry("Help")->isEnabled());
  w.HelpTopic = "Image";
  prompt->OnPopup = [&](QMenu&) {
    QAction* a = w.FindMenuEntry("Help");
    if (a->isEnabled()) a->trigger();
    return a;
  };
  Click(&w, Qt::RightButton, {}, {5, 5});
  // One address came from ShowTopic() and one from the menu entry.
  EXPECT_EQ(catcher.urls.size(), 2);
  QDesktopServices::unsetUrlHandler("file");
  SetHelpViewer(nullptr);
  SetHelpFile(oldHelp);
}

}  // namespace
}  // namespace zyl

#include "OverlayImageViewTest.moc"
