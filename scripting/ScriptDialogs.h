// The dialogs that script functions open.  The user interface installs an implementation;
// without one every dialog answers as if cancelled (MessageDlg answers 0).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IScriptDialogs {
 public:
  virtual ~IScriptDialogs() = default;
  // Each answers true when the user confirmed; out arguments hold the choice then.
  virtual bool SelectDirectory(const std::string& directory, std::string& chosen) = 0;
  // `filter` is in "Caption|Pattern|..." form; options -1 means none given.
  virtual bool SelectFile(bool save, const std::string& fileName, const std::string& defaultExt,
                          const std::string& filter, int options, std::string& chosen) = 0;
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  virtual bool InputInteger(const std::string& caption, const std::string& prompt, int& value) = 0;
  virtual bool InputFloat(const std::string& caption, const std::string& prompt, double& value) = 0;
  // type 0 warning … 4 custom; buttons bit n shows button n; answers the result code.
  virtual int MessageDlg(const std::string& msg, int type, int buttons) = 0;
  // The logon dialog; answers true for OK with the selected user ("" when none) and password.
  virtual bool LogonDialog(const std::vector<std::string>& users, const std::string& defaultUser,
                           bool cancelAllowed, std::string& user, std::string& password) = 0;
  // The PIN keypad; answers true when a typed PIN equals one of the PINs.
  virtual bool PinDialog(const std::vector<std::string>& pins, std::string& typed) = 0;
};

// Installs the process-wide dialogs (null removes them); answers the previous ones.
std::shared_ptr<IScriptDialogs> SetScriptDialogs(std::shared_ptr<IScriptDialogs> dialogs);
std::shared_ptr<IScriptDialogs> GetScriptDialogs();

}  // namespace zyl
