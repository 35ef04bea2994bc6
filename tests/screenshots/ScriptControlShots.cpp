// Controls that a script places on the main frame: a panel with a caption and the control
// types it can add.
#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

#include "Screenshots.h"
#include "control/ui/ImgViewQt.h"
#include "scripting/ZylPythonModule.h"

namespace {

// Ties the life of the frame to a plain widget: the program deletes the holder, and the frame goes
// with it.
class TScriptFrameHolder : public QWidget {
 public:
  TScriptFrameHolder() {
    namespace fs = std::filesystem;
    // The configuration is opened from a copy in the temporary folder, so whatever the frame
    // writes beside it does not touch the committed samples.
    fs::path work = fs::path(zyl::shots::TempDir().toStdString()) / "scriptframe";
    // The copy below has no overwrite option and would throw on files that are already there.
    // Removing a folder that does not exist is not an error.
    fs::remove_all(work);
    fs::copy(fs::path(zyl::shots::SampleDir().toStdString()) / "ZYLImage", work, fs::copy_options::recursive);
    frame = std::make_unique<zyl::TImgViewQt>("ScriptControlShot");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame->Widget(this));
    // Set before the configuration is loaded, so relative paths resolve inside the copy. The
    // setting holds for the whole process, so it also applies to the shots that follow.
    QDir::setCurrent(QString::fromStdString(work.string()));
    frame->SetConfigFile((work / "ZYLImage.vrk").string());
    resize(700, 480);
  }
  // Frees the frame before the QWidget base destructor deletes the child widgets that are left.
  ~TScriptFrameHolder() override { frame.reset(); }
  std::unique_ptr<zyl::TImgViewQt> frame;
};

}  // namespace

ZYL_SCREENSHOT("TScriptPanel", []() -> QWidget* {
  auto* h = new TScriptFrameHolder;
  // The window is shown and its pending events handled first, so the script adds its controls to a
  // frame that is already on screen.
  h->show();
  QCoreApplication::processEvents();
  // The pieces join into one string, so every statement needs its own \n. The controls are added
  // through p, and the tab sheets through pc, so each parent has to be created before its
  // children.
  h->frame->Module()->ExecString("shot",
                                 "p = GetControl('').addControl('Panel', 40, 70)\n"
                                 "p.width = 330\np.height = 250\np.caption = ''\np.bevelOuter = 2\n"
                                 "l = p.addControl('Label', 10, 10)\nl.caption = 'Result: OK'\nl.font.bold = 1\n"
                                 "b = p.addControl('Button', 10, 34)\nb.caption = 'Start'\n"
                                 "c = p.addControl('CheckBox', 100, 38)\nc.caption = 'Save images'\nc.checked = 1\n"
                                 "e = p.addControl('Edit', 10, 66)\ne.text = 'Batch 42'\n"
                                 "cb = p.addControl('ComboBox', 150, 66)\ncb.items = ['Fast', 'Exact']\ncb.style = 2\n"
                                 "lb = p.addControl('ListBox', 10, 96)\nlb.items = ['Top', 'Side', 'Back']\nlb.height = 60\n"
                                 "pc = p.addControl('PageControl', 150, 96)\npc.width = 170\npc.height = 140\n"
                                 "t1 = pc.addControl('TabSheet')\nt1.caption = 'Limits'\n"
                                 "t2 = pc.addControl('TabSheet')\nt2.caption = 'Log'\n"
                                 "r = t1.addControl('RadioButton', 8, 8)\nr.caption = 'Strict'\nr.checked = 1\n");
  // Handles the events that the script queued before the widget is handed over.
  QCoreApplication::processEvents();
  return h;
});
