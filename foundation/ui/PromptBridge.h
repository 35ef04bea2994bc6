// The prompt for code that cannot link it: a plug-in loaded at run time (a grab driver's
// own dialogs) finds this object among the application's children by its name and runs its
// modal dialogs through it, so they go through the prompt installed in the host (and a
// test's scripted prompt) instead of a modal loop of their own.  Calling it, from the
// plug-in:
//   QObject* b = qApp->findChild<QObject*>("ZylPromptBridge", Qt::FindDirectChildrenOnly);
//   int r = 0;
//   if (!b || !QMetaObject::invokeMethod(b, "ExecDialog", Qt::DirectConnection,
//                                        Q_RETURN_ARG(int, r), Q_ARG(QDialog*, &dialog)))
//     r = dialog.exec();
#pragma once

#include <QObject>

class QDialog;

namespace zyl {

inline constexpr const char* kPromptBridgeName = "ZylPromptBridge";

class TPromptBridge : public QObject {
  Q_OBJECT
 public:
  explicit TPromptBridge(QObject* parent);
  // ZylPrompt().ExecDialog of the dialog; Rejected for none.  UI thread only.
  Q_INVOKABLE int ExecDialog(QDialog* dialog);
};

// Puts the bridge under the application (once; done at the application's start in every
// program with the prompt).  Nothing without an application.
void InstallPromptBridge();
// The bridge under the application, or none.
TPromptBridge* PromptBridge();

}  // namespace zyl
