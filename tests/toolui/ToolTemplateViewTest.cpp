// The template view: local before shared, enabling of the commands, one-line descriptions,
// sorting.
#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "checker/ToolTemplates.h"
#include "toolui/ToolTemplateView.h"
#include "ToolUiFixture.h"

namespace zyl::uitest {

// Sets up three templates that differ in place, class and age: Old (scalar, local, 48 hours), New
// (text, local, 1 hour) and Shared (scalar, shared, 24 hours). The tests rely on these
// differences, so changing one here shifts expected row orders and enabled commands.
class TemplateViewTest : public ToolUiFixture {
 protected:
  void SetUp() override {
    // The base must run first: it registers the tool classes that Add needs and sets the folders
    // the templates are saved to.
    ToolUiFixture::SetUp();
    scalar = Add("TExternalScalar", "S");
    text = Add("TExternalText", "T");
    ASSERT_TRUE(SaveToolTemplate(*scalar, TemplateFileName(list.TemplateFolder(), "Old"), "\"two words\",next"));
    ASSERT_TRUE(SaveToolTemplate(*text, TemplateFileName(list.TemplateFolder(), "New"), "b"));
    ASSERT_TRUE(SaveToolTemplate(*scalar, TemplateFileName(ToolTemplateFolder(), "Shared"), "c"));
    using namespace std::chrono_literals;
    const auto now = std::filesystem::file_time_type::clock::now();
    // Explicit times spaced by hours keep the date order independent of how fast the files were
    // written.
    std::filesystem::last_write_time(TemplateFileName(list.TemplateFolder(), "Old"), now - 48h);
    std::filesystem::last_write_time(TemplateFileName(list.TemplateFolder(), "New"), now - 1h);
    std::filesystem::last_write_time(TemplateFileName(ToolTemplateFolder(), "Shared"), now - 24h);
    // The lists are read again only after the files and their times are in place, and the view is
    // attached last, so it starts from the final state.
    templates.SetFolder("");
    templates.SetFolder(list.TemplateFolder());
    ToolTemplateList().Refresh();
    view.SetChecker(&list);
  }
  // Returns names in the current row order, which is what the sorting tests compare.
  QStringList Names() const {
    QStringList out;
    for (int i = 0; i < view.lv->topLevelItemCount(); ++i)
      out << view.lv->topLevelItem(i)->text(TToolTemplateView::colName);
    return out;
  }
  // Replaces the selection rather than adding to it. A name without a row is skipped silently, and
  // a name found in several rows selects them all.
  void Select(std::initializer_list<const char*> names) {
    view.lv->clearSelection();
    for (const char* n : names)
      for (int i = 0; i < view.lv->topLevelItemCount(); ++i)
        if (view.lv->topLevelItem(i)->text(TToolTemplateView::colName) == n)
          view.lv->topLevelItem(i)->setSelected(true);
  }
  TCustomCheckerTool* scalar = nullptr;
  TCustomCheckerTool* text = nullptr;
  // As a member of the derived class, the view is destroyed before the base's tool list and
  // templates that it shows.
  TToolTemplateView view;
};

TEST_F(TemplateViewTest, LocalTemplatesComeFirstWithOneLineDescriptions) {
  ASSERT_EQ(view.lv->topLevelItemCount(), 3);
  EXPECT_EQ(Names().last(), "Shared");
  // Each item of the quoted, comma-separated text is followed by a space, hence the one at the
  // end.
  EXPECT_EQ(TToolTemplateView::DescriptionLine("\"two words\",next"), "two words next ");
  EXPECT_FALSE(view.aSharedDir->isVisible());
}

TEST_F(TemplateViewTest, MixedSelectionDisablesCopyAndMove) {
  // One local and one shared template have no common target for copying or moving, while deleting
  // needs none.
  Select({"Old", "Shared"});
  view.UpdateActions();
  EXPECT_FALSE(view.aCopy->isEnabled());
  EXPECT_FALSE(view.aMove->isEnabled());
  EXPECT_FALSE(view.aRename->isEnabled());
  EXPECT_TRUE(view.aDelete->isEnabled());
  // Two templates from the same place can be copied together, so it is the mix and not the number
  // that blocked copying.
  Select({"Old", "New"});
  view.UpdateActions();
  EXPECT_TRUE(view.aCopy->isEnabled());
}

TEST_F(TemplateViewTest, AUsedTemplateCanBeCopiedButNotMovedOrDeleted) {
  // Assigning the template to a tool in the list is what raises its use count to 1.
  scalar->SetTemplate(templates.FindTemplate("Old"));
  Select({"Old"});
  view.UpdateActions();
  EXPECT_EQ(view.UseCount(templates.FindTemplate("Old")), 1);
  EXPECT_TRUE(view.aCopy->isEnabled());
  EXPECT_FALSE(view.aMove->isEnabled());
  EXPECT_FALSE(view.aDelete->isEnabled());
  prompt->Answers = {mrYes};
  view.aCopyExecute();
  // The copy of a local template goes to the shared folder, which then holds two; the original
  // stays, so the view grows from three rows to four.
  EXPECT_EQ(ToolTemplateList().Count(), 2);
  EXPECT_EQ(Names().size(), 4);
}

TEST_F(TemplateViewTest, DeleteAsksAndRemovesTheFiles) {
  Select({"New"});
  prompt->Answers = {mrNo};
  view.aDeleteExecute();
  EXPECT_EQ(Names().size(), 3);
  // Selects again so that the second attempt does not depend on what the refused one left
  // selected.
  Select({"New"});
  prompt->Answers = {mrYes};
  view.aDeleteExecute();
  EXPECT_EQ(prompt->Messages().last(), "Delete selection?");
  EXPECT_EQ(Names(), (QStringList{"Old", "Shared"}));
}

TEST_F(TemplateViewTest, SortingByLastModifiedShowsTheNewestFirstThenTheOldest) {
  view.SortBy(TToolTemplateView::colDate);
  EXPECT_EQ(Names(), (QStringList{"New", "Shared", "Old"}));
  // Sorting by the same column again reverses the order. Shared lands between the local templates,
  // so a column sort does not keep local ones in front.
  view.SortBy(TToolTemplateView::colDate);
  EXPECT_EQ(Names(), (QStringList{"Old", "Shared", "New"}));
  view.SortBy(TToolTemplateView::colName);
  EXPECT_EQ(Names(), (QStringList{"New", "Old", "Shared"}));
}

TEST_F(TemplateViewTest, OpenModeAcceptsOnlyLocalTemplatesOfTheToolsClass) {
  std::unique_ptr<TSaveToolTemplateDlg> dlg(TSaveToolTemplateDlg::CreateForOpen(nullptr, scalar, &list));
  // Shared has the right class, being saved from the scalar tool, so only its place rules it out.
  dlg->ToolTemplateView->SelectTemplate(ToolTemplateList().FindTemplate("Shared"));
  EXPECT_FALSE(dlg->bOK->isEnabled());
  dlg->ToolTemplateView->SelectTemplate(templates.FindTemplate("New"));  // another class
  EXPECT_FALSE(dlg->bOK->isEnabled());
  dlg->ToolTemplateView->SelectTemplate(templates.FindTemplate("Old"));
  EXPECT_TRUE(dlg->bOK->isEnabled());
}

TEST_F(TemplateViewTest, SaveModeChoosingATemplateFillsNameDescriptionAndPlace) {
  TSaveToolTemplateDlg dlg(nullptr, scalar, &list);
  EXPECT_TRUE(dlg.IsLocal());
  EXPECT_FALSE(dlg.bOK->isEnabled());  // empty name
  // Choosing an existing template also switches the place to shared, and its name, though already
  // taken, enables OK.
  dlg.ToolTemplateView->SelectTemplate(ToolTemplateList().FindTemplate("Shared"));
  EXPECT_EQ(dlg.TemplateName(), "Shared");
  EXPECT_FALSE(dlg.IsLocal());
  EXPECT_EQ(dlg.Description(), "c");
  EXPECT_TRUE(dlg.bOK->isEnabled());
}

}  // namespace zyl::uitest
