// The Python editor frame, the script editor window, the script view, the console window,
// the find and replace dialogs and the access dialogs.
#include "Screenshots.h"

#include <QComboBox>
#include <QDialog>

#include <Qsci/qsciscintilla.h>

#include "scripting/Console.h"
#include "scripting/ScriptList.h"
#include "scripting/ui/AccessDialogs.h"
#include "scripting/ui/ConsoleWindow.h"
#include "scripting/ui/FindTextDlg.h"
#include "scripting/ui/PythonEditor.h"
#include "scripting/ui/ScriptEditor.h"
#include "scripting/ui/ScriptView.h"

namespace {

using namespace zyl;

// Shared by the editor and the script window shots, so a change here alters both pictures.
const QStringList kSample = {
    "def OnImageComplete(Image):",
    "  # measure the part and report it",
    "  ok, width = GetValue('Blob.Width'), 0",
    "  if GetFloatValue('Blob.Area') > 1200.0:",
    "    SetValue('Result.Pass', 1)",
    "  else:",
    "    SetValue('Result.Pass', 0)",
    "  return 0",
};

ZYL_SCREENSHOT("TPythonEditor", [] {
  auto* e = new TPythonEditor;
  // The three handlers do nothing; they are there so that the editor has one set for each of
  // apply, execute and insert.
  e->SetOnApply([](TPythonEditor*) {});
  e->SetOnExecute([](TPythonEditor*) {});
  e->SetOnInsert([](TPythonEditor*, QString&) { return false; });
  e->SetLines(kSample);
  e->ShowErrorLine(4);
  e->resize(640, 260);
  // The cast makes the lambda return QWidget*, the type that TShotFactory answers.
  return static_cast<QWidget*>(e);
});

ZYL_SCREENSHOT("TScriptEditor", [] {
  auto* w = new TScriptEditor;
  w->OnApply = [](TScriptEditor*, const QString&) {};
  w->OnRun = [](TScriptEditor*, const QString&) {};
  // Two scripts are opened, and the one with the error message comes last.
  w->OpenScript("OnInit", {"pass"});
  w->ShowScript("OnImageComplete", kSample, 5, "SyntaxError: invalid syntax (line 5)");
  // Hidden before the resize; the program shows the window itself when it takes the shot.
  w->hide();
  w->resize(720, 380);
  return static_cast<QWidget*>(w);
});

ZYL_SCREENSHOT("TScriptView", [] {
  auto* v = new TScriptView;
  // A reference to the view's own list, so the insertions below change what the view holds. The
  // positions run from 0 to 5 in order, so each entry goes in behind the one before.
  TScriptList& l = v->List();
  l.InsertBlock(0, "OnInit", "#Initial script after configuration load#%pass")->Lines = {"SetVar('count', 0)"};
  l.InsertBlock(1, "OnClose", "#Initial script before configuration unload#%pass");
  l.InsertBlock(2, "OnImage", "#Called after each new image#%pass")->Lines = {"x = 1", "y = 2"};
  TScript* f = l.InsertFunction(3, "OnImageComplete", "", "Image");
  f->Lines = {"def OnImageComplete(Image):", "  return 0"};
  // The three functions get the states ok, error and inactive, so the picture has one of each.
  f->ScriptState = TScript::ssOk;
  TScript* u = l.InsertUserFunction(4, "Tally", "", "");
  u->Lines = {"def Tally():", "  return 1"};
  u->ScriptState = TScript::ssError;
  l.InsertUserFunction(5, "Report", "", "")->ScriptState = TScript::ssInactive;
  // Answers true without running anything.
  v->SetOnExecuteScript([](TScriptView*, const std::string&, const std::string&) { return true; });
  // The list was filled behind the view's back, so the view is updated before an entry is selected
  // in it.
  v->Update();
  v->SelectScript(u);
  v->resize(480, 260);
  return static_cast<QWidget*>(v);
});

ZYL_SCREENSHOT("TConsoleForm", [] {
  // Uses the console that exists, if there is one, and creates it otherwise. Since it may have
  // been used before, it is cleared before the sample lines go in.
  TConsoleForm* model = Console() ? Console() : CreateConsole();
  model->Clear();
  model->SetTitle("Console [OstrelTestContainer]");
  const char* lines[] = {"Loading /opt/zyl/lib/libzylsimgrab.so", "zylsimgrab: open 0/0 SimCamera 640x480",
                         ">>> print(GetValue('Blob.Area'))", "1532.0",
                         "Python exception in \"OnImage\" - NameError: name 'x' is not defined"};
  // Each line is sent with its own line feed, so the five texts do not run together.
  for (const char* l : lines) model->Receive(l, true, TConsoleForm::peLineFeed);
  TConsoleCommandHandler old;
  // The handler ignores the words it is given, so a command entered in this window has no effect
  // here.
  SetConsoleCommandHandler("Press any Python expression and press RETURN", old, [](const std::vector<std::string>&) {});
  auto* w = new TConsoleWindow(model);
  w->CommandLine()->setEditText("print(GetValue('Blob.Area'))");
  w->resize(560, 240);
  return static_cast<QWidget*>(w);
});

ZYL_SCREENSHOT("TFindTextDlg", [] {
  auto* d = new TFindTextDlg;
  // The setup is filled completely before ApplySetup passes it to the dialog. The search text is
  // also the first entry of the history.
  TFindTextSetup s;
  s.FindText = "GetValue";
  s.FindHistory = {"GetValue", "Blob"};
  s.Options = soCaseSensitive;
  d->ApplySetup(s);
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TReplaceTextDlg", [] {
  auto* d = new TReplaceTextDlg;
  TFindTextSetup s;
  s.FindText = "Blob";
  s.ReplaceText = "Part";
  // The options are flags joined with |, so this dialog has two of them set at once.
  s.Options = soPrompt | soEntireScope;
  d->ApplySetup(s);
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TPinDlg", [] {
  auto* d = new TPinDlg(nullptr, {"1234"});
  // Two of the four digits of 1234 are entered, so the picture shows an entry that is half done.
  d->AddDigit('1');
  d->AddDigit('2');
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TPinUserDlg", [] {
  auto* d = new TPinUserDlg(nullptr, 1, {"11", "22"}, {"Operator", "Supervisor"});
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TLogonDlg", [] {
  auto* d = new TLogonDlg(nullptr, true, {"Operator", "Supervisor", "Service"});
  // Called after construction, which is where the dialog gets its list of users.
  d->SetDefaultUser("supervisor");
  return static_cast<QWidget*>(d);
});


}  // namespace
