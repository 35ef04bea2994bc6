/*
 * Covers the script list from its text encoding to its storage in an ini configuration.
 * ControlScripts builds the predefined scripts a control would own; loading then fills those by
 * name and adds the stored user functions. The last test checks the lines offered for a script
 * that is still empty.
 */
#include <gtest/gtest.h>

#include "foundation/VrkXInifile.h"
#include "scripting/ScriptList.h"

namespace zyl {
namespace {

using Lines = std::vector<std::string>;

TScriptList ControlScripts() {
  TScriptList l;
  l.InsertBlock(0, "OnInit", "#Initial script after configuration load#%pass");
  l.InsertBlock(1, "OnImage", "#Called after each new image#%pass");
  l.InsertFunction(2, "OnImageComplete",
                   "#Image : VT_BSTR - name of image#Return 0 for default handling#Return 1 if handled by script%return 0",
                   "Image");
  return l;
}

TEST(TScriptListTest, CommaTextRoundTrips) {
  Lines cases[] = {{"def f(a):", "  return \"x, y\"", "", "pass"}, {"a"}, {}, {"x=1", "  y = 2"}};
  for (const Lines& c : cases) EXPECT_EQ(FromCommaText(ToCommaText(c)), c) << ToCommaText(c);
  // Only the item with a space needs quotes.
  EXPECT_EQ(ToCommaText({"a b", "c"}), "\"a b\",c");
}

TEST(TScriptListTest, SaveAndLoadKeepOrderTypesAndActivity) {
  TVrkXInifile ini("Config");
  TScriptList l = ControlScripts();
  l.FindScript("OnImage")->Lines = {"x = 1", "y = \"a, b\""};
  TScript* tally = l.InsertUserFunction(3, "Tally", "", "");
  tally->Lines = {"def Tally():", "  return 1"};
  tally->ScriptState = TScript::ssInactive;
  l.InsertUserFunction(4, "Empty", "", "");
  l.SaveToConfig(ini, "Scripts");
  // A predefined script without lines is not stored; a user function without lines is.
  EXPECT_FALSE(ini.SectionExists("Scripts.Script.OnInit"));
  EXPECT_TRUE(ini.SectionExists("Scripts.Script.Empty"));

  // The predefined scripts must be in the list before loading, because those without lines were
  // never stored.
  TScriptList loaded = ControlScripts();
  loaded.LoadFromConfig(ini, "Scripts");
  // Three predefined scripts plus Tally and Empty.
  ASSERT_EQ(loaded.Count(), 5);
  EXPECT_EQ(loaded.FindScript("onimage")->Lines, (Lines{"x = 1", "y = \"a, b\""}));
  TScript* t = loaded.FindScript("Tally");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ScriptType, TScript::stUserFunction);
  EXPECT_FALSE(t->IsActive());
  // Only OnImage counts: Tally has lines but is inactive, and the others have no lines.
  EXPECT_EQ(loaded.ActiveCount(), 1);

  // Removing Tally from the configuration removes it on the next load; OnImage stays, emptied.
  l.Delete(l.IndexOf(l.FindScript("Tally")));
  l.FindScript("OnImage")->Lines.clear();
  l.SaveToConfig(ini, "Scripts");
  loaded.LoadFromConfig(ini, "Scripts");
  EXPECT_EQ(loaded.FindScript("Tally"), nullptr);
  ASSERT_NE(loaded.FindScript("OnImage"), nullptr);
  EXPECT_TRUE(loaded.FindScript("OnImage")->Lines.empty());
  // Names are compared without case, so this clashes with OnImage and nothing is inserted.
  EXPECT_EQ(loaded.InsertBlock(0, "ONIMAGE", ""), nullptr);
}

TEST(TScriptListTest, EmptyFunctionOpensWithHeaderAndIndentedDefault) {
  TScriptList l = ControlScripts();
  // In the description, % separates the header from the default body and # starts each header
  // line. Below a def line both parts are indented by two spaces; a plain block such as OnInit is
  // not indented.
  EXPECT_EQ(l.FindScript("OnImageComplete")->StartingLines(false),
            (Lines{"def OnImageComplete(Image):", "  #Image : VT_BSTR - name of image", "  #Return 0 for default handling",
                   "  #Return 1 if handled by script", "  return 0"}));
  EXPECT_EQ(l.FindScript("OnInit")->StartingLines(false), (Lines{"#Initial script after configuration load", "#", "pass"}));
  // With true, self is put before the declared parameters.
  EXPECT_EQ(l.FindScript("OnImageComplete")->StartingLines(true)[0], "def OnImageComplete(self,Image):");
}

}  // namespace
}  // namespace zyl
