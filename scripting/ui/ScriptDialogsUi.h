// The dialogs behind the script functions, as widgets.  Every dialog runs through the
// prompt interface; a call from another thread than the user-interface thread answers
// as cancelled (a modal dialog may only run there).
#pragma once

#include <QString>

#include "scripting/ScriptDialogs.h"

class QWidget;

namespace zyl {

class TWidgetScriptDialogs : public IScriptDialogs {
 public:
  // `owner` parents the dialogs (may be null).
  explicit TWidgetScriptDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  bool SelectDirectory(const std::string& directory, std::string& chosen) override;
  bool SelectFile(bool save, const std::string& fileName, const std::string& defaultExt, const std::string& filter,
                  int options, std::string& chosen) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool InputInteger(const std::string& caption, const std::string& prompt, int& value) override;
  bool InputFloat(const std::string& caption, const std::string& prompt, double& value) override;
  int MessageDlg(const std::string& msg, int type, int buttons) override;
  bool LogonDialog(const std::vector<std::string>& users, const std::string& defaultUser, bool cancelAllowed,
                   std::string& user, std::string& password) override;
  bool PinDialog(const std::vector<std::string>& pins, std::string& typed) override;

 private:
  QWidget* owner_;
};

// "Caption|Pattern|Caption|Pattern" as Qt name filters ("Caption (Pattern)").
QStringList FilterToQt(const std::string& filter);

// Installs the widget dialogs for the scripts when an application object with widgets
// exists; answers whether it did.  Headless processes keep the cancelled answers.
bool InstallScriptDialogs(QWidget* owner = nullptr);

}  // namespace zyl
