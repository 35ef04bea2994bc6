// The overlay image's popup menu: which entries show and are enabled, the per-popup "Edit"
// and "Details" entries, and every command, chosen through a right click.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include "ViewsUiFixture.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/Clipboard.h"

namespace zyl {
namespace {

using namespace zyl::test;

// The member order matters. The widget is built on the raw pointer of `bmp`, so `bmp` is declared
// first and, since members are destroyed in reverse, outlives the widget. Tests that attach their
// own local overlays take them off again at the end, because the widget lives longer than a test
// body's locals.
struct PopupFixture : ::testing::Test {
  std::unique_ptr<TXBitmap> bmp = GreyBitmap(400, 400);
  TOverlayImageWidget w{nullptr, bmp.get()};
  TScopedPrompt prompt;
  void SetUp() override {
    // The clipboard is shared beyond one test, so text left by an earlier one could change which
    // entries are enabled here.
    ClearClipboard();
    Show(w, 400, 400);
  }
  // Looks an entry up by its text; for entries with a shortcut the tests pass the tab and the
  // shortcut too. A miss is recorded with the caption but does not stop the test, and the null
  // pointer goes back to the caller, which uses it directly.
  QAction* E(const char* caption) {
    QAction* a = w.FindMenuEntry(QString::fromUtf8(caption));
    EXPECT_NE(a, nullptr) << caption;
    return a;
  }
  // Right click at `at`; chooses the entry with that caption when given (and enabled).
  void RightClick(QPoint at, const char* choose = nullptr) {
    // The lookup runs when the popup is put up, so it sees the entries as that popup has set them.
    // An entry that is missing, hidden or disabled is not triggered and nothing is reported here;
    // the test notices only that the command had no effect. The callback stays installed after the
    // click until the next call replaces it.
    prompt->OnPopup = [this, choose](QMenu&) -> QAction* {
      if (!choose) return nullptr;
      QAction* a = w.FindMenuEntry(QString::fromUtf8(choose));
      if (!a || !a->isVisible() || !a->isEnabled()) return nullptr;
      a->trigger();
      return a;
    };
    Click(&w, Qt::RightButton, {}, at);
  }
  // Reads the entries in front of the first separator. The built-in menu starts with a separator,
  // so a popup that adds no "Edit" entries yields an empty list. The entries stay readable after
  // the popup has closed.
  QStringList EditEntries() {
    QStringList s;
    for (QAction* a : w.PopupMenu()->actions()) {
      if (a->isSeparator()) break;
      s << a->text();
    }
    return s;
  }
};

TEST_F(PopupFixture, BuiltInOrderWithGroupIndices) {
  QStringList top;
  for (QAction* a : w.PopupMenu()->actions()) top << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(top, (QStringList{"-", "Add point to Clipboard\tCtrl+LMouse", "Reset Clipboard\tShift+Ctrl+RMouse",
                              "Copy object", "Clipboard", "-", "Set measure origin", "Measure", "Freeze", "Show info",
                              "-", "Copy shown image without graphics", "Save shown image without graphics", "-",
                              "Copy shown image with graphics", "Save shown image with graphics", "-", "Paste",
                              "Load from file...", "-", "-", "Show details", "Details", "Referencesystem", "-", "Info",
                              "Show Histogram", "Show Pan View", "Auto Panning", "Pointing precision", "Help"}));
  // A group index is a position in the top-level list above, separators counted: 0 is "Add point
  // to Clipboard" at 1, 9 is "Referencesystem" at 23 and 11 is "Help" at 30. A group past the last
  // gives -1.
  EXPECT_EQ(w.MenuGroupIndex(0), 1);
  EXPECT_EQ(w.MenuGroupIndex(9), 23);
  EXPECT_EQ(w.MenuGroupIndex(11), 30);
  EXPECT_EQ(w.MenuGroupIndex(12), -1);
  QStringList clip;
  for (QAction* a : E("Clipboard")->menu()->actions()) clip << a->text();
  EXPECT_EQ(clip.size(), 12);
  EXPECT_EQ(clip.front(), "Copy X");
  EXPECT_EQ(clip.back(), "Export");
}

TEST_F(PopupFixture, ViewOptionsHideAndDisable) {
  // 3023 has bits 0 to 3, 6 to 9 and 11 set, so bits 4, 5 and 10 are clear and three entries are
  // hidden. The others stay visible, some of them disabled because the clipboard holds no points
  // yet.
  w.SetOptions(3023);
  RightClick({50, 50});
  ASSERT_EQ(prompt->Records.back().Kind, TScriptedPrompt::TRecord::TKind::Popup);
  for (const char* hidden : {"Paste", "Load from file...", "Info"}) EXPECT_FALSE(E(hidden)->isVisible()) << hidden;
  EXPECT_TRUE(E("Copy shown image with graphics")->isVisible());
  EXPECT_FALSE(E("Copy shown image with graphics")->isEnabled());
  EXPECT_FALSE(E("Smooth")->isEnabled());
  EXPECT_FALSE(E("Freeze")->isEnabled());
  EXPECT_FALSE(E("Help")->isEnabled());
  EXPECT_TRUE(E("Show Histogram")->isVisible());
  // Three points are enough for "Smooth"; the two points set further down are not, though a single
  // point can still be removed. Each change needs a new right click, because the entries are
  // brought up to date for a popup.
  w.SetClipboardText("{(1;1)(2;2)(3;3)}");
  RightClick({50, 50});
  EXPECT_TRUE(E("Copy shown image with graphics")->isEnabled());
  EXPECT_TRUE(E("Smooth")->isEnabled());
  EXPECT_TRUE(E("Export")->isEnabled());
  // Text set directly through the widget leaves nothing to undo.
  EXPECT_TRUE(E("Undo")->isEnabled() == false);
  w.SetClipboardText("{(1;1)(2;2)}");
  RightClick({50, 50});
  EXPECT_FALSE(E("Smooth")->isEnabled());
  EXPECT_TRUE(E("Remove point\tShift+RMouse")->isEnabled());
  auto colour = ColourBitmap(10, 10, pf24bit, 1, 2, 3);
  w.SetBitmap(colour.get());
  RightClick({50, 50});
  EXPECT_FALSE(E("Show Histogram")->isVisible());
  // 70 has only bits 1, 2 and 6 set. The whole "Clipboard" submenu goes, and of the two copy
  // commands only the one without graphics stays.
  w.SetOptions(70);
  RightClick({50, 50});
  EXPECT_FALSE(E("Clipboard")->isVisible());
  EXPECT_FALSE(E("Copy shown image with graphics")->isVisible());
  EXPECT_TRUE(E("Copy shown image without graphics")->isVisible());
}

// All markers lie on one point, so a single right click hits every visible overlay attached so
// far.
TEST_F(PopupFixture, EditEntriesLastAttachedFirstAtMostTen) {
  std::vector<std::unique_ptr<TOverlay>> ovs;
  for (int i = 0; i < 12; ++i) {
    ovs.push_back(std::make_unique<TOverlay>("O" + std::to_string(i)));
    ovs.back()->AddMarker({100, 100}, 1, 0xFF, 3);
  }
  std::vector<TOverlay*> edited;
  w.OnEditOverlay = [&](TOverlayImageWidget&, TOverlay* o) { edited.push_back(o); };
  for (int i = 0; i < 3; ++i) w.AddOverlay(ovs[i].get());
  RightClick({100, 100});
  EXPECT_EQ(EditEntries(), (QStringList{"Edit O2", "Edit O1", "Edit O0"}));
  // No marker is near this point, so the entries of the popup before must be gone as well.
  RightClick({300, 300});
  EXPECT_TRUE(EditEntries().isEmpty());
  // The callback decides per overlay whether it gets an entry. O1 is refused, and the rest keep
  // their order.
  w.OnCanEditOverlay = [](TOverlayImageWidget&, TOverlay* o) { return o->name != "O1"; };
  RightClick({100, 100}, "Edit O0");
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], ovs[0].get());
  EXPECT_EQ(EditEntries(), (QStringList{"Edit O2", "Edit O0"}));
  w.OnCanEditOverlay = nullptr;
  // O2 is hidden while nine more overlays are attached, then shown again. Its place must still
  // follow from when it was attached: last first, O11 down to O2 makes ten entries, and O1 and O0
  // fall off the end.
  ovs[2]->SetVisible(false);
  for (int i = 3; i < 12; ++i) w.AddOverlay(ovs[i].get());
  ovs[2]->SetVisible(true);
  RightClick({100, 100});
  const QStringList e = EditEntries();
  ASSERT_EQ(e.size(), 10);
  EXPECT_EQ(e.front(), "Edit O11");
  EXPECT_EQ(e.back(), "Edit O2");
  for (auto& o : ovs) w.RemoveOverlay(o.get());
}

// Two markers share a name and one overlay has no items, to show that "Details" lists names rather
// than items and gives an empty overlay no submenu.
TEST_F(PopupFixture, DetailsListNamesOnceAndToggleVisibility) {
  TOverlay o("Tool");
  o.AddMarker({10, 10}, 1, 0xFF, 3)->name = "Edge";
  o.AddMarker({20, 20}, 1, 0xFF, 3)->name = "Edge";
  o.AddMarker({30, 30}, 1, 0xFF, 3)->name = "Centre";
  TOverlay empty("Empty");
  w.SetOptions(3023);
  RightClick({50, 50});
  EXPECT_FALSE(E("Details")->isEnabled());  // no overlay yet
  w.AddOverlay(&o);
  w.AddOverlay(&empty);
  RightClick({50, 50});
  QMenu* details = E("Details")->menu();
  ASSERT_EQ(details->actions().size(), 1);
  QMenu* tool = details->actions()[0]->menu();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(details->actions()[0]->text(), "Tool");
  QStringList items;
  for (QAction* a : tool->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Edge", "Centre"}));
  EXPECT_TRUE(tool->actions()[0]->isChecked());
  // One entry stands for all items of that name, so triggering it hides both "Edge" markers and
  // leaves "Centre" shown. It also highlights the overlay, until the mouse next moves over the
  // widget.
  tool->actions()[0]->trigger();
  EXPECT_FALSE(o.GetItem(0)->GetVisible());
  EXPECT_FALSE(o.GetItem(1)->GetVisible());
  EXPECT_TRUE(o.GetItem(2)->GetVisible());
  EXPECT_EQ(w.HighlightedOverlay(), &o);
  Move(&w, {60, 60});
  EXPECT_EQ(w.HighlightedOverlay(), nullptr);
  RightClick({50, 50});
  // The submenu is fetched afresh here, since the pointers taken earlier belong to the previous
  // popup.
  EXPECT_FALSE(E("Details")->menu()->actions()[0]->menu()->actions()[0]->isChecked());
  w.RemoveOverlay(&o);
  w.RemoveOverlay(&empty);
}

// Overlay items may carry the same text as built-in entries. Finding and updating an entry by its
// caption must not land on such an item, and the item's state must not spill over to the entry.
TEST_F(PopupFixture, DetailsItemsNamedLikeEntriesLeaveTheEntriesAlone) {
  TOverlay o("Tool");
  o.AddMarker({10, 10}, 1, 0xFF, 3)->name = "Show Histogram";
  o.AddMarker({20, 20}, 1, 0xFF, 3)->name = "Info";
  auto colour = ColourBitmap(400, 400, pf24bit, 10, 20, 30);
  w.SetBitmap(colour.get());  // no histogram for a colour image
  w.SetOptions(3023 & ~(1 << 10));  // no "Info"
  w.AddOverlay(&o);
  // With the histogram off, its entry is unchecked, whereas the overlay items are visible and so
  // checked. A mix-up between the two would show in the checks below.
  w.ShowHistogram = false;
  RightClick({50, 50});
  RightClick({50, 50});  // the first popup's "Details" items are in the menu now
  QMenu* tool = E("Details")->menu()->actions()[0]->menu();
  ASSERT_EQ(tool->actions().size(), 2);
  for (QAction* item : tool->actions()) {
    EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    EXPECT_TRUE(item->isChecked()) << item->text().toStdString();  // the items are shown
  }
  QAction* histogram = E("Show Histogram");
  EXPECT_EQ(histogram->menu(), nullptr);
  // A property that was never set reads as an invalid QVariant, so this shows that the built-in
  // entry was not marked as a "Details" item.
  EXPECT_FALSE(histogram->property("zylDetailsOverlay").isValid());
  EXPECT_FALSE(histogram->isVisible());
  EXPECT_FALSE(E("Info")->isVisible());
  w.RemoveOverlay(&o);
  // The local `colour` ends with this test, so the widget goes back to the fixture's bitmap first.
  w.SetBitmap(bmp.get());
}

TEST_F(PopupFixture, MeasuringAndDisplayCommands) {
  // Image x runs down the widget and y runs across it, each half a pixel less than the click:
  // widget (101, 51) becomes image (50.5;100.5). A new measurement starts with its end on its
  // origin.
  RightClick({101, 51}, "Set measure origin");
  EXPECT_TRUE(w.IsMeasuring());
  EXPECT_FLOAT_EQ(w.MeasureOrigin().x, 50.5f);
  EXPECT_FLOAT_EQ(w.MeasureEnd().y, 100.5f);
  RightClick({50, 50}, "Freeze");
  EXPECT_TRUE(w.IsFrozen());
  // Choosing "Measure" while measuring ends it and lifts the freeze with it.
  RightClick({50, 50}, "Measure");
  EXPECT_FALSE(w.IsMeasuring());
  EXPECT_FALSE(w.IsFrozen());
  RightClick({50, 50}, "Show info");
  EXPECT_TRUE(w.IsShowingInfo());
  RightClick({50, 50}, "Show details");
  EXPECT_FALSE(w.ShowOverlays());
  RightClick({50, 50}, "Show details");
  EXPECT_TRUE(w.ShowOverlays());
  RightClick({50, 50}, "Show Histogram");
  EXPECT_TRUE(w.ShowHistogram);
  RightClick({50, 50}, "Show Pan View");
  EXPECT_FALSE(w.ShowPanView());
  // The setting is static, shared by all widgets, so it is toggled twice and ends switched on.
  RightClick({50, 50}, "Auto Panning");
  EXPECT_FALSE(TOverlayImageWidget::AutoPanning());
  RightClick({50, 50}, "Auto Panning");
  EXPECT_TRUE(TOverlayImageWidget::AutoPanning());
  // Input outside the range is clamped, not refused: 50 gives 10, and 1 gives 3.
  prompt->Inputs = {QString("50")};
  RightClick({50, 50}, "Pointing precision");
  EXPECT_EQ(prompt->Records[prompt->Records.size() - 1].Text, "Pixels [3..10]");
  EXPECT_EQ(HitTolerance(), 10);
  prompt->Inputs = {QString("1")};
  RightClick({50, 50}, "Pointing precision");
  EXPECT_EQ(HitTolerance(), 3);
  // A text that is no integer changes nothing and reports nothing.
  const size_t before = prompt->Messages().size();
  prompt->Inputs = {QString("7x")};
  RightClick({50, 50}, "Pointing precision");
  EXPECT_EQ(HitTolerance(), 3);
  EXPECT_EQ(prompt->Messages().size(), before);
  w.SetOptions(0xFFFF);
  RightClick({50, 50}, "Info");
  EXPECT_EQ(prompt->LastMessage(), "Size 400x400\nDepth 8 Bit");
  EXPECT_EQ(prompt->Records.back().Title, "Bitmap info");
}

TEST_F(PopupFixture, ClipboardCommands) {
  w.SetOptions(3023);
  RightClick({101, 51}, "Add point to Clipboard\tCtrl+LMouse");
  EXPECT_EQ(ClipText(), "{(50.5;100.5)}");
  RightClick({201, 51}, "Add point to Clipboard\tCtrl+LMouse");
  RightClick({201, 151}, "Add point to Clipboard\tCtrl+LMouse");
  // The click maps to (151.5;200.5), one pixel from the vertex at (150.5;200.5), which moves
  // there.
  RightClick({201, 152}, "Move point\tShift+Ctrl+LMouse");
  EXPECT_EQ(ClipText(), "{(50.5;100.5)(50.5;200.5)(151.5;200.5)}");
  // The click maps to (50.5;150.5), on the edge between the first two points, so the new point
  // goes between them and not at the end.
  RightClick({151, 51}, "Insert point\tShift+LMouse");
  EXPECT_EQ(ClipText(), "{(50.5;100.5)(50.5;150.5)(50.5;200.5)(151.5;200.5)}");
  RightClick({151, 51}, "Remove point\tShift+RMouse");
  RightClick({151, 51}, "Remove last point\tCtrl+RMouse");
  EXPECT_EQ(ClipText(), "{(50.5;100.5)(50.5;200.5)}");
  // Undo takes back one step: the last point returns, but the inserted one stays removed.
  RightClick({50, 50}, "Undo");
  EXPECT_EQ(ClipText(), "{(50.5;100.5)(50.5;200.5)(151.5;200.5)}");
  // Curly brackets mark an open line, square brackets a closed polygon.
  RightClick({50, 50}, "Closed polygon");
  EXPECT_EQ(ClipText(), "[(50.5;100.5)(50.5;200.5)(151.5;200.5)]");
  RightClick({50, 50}, "Smooth");
  EXPECT_NE(ClipText(), "[(50.5;100.5)(50.5;200.5)(151.5;200.5)]");
  RightClick({50, 50}, "Undo");
  // Simplifying must leave this triangle unchanged.
  RightClick({50, 50}, "Simplify");
  EXPECT_EQ(ClipText(), "[(50.5;100.5)(50.5;200.5)(151.5;200.5)]");
  RightClick({50, 50}, "Export");
  EXPECT_FALSE(w.IsOwnClipboardText());
  RightClick({50, 50}, "Reset Clipboard\tShift+Ctrl+RMouse");
  EXPECT_EQ(ClipText(), "");
  EXPECT_TRUE(w.UndoList().empty());
  // The click maps to (20.5;10.5). Coordinates copied this way are plain text without brackets, so
  // the clipboard overlay stays empty.
  RightClick({11, 21}, "Copy X");
  EXPECT_EQ(ClipText(), "20.5");
  RightClick({11, 21}, "Copy Y");
  EXPECT_EQ(ClipText(), "10.5");
  RightClick({11, 21}, "Copy point");
  EXPECT_EQ(ClipText(), "20.5;10.5");
  EXPECT_EQ(w.ClipboardOverlay().GetCount(), 0);
  TOverlay o("Tool");
  o.AddPolygon(std::vector<XYf>{{100, 100}, {100, 300}, {300, 300}});
  w.AddOverlay(&o);
  // The click maps to (100.5;199.5), half a pixel from the edge between (100;100) and (100;300),
  // so it hits the polygon. The later click at (5, 390) is far from every edge.
  RightClick({200, 101}, "Copy object");
  EXPECT_EQ(ClipText(), "[(100;100)(100;300)(300;300)]");
  RightClick({5, 390});
  EXPECT_FALSE(E("Copy object")->isEnabled());
  w.RemoveOverlay(&o);
}

TEST_F(PopupFixture, ReferenceSystemEntries) {
  // The first function turns pixels into millimetres, the second turns them back.
  w.AddReferenceSystem("mm", [](TOverlayImageWidget&, const std::string&, XYf& p) { p = {p.x / 10, p.y / 10}; },
                       [](TOverlayImageWidget&, const std::string&, XYf& p) { p = {p.x * 10, p.y * 10}; });
  w.SetClipboardText("{(10;20)(30;40)}");
  RightClick({50, 50}, "mm");
  EXPECT_EQ(w.GetReferenceSystem(), "mm");
  // Switching the system rewrites the clipboard text, (10;20) becoming (1;2), while the overlay
  // drawn from it stays in pixels. The check on its vertex allows for float rounding.
  EXPECT_EQ(ClipText(), "{(1;2)(3;4)}");
  EXPECT_TRUE(E("mm")->isChecked());
  EXPECT_FALSE(E("Pixels")->isChecked());
  const auto* p = dynamic_cast<const TOverlayPolygon*>(w.ClipboardOverlay().GetItem(0));
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->vertices[1].point.x, 30, 1e-4);
  RightClick({11, 21}, "Copy point");
  EXPECT_EQ(ClipText(), "2.05;1.05");
  RightClick({50, 50}, "Pixels");
  EXPECT_EQ(w.GetReferenceSystem(), "Pixels");
}

TEST_F(PopupFixture, ImageTransfers) {
  QTemporaryDir dir;
  w.ZoomTo({{10, 20}, {110, 120}});
  RightClick({50, 50}, "Copy shown image without graphics");
  auto copied = PasteBitmapFromClipboard();
  ASSERT_TRUE(copied);
  // The zoomed part runs from 10 to 110 and from 20 to 120, so the copy is 100 pixels wide, not
  // the full 400.
  EXPECT_EQ(copied->Width(), 100);
  EXPECT_EQ(copied->ScanLine(0)[0], 30);
  prompt->FileNames = {dir.filePath("shown.png")};
  RightClick({50, 50}, "Save shown image without graphics");
  // The name chosen ended in .png, yet the file is written as .bmp; the .jpeg name further down is
  // kept.
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("shown.bmp")));
  EXPECT_EQ(prompt->Records.back().Kind, TScriptedPrompt::TRecord::TKind::SaveFile);
  EXPECT_TRUE(prompt->Records.back().Picture);  // the save dialog with a picture preview
  EXPECT_EQ(w.SaveFolder, dir.path().toStdString());
  prompt->FileNames = {dir.filePath("screen.jpeg")};
  w.SetOptions(0xFFFF);
  // The clipboard points count as graphics, which the commands with graphics need in order to be
  // enabled.
  w.SetClipboardText("{(1;1)(50;50)}");
  RightClick({50, 50}, "Save shown image with graphics");
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("screen.jpeg")));
  RightClick({50, 50}, "Copy shown image with graphics");
  auto screen = PasteBitmapFromClipboard();
  ASSERT_TRUE(screen);
  // With graphics, the copy has the widget's width and 24 bits, not the zoomed part's 100 pixels
  // and the bitmap's 8 bits.
  EXPECT_EQ(screen->Width(), 400);
  EXPECT_EQ(screen->PixelFormat(), pf24bit);
  // Paste the shown part back: the image takes its contents and its new size.
  auto part = GreyBitmap(30, 20, 99);
  CopyBitmapToClipboard(*part);
  RightClick({50, 50});
  EXPECT_TRUE(E("Paste")->isEnabled());
  w.PastePixelFormat = pf8bit;
  RightClick({50, 50}, "Paste");
  // Pasting changes the fixture's own bitmap instead of swapping in another, and drops the zoom
  // made at the start.
  EXPECT_EQ(bmp->Width(), 30);
  EXPECT_EQ(w.ZoomDepth(), 0);
  // Load from file: the chosen file is read into the bitmap.
  auto big = GreyBitmap(64, 48, 5);
  big->SaveToFile(dir.filePath("in.bmp").toStdString());
  std::string loaded;
  // The handler only notes the file name and leaves the bitmap argument alone, and the file is
  // still read into `bmp`.
  w.OnLoadBitmap = [&](TOverlayImageWidget&, const std::string& f, TBitmap*&) { loaded = f; };
  prompt->FileNames = {dir.filePath("in.bmp")};
  RightClick({50, 50}, "Load from file...");
  EXPECT_EQ(prompt->Records.back().Kind, TScriptedPrompt::TRecord::TKind::OpenFile);
  EXPECT_TRUE(prompt->Records.back().Picture);  // the open dialog with a picture preview
  EXPECT_EQ(loaded, dir.filePath("in.bmp").toStdString());
  EXPECT_EQ(bmp->Width(), 64);
  // A file that does not load is reported, the image keeps showing.
  QFile bad(dir.filePath("bad.bmp"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a bitmap");
  // Closing flushes the text to disk before the widget reads the file.
  bad.close();
  prompt->FileNames = {dir.filePath("bad.bmp")};
  RightClick({50, 50}, "Load from file...");
  EXPECT_FALSE(prompt->LastMessage().isEmpty());
}

TEST_F(PopupFixture, EmptyImageDisablesImageEntries) {
  w.SetBitmap(nullptr);
  RightClick({50, 50});
  EXPECT_FALSE(E("Set measure origin")->isEnabled());
  EXPECT_FALSE(E("Copy shown image without graphics")->isEnabled());
  // These two are settings that need no image, so they stay available.
  EXPECT_TRUE(E("Auto Panning")->isEnabled());
  EXPECT_TRUE(E("Pointing precision")->isEnabled());
  // Copying without a bitmap clears the clipboard.
  PutPlain("x");
  w.CopyToClipboard(true);
  EXPECT_EQ(ClipText(), "");
}

}  // namespace
}  // namespace zyl
