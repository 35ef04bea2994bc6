// A tool list of data tools, run headless and saved and loaded through the list itself.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"
#include "tools/data/DataToolsRegistration.h"

namespace zyl::datatest {

class DataToolsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterDataTools());
    Hook(list);
  }
  void Hook(TChecker& l) {
    l.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    l.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
  }

  template <class T = TCustomCheckerTool>
  T* Add(const char* cls, const std::string& name, TChecker* l = nullptr) {
    TChecker& target = l ? *l : list;
    auto* t = target.AddTool(target.Count(), cls, name);
    EXPECT_NE(t, nullptr) << cls << " " << name;
    auto* typed = dynamic_cast<T*>(t);
    EXPECT_NE(typed, nullptr) << cls;
    return typed;
  }

  // Runs the whole list through the tool list's execution (no images: every tool runs with
  // none).  Answers the names of the tools that executed, in order.
  static std::vector<std::string> Run(TChecker& l) {
    std::vector<std::string> order;
    TChecker::TToolEvent keep = l.OnAfterTool;
    l.OnAfterTool = [&order](TCustomCheckerTool& t) {
      if (t.State() == toolstate::Executed || t.State() == toolstate::Error)
        order.push_back(t.GetName());
    };
    l.ExecuteAll(0);
    l.OnAfterTool = keep;
    return order;
  }

  // The tool set through the list's own persistence, as the XML of its document.
  static std::string Save(TChecker& l) {
    TVrkXXInifile store("Tools");
    l.SaveTools(store, "Tools");
    return store.GetXml();
  }

  static void Load(TChecker& l, const std::string& xml) {
    TVrkXXInifile store("Tools");
    store.SetXml(xml);
    EXPECT_TRUE(l.LoadTools(store, "Tools"));
  }

  TChecker list;
  std::vector<std::string> errors, warnings;
};

}  // namespace zyl::datatest
