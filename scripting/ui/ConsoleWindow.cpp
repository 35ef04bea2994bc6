/*
 * Shows the text console's model in one process-wide window and passes the user's commands back to
 * it. A change in the model calls OnChanged, which queues a Refresh on the user-interface thread;
 * Refresh copies caption, text and frozen state into the widgets. Menu actions and the command
 * line go the other way, calling the model. The model is not owned and may be replaced, so its
 * pointer is compared with Console() before a refresh or an unbind uses it. CreateConsoleWindow
 * ties the window to the console's visibility, and DestroyConsoleWindow undoes this in a fixed
 * order.
 */
#include "scripting/ui/ConsoleWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

#include "foundation/OutsideInput.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"
#include "scripting/Console.h"

namespace zyl {

namespace {

// A window still there when the program ends after its application object is left alone.
struct TWindowHolder {
  std::unique_ptr<TConsoleWindow> w;
  ~TWindowHolder() {
    // Releasing leaks the window on purpose: a widget's destructor must not run once the
    // application object is gone.
    if (!QCoreApplication::instance()) (void)w.release();
  }
};

// The holder is a local static, so it is made on first use; the pointer is null until
// CreateConsoleWindow fills it.
std::unique_ptr<TConsoleWindow>& Window() {
  static TWindowHolder h;
  return h.w;
}

bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

// The console has no parent (it outlives every control), so a modal window in front
// would block it: it belongs, while shown, to the window it is asked from (the top of the
// active window's chain, else the modal window), and works with it.
void AttachToAskingWindow(TConsoleWindow* w) {
  QWidget* asking = QApplication::activeWindow();
  if (!asking || asking == w) asking = QApplication::activeModalWidget();
  if (!asking || asking == w) return;
  // The handle is null for a window with no native window yet; the console then stays unattached.
  // Otherwise the walk ends at the outermost window of the transient chain.
  QWindow* top = asking->window()->windowHandle();
  while (top && top->transientParent()) top = top->transientParent();
  (void)w->winId();  // the console's own native window, to hang it on the top one
  QWindow* own = w->windowHandle();
  // A window must not become its own transient parent, and an unchanged parent is not set again.
  if (top && own && top != own && own->transientParent() != top) own->setTransientParent(top);
}

}  // namespace

TConsoleWindow::TConsoleWindow(TConsoleForm* model, QWidget* parent) : QWidget(parent, Qt::Tool), model_(model) {
  setObjectName("TConsoleForm");
  resize(560, 300);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("Memo");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont f("Courier New", 8);
  f.setStyleHint(QFont::Monospace);
  text_->setFont(f);
  text_->setContextMenuPolicy(Qt::CustomContextMenu);
  // the selection stays visible when the box loses the focus
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  text_->setPalette(pal);

  panel_ = new QWidget(this);
  panel_->setObjectName("PanelBottom");
  panel_->setFixedHeight(21);
  auto* pl = new QHBoxLayout(panel_);
  pl->setContentsMargins(0, 0, 0, 0);
  command_ = new QComboBox(panel_);
  command_->setObjectName("ComboBox");
  command_->setEditable(true);
  // The drop-down list is filled from the model's command history in eventFilter, so the combo box
  // must not add entries itself on Enter.
  command_->setInsertPolicy(QComboBox::NoInsert);
  // The combo box passes its line's keys on without the line's event filters: both are
  // watched.
  command_->installEventFilter(this);
  command_->lineEdit()->installEventFilter(this);
  pl->addWidget(command_);

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(text_, 1);
  l->addWidget(panel_);

  pm_ = new QMenu(this);
  pm_->setObjectName("PopupMenu");
  // Each action gets an object name, which is the key MenuItem finds it by; the captions can
  // change without breaking that lookup.
  auto item = [this](const char* name, const QString& caption, void (TConsoleWindow::*fn)()) {
    QAction* a = pm_->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    return a;
  };
  item("miClear", "Clear", &TConsoleWindow::ClearText);
  item("miFreeze", "Freeze", &TConsoleWindow::ToggleFreeze)->setCheckable(true);
  item("miCopy", "Copy", &TConsoleWindow::CopySelection);
  item("miCopyAll", "Copy all", &TConsoleWindow::CopyAll);
  item("miSave", "Save", &TConsoleWindow::SaveLines);
  item("miPrint", "Print", &TConsoleWindow::PrintText);
  pm_->addSeparator();
  item("miAlwaysOnTop", "Always on top", &TConsoleWindow::ToggleOnTop)->setCheckable(true);
  item("miHistoryLength", "History length", &TConsoleWindow::AskHistoryLength);
  connect(text_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    PreparePopup();
    zyl::PopupMenu(*pm_, text_->viewport()->mapToGlobal(p));
  });

  if (model_) {
    // The callback captures this window, so Unbind has to clear it before the window goes.
    model_->OnChanged = [this] { ScheduleRefresh(); };
  }
  Refresh();
}

TConsoleWindow::~TConsoleWindow() { Unbind(); }

void TConsoleWindow::Unbind() {
  // The model is touched only if it is still the current console; otherwise the pointer may be
  // stale and is just dropped.
  if (model_ && Console() == model_) model_->OnChanged = nullptr;
  model_ = nullptr;
}

QAction* TConsoleWindow::MenuItem(const QString& objectName) const {
  for (QAction* a : pm_->actions())
    if (a->objectName() == objectName) return a;
  return nullptr;
}

// On the user-interface thread a burst of changes shares one refresh: a hundred lines added in one
// go queue a single call. Other threads post one call per change and never touch refreshQueued_,
// so the flag needs no lock.
void TConsoleWindow::ScheduleRefresh() {
  // Called where the model changed; the widgets change on the user-interface thread only.
  if (OnGuiThread() && !refreshQueued_) {
    refreshQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
      // Cleared before Refresh, so a change made during the refresh queues a new one.
      refreshQueued_ = false;
      Refresh();
    }, Qt::QueuedConnection);
  } else if (!OnGuiThread()) {
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
  }
}

void TConsoleWindow::Refresh() {
  if (model_ && Console() != model_) model_ = nullptr;
  if (!model_) return;
  setWindowTitle(QString::fromStdString(model_->Caption()));
  QScrollBar* vs = text_->verticalScrollBar();
  // Taken before the text is replaced, because setPlainText resets the scroll position; the view
  // follows new lines only if it stood at the end.
  const bool atEnd = vs->value() == vs->maximum();
  const QString text = QString::fromStdString(model_->Text());
  // Unchanged text is not set again, which would lose the user's selection.
  if (text != text_->toPlainText()) {
    text_->setPlainText(text);
    if (atEnd) vs->setValue(vs->maximum());
  }
  panel_->setVisible(model_->CommandLineVisible);
  command_->setToolTip(QString::fromStdString(model_->Hint));
  if (QAction* f = MenuItem("miFreeze")) f->setChecked(model_->Frozen());
}

// Brings the items up to date just before the menu opens, since the window flags and the selection
// can change without a Refresh.
void TConsoleWindow::PreparePopup() {
  MenuItem("miAlwaysOnTop")->setChecked(windowFlags() & Qt::WindowStaysOnTopHint);
  MenuItem("miCopy")->setEnabled(text_->textCursor().hasSelection());
}

void TConsoleWindow::ClearText() {
  if (model_) model_->Clear();
  Refresh();
}

void TConsoleWindow::ToggleFreeze() {
  if (model_) model_->SetFrozen(!model_->Frozen());
  Refresh();
}

void TConsoleWindow::CopySelection() {
  // Qt separates the lines of a selection with the paragraph separator character, which is turned
  // into a plain newline here. Without a selection the clipboard keeps its content.
  if (text_->textCursor().hasSelection()) QApplication::clipboard()->setText(text_->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
}

void TConsoleWindow::CopyAll() { QApplication::clipboard()->setText(text_->toPlainText()); }

void TConsoleWindow::SaveLines() {
  TSaveDialogEx dlg;
  dlg.Title = "Save";
  dlg.InitialDir = QDir::currentPath();
  dlg.Filter = "*.txt (*.txt);;*.* (*.*)";
  if (!dlg.Execute(this)) return;
  QString file = dlg.FileName;
  // A name without a suffix gets one: "log" becomes "log.txt", while "log.dat" stays.
  if (QFileInfo(file).suffix().isEmpty()) file += ".txt";
  // written beside the file and renamed over it: a failed write keeps the old file
  const QByteArray data = (text_->toPlainText() + "\n").toUtf8();
  std::string why;
  if (!WriteFileAtomic(QFile::encodeName(file).toStdString(), std::string_view(data.constData(), data.size()), &why))
    ShowError(QString("Cannot create file \"%1\". %2").arg(file, QString::fromStdString(why)), this);
}

void TConsoleWindow::PrintText() {
  QPrinter printer;
  printer.setDocName(QApplication::applicationName());
  QPrintDialog dlg(&printer, this);
  dlg.setObjectName("PrintDialog");
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  text_->document()->print(&printer);
}

void TConsoleWindow::ToggleOnTop() {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, !(windowFlags() & Qt::WindowStaysOnTopHint));
  // Changing a window flag hides the widget in Qt, so a window that was visible must be shown
  // again; a hidden one stays hidden.
  if (visible) show();
}

void TConsoleWindow::AskHistoryLength() {
  if (!model_) return;
  int32_t n = model_->HistoryLength();
  // The variable n carries the present length in and the answer out; the model changes only when
  // InputInteger answers true.
  if (InputInteger("History length", "No of lines", n, this)) model_->SetHistoryLength(n);
}

bool TConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == command_ || watched == command_->lineEdit()) && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The keypad modifier is masked out, so the keypad's Enter works like Return, while Enter with
    // Shift, Control or Alt goes on to the normal handling.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (enter && mods == Qt::NoModifier) {
      const QString text = command_->currentText();
      if (model_ && model_->EnterCommand(text.toStdString())) {
        // The list is rebuilt with the combo box's signals blocked. The command is then put back,
        // because refilling changes the edit text, and selected, so that typing replaces it and
        // Enter repeats it.
        QSignalBlocker block(command_);
        command_->clear();
        for (const std::string& c : model_->CommandHistory()) command_->addItem(QString::fromStdString(c));
        command_->setEditText(text);
        command_->lineEdit()->selectAll();
      }
      // The key is consumed even when the model does not take the command; the line then stays as
      // typed.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TConsoleWindow* CreateConsoleWindow() {
  TConsoleForm* model = Console();
  if (!model) model = CreateConsole();
  if (!Window()) {
    Window() = std::make_unique<TConsoleWindow>(model);
    TConsoleWindow* w = Window().get();
    SetConsoleVisibleHandler([w](bool visible) {
      auto apply = [w, visible] {
        // The call may run later from the event queue, so it acts only if this window is still the
        // one held.
        if (Window().get() != w) return;
        if (visible) {
          AttachToAskingWindow(w);
          w->show();
          w->raise();
          w->activateWindow();
        } else {
          w->hide();
        }
      };
      // The visibility may be changed from a script's thread; widgets are then reached through the
      // event queue.
      if (OnGuiThread())
        apply();
      else
        QMetaObject::invokeMethod(w, apply, Qt::QueuedConnection);
    });
    // A console already marked visible is shown at once, without the attaching and raising done by
    // the handler.
    if (IsConsoleVisible()) w->show();
  }
  return Window().get();
}

TConsoleWindow* ConsoleWindow() { return Window().get(); }

void DestroyConsoleWindow() {
  // The order matters: first the handler goes, as it holds a pointer to the window; then the
  // window, whose destructor still compares its model with the live console and clears the
  // callback; the console itself goes last.
  SetConsoleVisibleHandler(nullptr);
  Window().reset();
  DestroyConsole();
}

}  // namespace zyl
