/*
 * Keeps one QObject under the application that runs a dialog through the installed prompt.
 * InstallPromptBridge needs the application object first; a second call finds the bridge by name
 * and adds nothing.
 */
#include "foundation/ui/PromptBridge.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>

#include "foundation/ui/Prompt.h"

namespace zyl {

TPromptBridge::TPromptBridge(QObject* parent) : QObject(parent) { setObjectName(kPromptBridgeName); }

int TPromptBridge::ExecDialog(QDialog* dialog) {
  // A direct call runs on the caller's thread, so other threads are turned away.
  if (!dialog || QThread::currentThread() != thread()) return QDialog::Rejected;
  return ZylPrompt().ExecDialog(*dialog);
}

TPromptBridge* PromptBridge() {
  QCoreApplication* app = QCoreApplication::instance();
  return app ? app->findChild<TPromptBridge*>(kPromptBridgeName, Qt::FindDirectChildrenOnly) : nullptr;
}

void InstallPromptBridge() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || PromptBridge()) return;
  new TPromptBridge(app);
}

}  // namespace zyl
