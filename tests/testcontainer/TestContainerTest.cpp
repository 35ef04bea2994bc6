// The test container's real dialog, offscreen, against the real control library loaded
// through the registration file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "foundation/ui/ScriptedPrompt.h"
#include "platform/com/ComRegistry.h"
#include "testcontainer/TestContainerDlg.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" | ").toStdString() << '}'; }
QT_END_NAMESPACE

using namespace zyl;
namespace fs = std::filesystem;

namespace {

class TContainer : public ::testing::Test {
 protected:
  fs::path dir, oldCwd;
  TScopedPrompt prompt;
  std::unique_ptr<CTestContainerDlg> dlg;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("zyltc" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    setenv("ZYL_COM_REGISTRY", (dir / "Registry.ini").c_str(), 1);
    std::string cmd = std::string(ZYL_BINARY_DIR) + "/bin/zylregsvr " + ZYL_BINARY_DIR + "/lib/libZylOstrel.so > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    oldCwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    dlg.reset();
    fs::current_path(oldCwd);
    unsetenv("ZYL_COM_REGISTRY");
    fs::remove_all(dir);
  }
  void Open(const QString& config = "ZYLImage.vrk") {
    dlg = std::make_unique<CTestContainerDlg>(config);
    dlg->show();
    ASSERT_TRUE(dlg->Control().Created()) << prompt->LastMessage().toStdString();
  }
  // The container's own control of that name (the embedded frame has buttons of the same
  // names on its pages).
  template <class T>
  T* Find(const char* name) {
    T* w = nullptr;
    for (T* c : dlg->findChildren<T*>(name)) {
      bool inFrame = false;
      for (QObject* p = c->parent(); p && !inFrame; p = p->parent()) inFrame = p->objectName() == "ImgView";
      if (!inFrame) {
        w = c;
        break;
      }
    }
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QStringList Lines() {
    QStringList l;
    for (int i = 0; i < dlg->EventList()->count(); ++i) l << dlg->EventList()->item(i)->text();
    return l;
  }
  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
};

}  // namespace

TEST_F(TContainer, StartsTheControlOnTheDefaultFileAndListsTheLoad) {
  EXPECT_EQ(ContainerConfigFile(1, nullptr), "ZYLImage.vrk");
  char a0[] = "prog", a1[] = "my", a2[] = "file.vrk";
  char* argv[] = {a0, a1, a2};
  EXPECT_EQ(ContainerConfigFile(3, argv), "my file.vrk");
  Open();
  EXPECT_EQ(dlg->windowTitle(), "Ostrel Test Container - ZYLImage.vrk");
  // The missing file gets a default camera, which needs a default driver (none here).
  EXPECT_EQ(Lines(), (QStringList{"[  1] INFO Configuration loaded [ZYLImage.vrk]",
                                  "[  0] ERROR No Cameras defined in system"}));
  EXPECT_TRUE(Find<QCheckBox>("cbImage")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbScripts")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbLiveVideo")->isChecked());
  QWidget* frame = dlg->findChild<QWidget*>("ImgView");
  ASSERT_NE(frame, nullptr);  // the control's widget is embedded
  EXPECT_TRUE(frame->isVisible());
}

TEST_F(TContainer, EventLinesCountUpNewestOnTopAndClearRestarts) {
  Open();
  Click("bClear");
  EXPECT_TRUE(Lines().isEmpty());
  auto* cmd = Find<QLineEdit>("eCommand");
  auto* params = Find<QLineEdit>("eParams");
  const char* events[][2] = {{"Info", "first"}, {"Command", "go"}, {"Error", "bad"}};
  for (auto& e : events) {
    cmd->setText(e[0]);
    params->setText(e[1]);
    Click("bExecute");
  }
  EXPECT_EQ(Lines(), (QStringList{"[  2] ERROR bad", "[  1] COMMAND go", "[  0] INFO first"}));
  Click("bClear");
  cmd->setText("");
  params->setText("");
  Click("bExecute");
  EXPECT_EQ(Lines(), QStringList{"[  0] ERROR Unknown ExecuteCmd ,"});
}

TEST_F(TContainer, TabCheckBoxesChangeOnlyTheirOwnBit) {
  Open();
  dlg->Control().SetTabMask(15);
  Click("cbScripts");  // unchecked before: checking sets bit 2 (already set)
  EXPECT_EQ(dlg->Control().GetTabMask(), 15);
  Click("cbScripts");
  EXPECT_EQ(dlg->Control().GetTabMask(), 13);
  Click("cbImage");  // checked at start: clears bit 1
  EXPECT_EQ(dlg->Control().GetTabMask(), 12);
  Click("cbMisc");
  Click("cbMisc");
  EXPECT_EQ(dlg->Control().GetTabMask(), 4);
  dlg->Control().SetTabMask(0);
  Click("cbCamera");
  EXPECT_EQ(dlg->Control().GetTabMask(), 4);
}

TEST_F(TContainer, OpenLoadsTheChosenFileAndCancelOnlyRefreshesTheTitle) {
  Open();
  prompt->FileNames.push_back(QString::fromStdString((dir / "sub" / "other.vrk").string()));
  Click("bOpen");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + (dir / "sub" / "other.vrk").string());
  EXPECT_TRUE(Lines().first().contains("INFO Configuration loaded ["));
  EXPECT_FALSE(Lines().join("\n").contains("CHANGED"));  // loading by ConfigFile fires no change
  Click("bOpen");  // cancelled
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + (dir / "sub" / "other.vrk").string());
}

TEST_F(TContainer, SnapshotAndLiveVideoOnTheSampleRunTheScriptsAndListTheirEvents) {
  fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
  Open(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
  EXPECT_EQ(Lines().size(), 1) << Lines().join(" | ").toStdString();
  auto* snapshot = dlg->findChild<QAction*>("aSnapshot");
  auto* live = dlg->findChild<QAction*>("aLiveVideo");
  ASSERT_TRUE(snapshot && live);
  Click("bClear");
  Click("bSnapshot");
  EXPECT_FALSE(snapshot->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 10000));
  EXPECT_EQ(Lines(), (QStringList{"[  2] INFO Cycle complete", "[  1] COMMAND Image Live", "[  0] COMMAND Image Part"}));

  Click("bClear");
  Click("cbLiveVideo");
  EXPECT_TRUE(live->isChecked());
  EXPECT_FALSE(snapshot->isEnabled());
  // At the stored rate (200 ms) a few cycles follow one another.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines().filter("Cycle complete").size() >= 2; }, 10000));
  Click("cbLiveVideo");
  EXPECT_FALSE(live->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 10000));
  int after = Lines().size();
  QTest::qWait(500);  // stopped: no further cycle
  EXPECT_EQ(Lines().size(), after);
  EXPECT_FALSE(Lines().join("\n").contains("ERROR")) << Lines().join(" | ").toStdString();
}

TEST_F(TContainer, TheTabMaskDecidesWhichPagesOfTheFrameShow) {
  Open();
  auto* tabs = dlg->findChild<QTabBar*>("TabCtrl");
  auto* images = dlg->findChild<QWidget*>("ImageView");
  ASSERT_TRUE(tabs && images);
  EXPECT_FALSE(tabs->isVisible());  // one tab: the page sits on the frame
  EXPECT_TRUE(images->isVisible());
  dlg->Control().SetTabMask(15);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(3), "Misc");
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(images->isVisible());
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(images->isVisible());
  dlg->Control().SetTabMask(0);
  EXPECT_FALSE(images->isVisible());
  EXPECT_EQ(tabs->count(), 0);
}
