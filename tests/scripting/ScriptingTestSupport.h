// Shared helpers of the scripting tests: a console sink that records what is printed and
// a script module per test.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/DebugPrint.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

namespace zyl::test {

// Records every printed text while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    previous_ = SetConsoleSink([this](const std::string& t) {
      std::lock_guard<std::mutex> lock(mu_);
      text_ += t;
    });
  }
  ~ConsoleCapture() { SetConsoleSink(previous_); }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mu_);
    return text_;
  }
  bool Contains(const std::string& s) { return Text().find(s) != std::string::npos; }

 private:
  std::mutex mu_;
  std::string text_;
  ConsoleSink previous_;
};

struct ScriptError {
  int line = 0;
  std::string context, message;
};

// A module made through the engine, freed at the end of the test.
class ModuleFixture {
 public:
  explicit ModuleFixture(const std::string& name = "TestModule") {
    module = GetPythonEngine().AppendModule(name);
    module->OnScriptError = [this](TZylPythonModule&, int line, const std::string& ctx, const std::string& msg) {
      errors.push_back({line, ctx, msg});
    };
    module->OnWarning = [this](TZylPythonModule&, const std::string& msg) { warnings.push_back(msg); };
    module->OnError = [this](TZylPythonModule&, const std::string& msg) { errorMsgs.push_back(msg); };
  }
  ~ModuleFixture() {
    if (module) GetPythonEngine().RemoveModule(module, true);
  }
  std::string Eval(const std::string& expr) {
    std::string r;
    module->EvalString("Test", expr, r);
    return r;
  }
  TZylPythonModule* module = nullptr;
  std::vector<ScriptError> errors;
  std::vector<std::string> warnings, errorMsgs;
};

}  // namespace zyl::test
