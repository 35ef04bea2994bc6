/*
 * Shows a Python script tool in an editor page and an overlay colour page, and carries edits back
 * to the tool. ToolToControls loads the script and hooks the editor and the tool to this frame,
 * and ControlsToTool writes script and visibility back. Cursor moves, edits and script errors meet
 * in the three status labels, which are also what a double click reads from.
 */
#include "tools/toolbox/ui/PythonScriptConfig.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/Prompt.h"
#include "scripting/ui/PythonEditor.h"
#include "tools/toolbox/PythonScript.h"

namespace zyl {

TPythonScriptConfig::TPythonScriptConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TPythonScriptConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  Editor = new TPythonEditor(page);
  Editor->setObjectName("Editor");
  lay->addWidget(Editor, 1);
  SB = new QStatusBar(page);
  SB->setObjectName("SB");
  SB->setSizeGripEnabled(false);
  const int widths[3] = {64, 64, 50};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(SB);
    panels_[i]->setObjectName(QString("SBPanel%1").arg(i + 1));
    panels_[i]->setMinimumWidth(widths[i]);
    SB->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  // Mouse events go to the widget under the pointer, so the labels need the filter as well as the
  // bar itself.
  SB->installEventFilter(this);
  for (QLabel* l : panels_) l->installEventFilter(this);
  lay->addWidget(SB);
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
  connect(Editor->Editor(), &QsciScintilla::modificationChanged, this,
          [this](bool m) { panels_[1]->setText(m ? "Modified" : ""); });
}

TPythonScriptConfig::~TPythonScriptConfig() {
  // The callback captures this frame, so it must not outlive it.
  if (auto* t = dynamic_cast<TPythonScript*>(Tool())) t->OnShowError = nullptr;
}

QString TPythonScriptConfig::PanelText(int panel) const {
  return panel >= 1 && panel <= 3 ? panels_[panel - 1]->text() : QString();
}

void TPythonScriptConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TPythonScript&>(tool);
  Editor->OnCursorPosChanged = [this](TPythonEditor* e, int line, int col) {
    panels_[0]->setText(QString::asprintf("%4d:%4d", line, col));
    panels_[1]->setText(e->Modified() ? "Modified" : "");
  };
  // The handler keeps a reference to the tool, so it is set anew with each tool shown. A script
  // inside a toolbox picks from the inner values, any other from the general ones; value changes
  // only when the pick succeeds.
  Editor->SetOnInsert([this, &t](TPythonEditor*, QString& value) {
    std::string text = value.toStdString();
    const bool ok = t.IsInToolBox() ? BrowseInnerValueItem(text) : BrowseValueItem(text);
    if (ok) value = QString::fromStdString(text);
    return ok;
  });
  Editor->SetLines(t.Lines());
  // Must follow SetLines, so that loading the script does not count as an edit.
  Editor->SetModified(false);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  t.OnShowError = [this](int line, const std::string& message) { ShowError(line, QString::fromStdString(message)); };
}

void TPythonScriptConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TPythonScript*>(Tool());
  if (!t) return;
  // The old error is cleared before the script is handed over, so a message reported through
  // OnShowError during SetLines would stay visible.
  panels_[1]->clear();
  panels_[2]->clear();
  t->SetLines(Editor->LinesStd());
  Editor->SetModified(false);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

void TPythonScriptConfig::ShowError(int line, const QString& message) {
  int target = line;
  if (line <= 0) {
    const QStringList lines = Editor->Lines();
    for (int i = 0; i < lines.size(); ++i) {
      const QString trimmed = lines[i].trimmed();
      if (!trimmed.isEmpty() && message.contains(trimmed)) {
        target = i + 1;
        break;
      }
    }
  }
  if (target > 0) {
    Editor->GotoLine(target);
    Editor->ShowErrorLine(target);
  }
  panels_[2]->setText(message);
  Editor->FocusEditor();
}

void TPythonScriptConfig::SBDblClick() {
  if (!panels_[2]->text().isEmpty()) ShowInfo(panels_[2]->text(), this);
}

bool TPythonScriptConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) SBDblClick();
  return TCustomCheckerToolConfig::eventFilter(watched, event);
}

}  // namespace zyl
