// The frames of the polygon-list tools (Blob2, Blob3, MultiBlob, MultiIntensity) while they are
// open: commands reach the editor or refresh it, "Save" writes the list whatever the "Add
// polygon" numbers hold.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ToolClipboard.h"
#include "foundation/TextForms.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/support/ToolChecks.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/MultiBlob.h"
#include "tools/blob/MultiIntensity.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/PolygonRoiPage.h"

namespace zyl {
namespace {

constexpr const char* kSquare = "[(0;0)(0;10)(10;10)(10;0)]";

template <class T>
class PolygonListFrames : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<T*>(list.AddTool(0, T::ToolClassName, "P"));
    ASSERT_TRUE(tool);
    tool->Polygons.SetPolygonsText(kSquare);
    OpenFrame(*tool, QSize(900, 700));
  }
  TStrArrEdit4* Editor() { return Find<TStrArrEdit4>("StrArrEdit"); }
  void ShowSheet(const char* sheet) {
    ShowPage(sheet);
    Find<QTabWidget>("pcROI")->setCurrentWidget(Find<QWidget>(sheet));
  }
  TChecker list;
  T* tool = nullptr;
};

using TPolygonListTools = ::testing::Types<TBlob2, TBlob3, TMultiBlob, TMultiIntensity>;
TYPED_TEST_SUITE(PolygonListFrames, TPolygonListTools);

// A region set by command goes to the editor's active polygon, not into the tool's list.
TYPED_TEST(PolygonListFrames, SetRoiGoesToTheEditorsActivePolygon) {
  this->ShowSheet("tsROIPolys");
  ClipboardText().SetText("{(1;1)(1;5)(5;5)(5;1)}");
  EXPECT_TRUE(test::RunCmd(*this->tool, "SET;OBJECT=ROI;NUMBER=3;VALUE={(1;1)(1;5)(5;5)(5;1)}"));
  EXPECT_EQ(this->tool->Polygons.Count(), 1);  // no polygons appended up to 3
  ASSERT_EQ(this->Editor()->Polygons().Count(), 1);
  EXPECT_TRUE(SameXYfArr(this->Editor()->Polygons().GetPoints(0), XYfArr{{1, 1}, {1, 5}, {5, 5}, {5, 1}}));
}

// "ADDPOLYGON" clicks the frame's "Add" (from its own sheet).
TYPED_TEST(PolygonListFrames, AddPolygonAddsInTheFrame) {
  this->ShowSheet("tsAdd");
  this->SetText("eX", "50");
  this->SetText("eY", "60");
  this->SetText("edX", "20");
  this->SetText("edY", "10");
  EXPECT_TRUE(test::RunCmd(*this->tool, "ADDPOLYGON"));
  ASSERT_EQ(this->Editor()->Polygons().Count(), 2);
  EXPECT_TRUE(SameXYfArr(this->Editor()->Polygons().GetPoints(1), XYfArr{{40, 55}, {60, 55}, {60, 65}, {40, 65}}));
  this->Apply();
  EXPECT_EQ(this->tool->Polygons.Count(), 2);
}

// Commands that change the list show it in the open frame, so the next apply keeps them.
TYPED_TEST(PolygonListFrames, ListCommandsRefreshTheFrame) {
  this->ShowSheet("tsAdd");
  EXPECT_TRUE(test::RunCmd(*this->tool, "ADD;OBJECT=ROI;VALUE={(0;0)(0;4)(4;4)}"));
  EXPECT_EQ(this->Editor()->Polygons().Count(), 2);
  EXPECT_TRUE(test::RunCmd(*this->tool, "DELETEALL"));
  EXPECT_EQ(this->Editor()->Polygons().Count(), 0);
  this->Apply();
  EXPECT_EQ(this->tool->Polygons.Count(), 0);
}

// "Save" copies only the editor's list: a bad "Add polygon" number does not stop it.
TYPED_TEST(PolygonListFrames, SaveWritesTheListWhateverTheAddNumbers) {
  TScopedPrompt prompt;
  QTemporaryDir dir;
  this->list.BasePath = dir.path().toStdString();  // names are taken inside the configuration's folder
  const QString name = dir.filePath("polygons.txt");
  this->SetText("edX", "not a number");
  this->SetText("eFilename", "polygons.txt");
  ASSERT_NO_THROW(QTest::mouseClick(this->template Find<QPushButton>("bSave"), Qt::LeftButton));
  EXPECT_TRUE(prompt->Messages().isEmpty());
  std::ifstream in(name.toStdString());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), this->tool->Polygons.GetPolygonsText());
  EXPECT_FALSE(text.str().empty());
}

// The two tools that place a reference show and apply the result reference; the others
// have no such group.
TYPED_TEST(PolygonListFrames, ResultReferenceGroup) {
  auto* ref = dynamic_cast<TBlob2*>(this->list.AddTool(0, "TBlob2", "Ref"));
  ASSERT_TRUE(ref);
  this->tool->SetReference(ref);
  this->tool->SetResultReference(ref);
  this->OpenFrame(*this->tool, QSize(900, 700));
  constexpr bool shown = std::is_same_v<TypeParam, TBlob2> || std::is_same_v<TypeParam, TBlob3>;
  EXPECT_EQ(!this->template Find<QGroupBox>("gbResultReference")->isHidden(), shown);
  if constexpr (shown) {
    ASSERT_TRUE(this->Choose("cbResultReference", "<Pixels>"));
    this->Apply();
    EXPECT_EQ(this->tool->ResultReference(), nullptr);
    EXPECT_EQ(this->tool->Reference(), ref);
  }
}

}  // namespace
}  // namespace zyl
