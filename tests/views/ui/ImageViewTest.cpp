// The image layout frame: cells of the layout rules, placement of views on tabs and
// overviews, the layout menu, and the stored layout.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "foundation/VrkXInifile.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "views/ui/ImageView.h"
#include "views/ui/ListBoxDlg.h"
#include "views/ui/OverviewSetupDlg.h"

namespace zyl {
namespace {

// One row of the table: the overview's settings and the area go in, the size and last cell of the
// result come out. The cell count includes cells left empty: five views in layout 2 give 6 cells,
// the last at column 1, row 2, hence cols 2 and rows 3.
struct TCellCase {
  int layout, views, areaW, areaH;
  bool autoAlign;
  int rowsSetting, colsSetting;
  size_t cells;
  int cols, rows;  // of the last cell + 1; 0 when no cells
};

class ImageViewCells : public ::testing::TestWithParam<TCellCase> {};

// ComputeCells is static and gets the number of views as a parameter, so the frame here needs no
// views of its own; it is there because an overview takes one in its constructor.
TEST_P(ImageViewCells, GridFollowsTheRule) {
  const TCellCase c = GetParam();
  TImageView frame;
  TOverview e(frame, "x", true);
  e.Layout = static_cast<uint8_t>(c.layout);
  e.AutoAlign = c.autoAlign;
  e.Rows = c.rowsSetting;
  e.Cols = c.colsSetting;
  const TViewPosMatrix cells = TImageView::ComputeCells(e, c.views, c.areaW, c.areaH);
  ASSERT_EQ(cells.size(), c.cells);
  // back() on an empty vector is undefined, so rows that expect no cells end here. The ASSERT
  // above has already stopped the test if the size differs from the expected one.
  if (c.cells == 0) return;
  // A cell is a pair of column and row, both counted from 0.
  EXPECT_EQ(cells.back().first + 1, c.cols);
  EXPECT_EQ(cells.back().second + 1, c.rows);
  // Row by row, left to right.
  for (size_t k = 1; k < cells.size(); ++k)
    EXPECT_TRUE(cells[k].second > cells[k - 1].second ||
                (cells[k].second == cells[k - 1].second && cells[k].first > cells[k - 1].first));
}

// Layouts 2 and 3 swap columns and rows, as the pairs with 5 and 48 views show. With automatic
// alignment the shape of the area decides instead: six views give 3 x 2 in 800 x 600 for both
// layouts, but 2 x 3 in 600 x 800. The rows and columns settings count for layout 4 alone; the
// other rows pass 1 and 2 and get different grids. No views still give one cell.
INSTANTIATE_TEST_SUITE_P(
    Rules, ImageViewCells,
    ::testing::Values(
        TCellCase{2, 5, 800, 600, false, 1, 2, 6, 2, 3},    // five views: 2 x 3, sixth cell empty
        TCellCase{3, 5, 800, 600, false, 1, 2, 6, 3, 2},
        TCellCase{2, 40, 800, 600, false, 1, 2, 42, 7, 6},  // 37-42: 7 x 6 both ways
        TCellCase{3, 40, 800, 600, false, 1, 2, 42, 7, 6},
        TCellCase{2, 48, 800, 600, false, 1, 2, 48, 6, 8},
        TCellCase{3, 48, 800, 600, false, 1, 2, 48, 8, 6},
        TCellCase{2, 49, 800, 600, false, 1, 2, 0, 0, 0},   // too many: no cells
        TCellCase{4, 5, 800, 600, false, 2, 2, 4, 2, 2},    // custom 2 x 2 places four
        TCellCase{4, 1, 800, 600, false, 3, 1, 3, 1, 3},
        TCellCase{2, 4, 800, 600, true, 1, 2, 4, 2, 2},
        TCellCase{2, 6, 800, 600, true, 1, 2, 6, 3, 2},     // auto: wide area is horizontal
        TCellCase{3, 6, 800, 600, true, 1, 2, 6, 3, 2},
        TCellCase{3, 6, 600, 800, true, 1, 2, 6, 2, 3},     // tall area is vertical
        TCellCase{0, 3, 800, 600, false, 1, 2, 3, 1, 3},    // vertical sequence
        TCellCase{1, 3, 800, 600, false, 1, 2, 3, 3, 1},    // horizontal sequence
        TCellCase{0, 3, 800, 600, true, 1, 2, 3, 3, 1},     // auto turns it horizontal
        TCellCase{2, 0, 800, 600, false, 1, 2, 1, 1, 1}));

// A shown frame with n views named "Cam1".."Camn".
std::unique_ptr<TImageView> MakeFrame(int n, int w = 800, int h = 600) {
  // The views must exist before they can be named. The frame is shown and pending events are
  // processed because the tests read geometry and isVisible(), and Qt reports a child as invisible
  // while its window is hidden.
  auto f = std::make_unique<TImageView>();
  f->SetViewCount(n);
  for (int i = 0; i < n; ++i) f->SetViewCaption(i, "Cam" + std::to_string(i + 1));
  f->resize(w, h);
  f->show();
  QApplication::processEvents();
  return f;
}

// Reads the tab strip from left to right. Hidden tabs stay in the page control and count in
// count(), so they have to be skipped one by one.
std::vector<std::string> TabTexts(const TImageView& f) {
  std::vector<std::string> r;
  for (int i = 0; i < f.PageControl()->count(); ++i)
    if (f.PageControl()->isTabVisible(i)) r.push_back(f.PageControl()->tabText(i).toStdString());
  return r;
}

// Follows the views through growing and shrinking: tabs, entries, sheet names and the menu of
// single images have to keep step with the view count.
TEST(ImageView, ViewsTabsAndNames) {
  auto f = MakeFrame(3);
  EXPECT_EQ(f->GetViewCount(), 3);
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"Cam1", "Cam2", "Cam3"}));
  EXPECT_EQ(f->IndexOfView("Cam2"), 1);
  EXPECT_EQ(f->IndexOfView("cam2"), -1);  // exact, letter case counts
  EXPECT_EQ(f->Entries().Count(), 3);
  // Sheet names count from 1, page indices from 0.
  EXPECT_EQ(f->PageControl()->widget(0)->objectName(), "tsTabSheet1");
  EXPECT_EQ(f->PageControl()->widget(2)->objectName(), "tsTabSheet3");
  // Each view sits on its own sheet and fills it.
  for (int i = 0; i < 3; ++i) {
    QWidget* sheet = f->Entries().Get(i)->TabSheet();
    EXPECT_EQ(f->GetView(i)->parentWidget(), sheet);
    EXPECT_EQ(f->GetView(i)->geometry(), sheet->rect());
  }
  // Shrinking frees the last view and its entry; new views are named "Image %d".
  f->SetViewCount(2);
  EXPECT_EQ(f->Entries().Count(), 2);
  // From 2 to 4 views, indices 2 and 3 are created anew. The caption "Cam3" went with the old
  // view, so the default name with the number index + 1 applies.
  f->SetViewCount(4);
  EXPECT_EQ(f->GetView(3)->Caption(), "Image 4");
  // One item for each of the four views, and three more.
  EXPECT_EQ(f->LayoutMenu()->findChild<QMenu*>("miSingleImages")->actions().size(), 3 + 4);
}

TEST(ImageView, OverviewPlacesViewsInCellsBeforeSingleTabs) {
  auto f = MakeFrame(5);
  TOverview* o = f->AddOverview("Mix");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(f->AddOverview("Mix"), nullptr);  // a taken name
  // Automatic alignment would let the shape of the sheet choose between 2 x 3 and 3 x 2; it is off
  // so that the expected grid is fixed.
  o->AutoAlign = false;
  o->Layout = TOverview::loVerticalMatrix;
  for (int i = 0; i < 5; ++i) o->Views.Add(f->GetView(i));
  f->SelectOverview(o);
  EXPECT_EQ(f->ActiveOverview(), o);
  EXPECT_EQ(f->PageControl()->tabText(0), "Mix");
  const QSize area = o->TabSheet()->size();
  // Five views in a vertical matrix take 2 columns and 3 rows. The division is integral, so a
  // remainder of pixels stays uncovered at the right and bottom of the sheet.
  const int w = area.width() / 2, h = area.height() / 3;
  for (int j = 0; j < 5; ++j) {
    TOverlayImageView* v = f->GetView(j);
    EXPECT_EQ(v->parentWidget(), o->TabSheet()) << j;
    // Cells fill row by row: view 3 gets column 3 % 2 = 1 and row 3 / 2 = 1, so its corner is at
    // (w, h).
    EXPECT_EQ(v->geometry(), QRect((j % 2) * w, (j / 2) * h, w, h)) << j;
    EXPECT_TRUE(v->ToolboxCaption());
  }
  // A custom 2 x 2 matrix places four; the fifth goes back to its own tab.
  o->Layout = TOverview::loCustomMatrix;
  o->Rows = 2;
  o->Cols = 2;
  // Places the views again from the changed fields. View 3 takes the last of the four cells, and
  // view 4 finds none.
  f->Relayout();
  EXPECT_EQ(f->GetView(3)->parentWidget(), o->TabSheet());
  EXPECT_EQ(f->GetView(4)->parentWidget(), f->Entries().Get(4)->TabSheet());
  // Deleting the overview moves its views home.
  EXPECT_TRUE(f->DeleteOverview("Mix"));
  EXPECT_FALSE(f->DeleteOverview("Mix"));
  for (int j = 0; j < 5; ++j) EXPECT_EQ(f->GetView(j)->parentWidget(), f->Entries().Get(j)->TabSheet());
}

// With one visible tab there is nothing to choose, so the tab strip disappears and the view and
// its panel become children of the frame itself, using its whole area.
TEST(ImageView, SingleVisibleTabLiesOnTheFrame) {
  auto f = MakeFrame(1, 400, 300);
  TOverview* e = f->Entries().Get(0);
  EXPECT_FALSE(f->PageControl()->isVisible());
  EXPECT_EQ(f->GetView(0)->parentWidget(), f.get());
  EXPECT_EQ(f->GetView(0)->geometry(), QRect(0, 0, 400, 300));
  // A panel on the right takes its edge of the area.
  e->PanelMode = 3;
  // For a panel at the right the size is its width: 400 - 83 = 317 pixels remain for the view, at
  // full height.
  e->SetPanelSize(83);
  f->Relayout();
  EXPECT_TRUE(e->CustomPanel()->isVisible());
  EXPECT_EQ(e->CustomPanel()->parentWidget(), f.get());
  EXPECT_EQ(e->CustomPanel()->geometry(), QRect(400 - 83, 0, 83, 300));
  EXPECT_EQ(f->GetView(0)->geometry(), QRect(0, 0, 400 - 83, 300));
  // Panel modes against the image mode.
  e->PanelMode = 1;
  // Panel mode 1 ties the panel to the image mode, which is still off here, so the panel hides
  // until SetImageMode(true).
  f->Relayout();
  EXPECT_FALSE(e->CustomPanel()->isVisible());
  f->SetImageMode(true);
  EXPECT_TRUE(e->CustomPanel()->isVisible());
  // A script that shows a mode-2 panel makes it follow the current mode.
  f->SetImageMode(false);
  // Mode 2 is the opposite of mode 1: the panel stays hidden while the image mode is on.
  e->PanelMode = 2;
  e->CustomPanel()->hide();
  f->SetImageMode(true);
  EXPECT_FALSE(e->CustomPanel()->isVisible());
  // A plain show() on the panel is enough to change PanelMode. As the image mode is on at this
  // moment, the mode becomes 1, the one that shows the panel in image mode; otherwise the next
  // layout would hide it again.
  e->CustomPanel()->show();
  EXPECT_EQ(e->PanelMode, 1);
}

// An overview marked as a service layout has a tab in service mode only, and switching the mode
// must not disturb the tabs of the single images.
TEST(ImageView, ServiceLayoutsAndHiddenTabs) {
  auto f = MakeFrame(3);
  TOverview* o = f->AddOverview("Service");
  o->ServiceLayout = true;
  f->SetServiceMode(false);
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"Cam1", "Cam2", "Cam3"}));
  f->SetServiceMode(true);
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"Service", "Cam1", "Cam2", "Cam3"}));
  // Overviews cannot be hidden.
  o->SetHidden(true);
  EXPECT_FALSE(o->Hidden);
  f->Entries().Get(1)->SetHidden(true);
  // The check mark in the menu means "shown", so it is the inverse of Hidden.
  EXPECT_FALSE(f->Entries().Get(1)->MenuItem()->isChecked());
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"Service", "Cam1", "Cam3"}));
}

TEST(ImageView, LayoutMenuFromTheTabStrip) {
  // Stands in for popups and modal dialogs: it records what would have opened, and OnExec plays
  // the user and returns the dialog's result.
  TScopedPrompt p;
  auto f = MakeFrame(3);
  QTabBar* bar = f->PageControl()->tabBar();
  const QPoint at = bar->tabRect(0).center();
  QTest::mousePress(bar, Qt::RightButton, Qt::NoModifier, at);
  EXPECT_TRUE(p->Records.empty());  // not in service mode
  f->SetServiceMode(true);
  QTest::mousePress(bar, Qt::RightButton, Qt::ShiftModifier, at);
  EXPECT_TRUE(p->Records.empty());  // a modifier held
  QTest::mousePress(bar, Qt::RightButton, Qt::NoModifier, at);
  ASSERT_EQ(p->Records.size(), 1u);
  EXPECT_EQ(p->Records[0].Kind, TScriptedPrompt::TRecord::TKind::Popup);
  EXPECT_TRUE(f->miNew->isEnabled());
  EXPECT_TRUE(f->miSetup->isEnabled());
  EXPECT_FALSE(f->miArrange->isEnabled());  // no overview yet
  EXPECT_FALSE(f->miDelete->isEnabled());
  EXPECT_FALSE(f->miNone->isEnabled());

  // "New": the dialog names the overview and picks two images.
  int changes = 0;
  f->OnChanged = [&](TImageView&) { ++changes; };
  p->OnExec = [](QDialog& d) {
    // A cast to a reference throws std::bad_cast if another kind of dialog opens, so the test
    // fails at once instead of filling in the wrong one.
    auto& s = dynamic_cast<TOverviewSetupDlg&>(d);
    s.SetName("Pair");
    // The order of the selection matters: Cam3 comes first, so view 2 must land in the left cell
    // and view 0 in the right one.
    s.SetSelectedImages({"Cam3", "Cam1"});
    s.SetLayout(TOverviewSetupDlg::loHorizontalSequence);
    s.SetAutoAlign(false);
    return int(QDialog::Accepted);
  };
  f->miNew->trigger();
  TOverview* o = f->Entries().Find("Pair");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(f->ActiveOverview(), o);
  // Creating, filling and selecting the overview together report a single change.
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(o->Views.Count(), 2);
  EXPECT_EQ(o->Views.GetView(0), f->GetView(2));
  const int w = o->TabSheet()->width() / 2;
  EXPECT_EQ(f->GetView(2)->geometry().left(), 0);
  EXPECT_EQ(f->GetView(0)->geometry().left(), w);

  // A single-image item toggles its tab; "All" shows every one again.
  QAction* cam2 = f->Entries().Get(1)->MenuItem();
  cam2->trigger();
  EXPECT_TRUE(f->Entries().Get(1)->Hidden);
  // miNone was disabled when the menu last opened, and triggering a disabled QAction does nothing.
  // Opening the menu again refreshes the enabled states.
  f->pmPopup();  // the menu opening enables what now applies
  // Hides the single images; the overview keeps its tab.
  f->miNone->trigger();
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"Pair"}));
  f->miAll->trigger();
  EXPECT_EQ(TabTexts(*f).size(), 4u);

  // "Delete": the list dialog picks the overview.
  p->OnExec = [](QDialog& d) {
    auto& l = dynamic_cast<TListBoxDlg&>(d);
    EXPECT_EQ(l.windowTitle(), "Delete layout");
    l.SetSelected("Pair");
    return int(QDialog::Accepted);
  };
  f->miDelete->trigger();
  EXPECT_EQ(f->Entries().Find("Pair"), nullptr);
  EXPECT_EQ(f->GetView(2)->parentWidget(), f->Entries().Get(2)->TabSheet());
  // The deleted overview was the active one, so another entry must have taken its place.
  ASSERT_NE(f->ActiveOverview(), nullptr);
}

// The copy has to mirror the items and their enabled states, and a triggered copy must have the
// effect of the original item.
TEST(ImageView, ViewMenuCarriesACopyOfTheLayoutMenu) {
  TScopedPrompt p;
  auto f = MakeFrame(2);
  f->SetServiceMode(true);
  QMenu* vm = f->GetView(0)->OverlayImage()->PopupMenu();
  QAction* layout = nullptr;
  QAction* help = nullptr;
  const QList<QAction*> all = vm->actions();
  for (int i = 0; i < all.size(); ++i) {
    if (all[i]->text() == "Layout") layout = all[i];
    if (all[i]->text() == "Help") {
      help = all[i];
      ASSERT_GT(i, 0);
      EXPECT_EQ(all[i - 1]->text(), "Layout");  // just before "Help"
    }
  }
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(help, nullptr);
  // Qt sends this signal just before a menu opens. Here the menu never opens, so the test sends it
  // by hand before it looks at the copied submenu.
  emit vm->aboutToShow();
  QMenu* copy = layout->menu();
  ASSERT_EQ(copy->actions().size(), f->LayoutMenu()->actions().size());
  QAction* copiedNew = copy->actions()[0];
  EXPECT_EQ(copiedNew->text(), "New");
  EXPECT_TRUE(copiedNew->isEnabled());
  p->OnExec = [](QDialog& d) {
    auto& s = dynamic_cast<TOverviewSetupDlg&>(d);
    s.SetName("Both");
    s.SetSelectedImages({"Cam1", "Cam2"});
    return int(QDialog::Accepted);
  };
  copiedNew->trigger();
  EXPECT_NE(f->Entries().Find("Both"), nullptr);
}

// The store starts empty, so the first read creates "All" with all three views. The first frame is
// gone before the second one reads, so whatever the second frame shows can come from the store
// alone.
TEST(ImageView, FirstLoadCreatesAllAndRoundTrips) {
  TScopedPrompt p;
  TVrkXInifile ini;
  {
    auto f = MakeFrame(3);
    f->ReadConfig(ini, "ImageView");
    TOverview* all = f->Entries().Find("All");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->AutoAdd);
    EXPECT_EQ(all->Views.Count(), 3);
    EXPECT_EQ(f->ActiveOverview(), all);
    // The user's changes.
    TOverview* b = f->AddOverview("B side");
    b->Views.Add(f->GetView(2));
    b->Views.Add(f->GetView(0));
    b->Layout = TOverview::loCustomMatrix;
    b->Rows = 1;
    b->Cols = 3;
    b->ShowPath = true;
    b->ServiceLayout = true;
    b->PanelMode = 3;
    b->CustomPanel()->AlignCode = 1;
    b->SetPanelSize(40);
    f->Entries().Get(1)->SetHidden(true);
    f->SetServiceMode(true);
    f->SelectOverview(b);
    f->WriteConfig(ini, "ImageView");
  }
  EXPECT_EQ(ini.ReadInteger("ImageView", "CfgVer", 0), 2);
  // Views are stored by caption, in the order of their cells, so the reading frame needs the same
  // captions before ReadConfig.
  EXPECT_EQ(ini.ReadString("ImageView.Overview.B side", "Views", ""), "Cam3,Cam1");
  EXPECT_EQ(ini.ReadInteger("ImageView.Overview.B side", "Options", 0), 1 | 2 | 4 | 8);
  EXPECT_FALSE(ini.ReadBool("ImageView.Views.Cam2", "Visible", true));

  auto g = MakeFrame(3);
  // "B side" is a service layout and was the active one; without service mode it would have no
  // tab.
  g->SetServiceMode(true);
  g->ReadConfig(ini, "ImageView");
  EXPECT_TRUE(p->Messages().isEmpty());
  EXPECT_EQ(TabTexts(*g), (std::vector<std::string>{"All", "B side", "Cam1", "Cam3"}));
  TOverview* b = g->Entries().Find("B side");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g->ActiveOverview(), b);
  ASSERT_EQ(b->Views.Count(), 2);
  EXPECT_EQ(b->Views.GetView(0)->Caption(), "Cam3");
  EXPECT_EQ(b->Layout, TOverview::loCustomMatrix);
  EXPECT_EQ(b->Cols, 3);
  EXPECT_TRUE(b->ShowPath);
  EXPECT_EQ(b->PanelMode, 3);
  EXPECT_EQ(b->CustomPanel()->AlignCode, 1);
  EXPECT_EQ(b->GetPanelSize(), 40);
  EXPECT_TRUE(g->Entries().Get(1)->Hidden);
  // The top panel takes the top of the area.
  EXPECT_EQ(g->GetView(2)->geometry().top(), 40);
}

TEST(ImageView, OldConfigIsReadByIndexAndWrittenByCaption) {
  TScopedPrompt p;
  TVrkXInifile ini;
  // The older form names sections by view index and has no CfgVer. Index 1 is the second view,
  // Cam2.
  ini.WriteBool("ImageView.Views.1", "Visible", false);
  ini.WriteBool("ImageView.Views.0", "Visible", true);
  auto f = MakeFrame(2);
  f->ReadConfig(ini, "ImageView");
  EXPECT_TRUE(f->Entries().Get(1)->Hidden);
  f->WriteConfig(ini, "ImageView");
  std::vector<std::string> views;
  ini.ReadSections("ImageView.Views", views);
  // The sections "0" and "1" must be gone after writing; left behind, they would appear in this
  // list.
  EXPECT_EQ(views, (std::vector<std::string>{"Cam1", "Cam2"}));
  EXPECT_FALSE(ini.ReadBool("ImageView.Views.Cam2", "Visible", true));
}

TEST(ImageView, DamagedOrUnknownLayoutFallsBackWithAMessage) {
  TScopedPrompt p;
  TVrkXInifile ini;
  {
    auto f = MakeFrame(3);
    f->ReadConfig(ini, "ImageView");
    TOverview* x = f->AddOverview("Broken");
    x->Views.Add(f->GetView(1));
    x->Layout = TOverview::loHorizontalSequence;
    // Differs from the default on purpose: it shows below whether "All" was really read or just
    // created anew.
    f->Entries().Find("All")->Layout = TOverview::loCustomMatrix;
    f->WriteConfig(ini, "ImageView");
  }
  ini.WriteString("Other", "Keep", "yes");
  // Outside the layout values 0 to 4 used in the cell table, so reading must reject it. The damage
  // is confined to this one field: the overview's views and the other overviews still load.
  ini.WriteInteger("ImageView.Overview.Broken", "Layout", 9);
  auto g = MakeFrame(3);
  g->ReadConfig(ini, "ImageView");
  ASSERT_EQ(p->Messages().size(), 1);
  EXPECT_TRUE(p->Messages()[0].contains("Broken"));
  TOverview* x = g->Entries().Find("Broken");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Layout, TOverview::loVerticalMatrix);  // the default
  EXPECT_EQ(x->Views.Count(), 1);                      // its views are kept
  EXPECT_EQ(g->Entries().Find("All")->Layout, TOverview::loCustomMatrix);
  EXPECT_EQ(ini.ReadString("Other", "Keep", ""), "yes");

  // A layout written by a newer version: the default layout, with a message.
  ini.WriteInteger("ImageView", "CfgVer", 7);
  auto h = MakeFrame(3);
  h->ReadConfig(ini, "ImageView");
  // The prompt keeps collecting: one message from the damaged layout, one from the unknown
  // version.
  EXPECT_EQ(p->Messages().size(), 2);
  ASSERT_NE(h->Entries().Find("All"), nullptr);
  // The stored "All" holds a custom matrix, so the vertical matrix proves that the stored layouts
  // were left aside.
  EXPECT_EQ(h->Entries().Find("All")->Layout, TOverview::loVerticalMatrix);
  EXPECT_EQ(h->ActiveOverview(), h->Entries().Find("All"));
}

TEST(ImageView, ArrangeReordersOverviewTabs) {
  TScopedPrompt p;
  auto f = MakeFrame(2);
  f->SetServiceMode(true);
  f->AddOverview("A");
  f->AddOverview("B");
  f->AddOverview("C");
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"A", "B", "C", "Cam1", "Cam2"}));
  p->OnExec = [](QDialog& d) {
    auto& l = dynamic_cast<TListBoxDlg&>(d);
    EXPECT_EQ(l.windowTitle(), "Arrange layout");
    l.SetItems({"C", "A", "B"});
    return int(QDialog::Accepted);
  };
  // Brings the enabled states up to date, since "Arrange" is disabled as long as no overview
  // exists.
  f->pmPopup();
  f->miArrange->trigger();
  EXPECT_EQ(TabTexts(*f), (std::vector<std::string>{"C", "A", "B", "Cam1", "Cam2"}));
  // Entries keep the single images first and the overviews after them, while the tabs show
  // overviews first. With two views the overviews start at entry 2, so the tab order C, A, B is
  // found at entries 2, 3 and 4.
  EXPECT_EQ(f->Entries().Get(2)->Name(), "C");
  EXPECT_EQ(f->Entries().Get(4)->Name(), "B");
}

}  // namespace
}  // namespace zyl
