/*
 * Mirrors the system clipboard's text in a mutex-guarded cache, so threads other than the UI
 * thread can read it without touching QClipboard. Writes reach the cache at once and the clipboard
 * on the UI thread, queued when called elsewhere. Installation hooks change notifications and
 * registers the object through SetClipboardText.
 */
#include "checker/ui/SystemClipboardText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

namespace zyl {

namespace {

TSystemClipboardText* gInstalled = nullptr;

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QClipboard* SystemClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

std::string TSystemClipboardText::GetText() {
  if (OnUiThread()) Refresh();
  std::lock_guard<std::mutex> g(mutex_);
  return cache_;
}

void TSystemClipboardText::SetText(const std::string& text) {
  {
    // Cached first, so a worker's GetText right after this sees the new text while the clipboard
    // write is still queued.
    std::lock_guard<std::mutex> g(mutex_);
    cache_ = text;
  }
  // Captures the text by value: a queued call may run after the caller's string is gone.
  auto put = [text] {
    if (QClipboard* c = SystemClipboard()) c->setText(QString::fromStdString(text));
  };
  if (OnUiThread()) put();
  else if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, put, Qt::QueuedConnection);
}

void TSystemClipboardText::Refresh() {
  QClipboard* c = SystemClipboard();
  if (!c) return;
  const std::string text = c->text().toStdString();
  std::lock_guard<std::mutex> g(mutex_);
  cache_ = text;
}

void InstallSystemClipboardText() {
  if (gInstalled || !SystemClipboard() || !OnUiThread()) return;
  static TSystemClipboardText clipboard;
  gInstalled = &clipboard;
  clipboard.Refresh();
  QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, app, [] {
    if (gInstalled) gInstalled->Refresh();
  });
  // The static clipboard outlives the application; clearing gInstalled also lets a later
  // application install it again.
  QObject::connect(app, &QObject::destroyed, [] {
    gInstalled = nullptr;
    SetClipboardText(nullptr);
  });
  SetClipboardText(&clipboard);
}

bool SystemClipboardTextInstalled() { return gInstalled && &ClipboardText() == gInstalled; }

}  // namespace zyl

// Every program that links the tool frames gets the system clipboard at its start.
static void ZylInstallSystemClipboardText() { zyl::InstallSystemClipboardText(); }
Q_COREAPP_STARTUP_FUNCTION(ZylInstallSystemClipboardText)
