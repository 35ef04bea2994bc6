// The tool management dialogs that open centred on the screen, whatever window owns them, and
// the New Tool dialog's class icons.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ToolUiFixture.h"
#include "checker/CheckerClassList.h"
#include "checker/ToolClipboard.h"
#include "tools/data/ui/DataToolFrames.h"
#include "toolui/CheckerToolDlg.h"
#include "toolui/ImportToolsDlg.h"
#include "toolui/SampleDlg.h"
#include "toolui/ToolTemplateView.h"
#include "tests/support/CentredDialogs.h"

namespace zyl::uitest {
namespace {

// Opens the tool management dialogs with a small window as their owner and checks that they centre
// on the screen, then compares the class icons that the New Tool dialog gives a 3D and a flat
// tool. The list and the registered classes come from ToolUiFixture; the 3D class is a stub
// registered in the test.
class CentredDialogsTest : public ToolUiFixture {};

TEST_F(CentredDialogsTest, OpenCentredOnTheScreenAlsoWhenACornerWindowOwnsThem) {
  QWidget owner;
  // Puts the owner in the corner with its centre at (90, 70), so a dialog centred on its owner
  // would be far from the middle of the screen.
  owner.setGeometry(10, 10, 160, 120);
  owner.show();
  TCheckerClipboard clipboard(&list);
  TImportToolsDlg import(&owner, 0, clipboard, {});
  TCheckerClipbrdEditorDlg editor(&owner, &list);
  TSaveToolTemplateDlg save(&owner, nullptr, &list);
  // CreateForOpen hands over a raw pointer, which this owner deletes.
  std::unique_ptr<TSaveToolTemplateDlg> open(TSaveToolTemplateDlg::CreateForOpen(&owner, nullptr, &list));
  TSampleDlg sample(&owner, "Sample");
  zyl::testing::ExpectOpenCentredOnTheScreen({&import, &editor, &save, open.get(), &sample});
}

// A 3D tool class: the New Tool dialog lists it with the other icon.
class TSpatialTestTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TSpatialTestTool";
  // Static, because the dialog has only the class to go by and no tool yet.
  static bool ClassIs3DTool() { return true; }
  std::string ClassName() const override { return ToolClassName; }
  bool Execute(void*) override { return true; }
  void DefineItems() override {}
};

TEST_F(CentredDialogsTest, NewToolDialogMarksThreeDimensionalClassesByTheirIcon) {
  RegisterCheckerTool(9183, ToolClassOf<TSpatialTestTool>(), static_cast<TToolGroup>(0));
  TCheckerToolDlg dlg(nullptr, nullptr, list, CheckerClassList());
  auto* groups = dlg.findChild<QTreeWidget*>("lvGroup");
  auto* tools = dlg.findChild<QTreeWidget*>("lvTool");
  ASSERT_TRUE(groups && tools);
  groups->setCurrentItem(groups->topLevelItem(groups->topLevelItemCount() - 1));  // "All"
  QTreeWidgetItem *spatial = nullptr, *flat = nullptr;
  for (int i = 0; i < tools->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tools->topLevelItem(i);
    // The dialog lists classes without their leading T.
    if (item->text(0) == "SpatialTestTool") spatial = item;
    if (item->text(0) == "DummyTool") flat = item;
  }
  ASSERT_TRUE(spatial && flat);
  // Checked first, as a missing icon would also differ from a present one and let the comparison
  // pass.
  EXPECT_FALSE(spatial->icon(0).isNull());
  EXPECT_FALSE(flat->icon(0).isNull());
  // QIcon has no comparison of its own, so both are drawn at the same size and compared as images.
  const QImage a = spatial->icon(0).pixmap(16, 16).toImage();
  const QImage b = flat->icon(0).pixmap(16, 16).toImage();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zyl::uitest
