/*
 * Checks how the polygon list editor shares polygons with the image widget bound to it. The
 * fixture loads one triangle, selects it with a click and binds the image; each test then clicks
 * the editor's buttons and compares the polygon text. Copied text is tagged with its image, so
 * another image does not see it as its own, while plain clipboard text is open to the editor once
 * its image is gone. Events are processed after clipboard changes, before button states are
 * checked.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

#include "checker/PolygonList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

QPushButton* Button(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

class PolygonClipboardImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clipboard is shared by the whole process, so text left by an earlier test would
    // otherwise decide whether Paste is enabled.
    QGuiApplication::clipboard()->clear();
    TXPolygonList l;
    l.SetPolygonText(l.Add(), "((10;10)(50;10)(50;40))");
    edit.SetPolygons(&l);
    edit.resize(500, 420);
    edit.show();
    auto* list = edit.findChild<QListWidget*>("clbVecNum");
    // The click makes polygon 0 the current one, which the tests then copy, replace or move.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    image = std::make_unique<TOverlayImageWidget>();
    edit.SetClipboardImage(image.get());
  }

  TScopedPrompt prompt;
  TStrArrEdit4 edit;
  // Declared after the editor and so destroyed before it: the editor must cope with its image
  // going first.
  std::unique_ptr<TOverlayImageWidget> image;
};

TEST_F(PolygonClipboardImageTest, CopyGoesToTheImagesClipboardPolygon) {
  ASSERT_TRUE(Button(edit, "bCopy")->isEnabled());
  QTest::mouseClick(Button(edit, "bCopy"), Qt::LeftButton);
  EXPECT_EQ(image->GetClipboardText(), edit.Polygons().GetPolygonText(0));
  EXPECT_TRUE(image->IsOwnClipboardText());
  // another image does not take it as its own
  TOverlayImageWidget other;
  EXPECT_FALSE(other.IsOwnClipboardText());
}

TEST_F(PolygonClipboardImageTest, PasteTakesTheImagesPolygonOnly) {
  TOverlayImageWidget other;
  other.SetClipboardText("((1;1)(2;2)(3;1))");
  QCoreApplication::processEvents();
  // the clipboard holds another image's polygon: nothing for this editor's image
  EXPECT_EQ(image->GetClipboardText(), "");
  EXPECT_FALSE(Button(edit, "bPaste")->isEnabled());

  image->SetClipboardText("((5;6)(7;8)(9;6)(7;4))");
  QCoreApplication::processEvents();
  ASSERT_TRUE(Button(edit, "bPaste")->isEnabled());
  QTest::mouseClick(Button(edit, "bPaste"), Qt::LeftButton);
  const std::string text = edit.Polygons().GetPolygonText(0);
  // Each point holds one semicolon, so 4 means the pasted polygon replaced the triangle; appending
  // its points would give 7.
  EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 4) << text;
  EXPECT_NE(edit.Polygons().GetPolygonText(0).find("(9;6)"), std::string::npos);
  EXPECT_TRUE(prompt->Messages().isEmpty());
}

TEST_F(PolygonClipboardImageTest, MoveUsesTheImagesPointsAndAGoneImageIsForgotten) {
  // A single point is enough for a move, and afterwards one vertex of the triangle lies on it.
  image->SetClipboardText("((100;200))");
  QCoreApplication::processEvents();
  ASSERT_TRUE(Button(edit, "bMove")->isEnabled());
  QTest::mouseClick(Button(edit, "bMove"), Qt::LeftButton);
  EXPECT_NE(edit.Polygons().GetPolygonText(0).find("(100;200)"), std::string::npos);

  // The editor does not own the image. Once the image is destroyed the editor must report null,
  // not a dangling pointer.
  image.reset();
  EXPECT_EQ(edit.ClipboardImage(), nullptr);
  // back on the plain clipboard
  QGuiApplication::clipboard()->setText("((1;2)(3;4)(5;6))");
  QCoreApplication::processEvents();
  ASSERT_TRUE(Button(edit, "bPaste")->isEnabled());
  QTest::mouseClick(Button(edit, "bPaste"), Qt::LeftButton);
  EXPECT_NE(edit.Polygons().GetPolygonText(0).find("(5;6)"), std::string::npos);
}

}  // namespace
}  // namespace zyl
