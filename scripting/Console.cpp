/*
 * Models a console whose text may come from any thread but whose lines change in pieces posted to
 * the main thread. Write cuts the text at line ends and Post queues each part; Receive then
 * applies it, using two flags that remember how the previous piece ended. The single console, its
 * command handler and its visibility live in one set of globals under a recursive lock, separate
 * from the form's own lock. Output reaches the form through DefaultConsoleSink, which creates the
 * console if needed.
 */
#include "scripting/Console.h"

#include <cstdio>

#include "foundation/AsciiCase.h"
#include "foundation/DebugPrint.h"
#include "foundation/MainThread.h"
#include "foundation/StrUtils.h"

namespace zyl {

// What queued pieces reach: the form while it lives.
struct TConsoleForm::Shared {
  std::mutex mu;
  TConsoleForm* form = nullptr;
};

TConsoleForm::TConsoleForm() : shared_(std::make_shared<Shared>()) { shared_->form = this; }

TConsoleForm::~TConsoleForm() {
  // Waits for a piece that is being applied on another thread; pieces that run later find no form
  // and do nothing.
  std::lock_guard<std::mutex> lock(shared_->mu);
  shared_->form = nullptr;
}

void TConsoleForm::Post(std::string text, bool hasText, PieceEnd end) {
  // The queued piece holds only a weak pointer, so it neither keeps the shared block alive nor
  // touches a form that is gone.
  std::weak_ptr<Shared> weak = shared_;
  PostToMainThread([weak, text = std::move(text), hasText, end] {
    auto s = weak.lock();
    if (!s) return;
    std::lock_guard<std::mutex> lock(s->mu);
    if (s->form) s->form->Receive(text, hasText, end);
  });
}

void TConsoleForm::Write(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (frozen_) {
    frozenStore_.push_back(text);
    return;
  }
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos), lf = text.find('\n', pos);
    if (cr == std::string::npos && lf == std::string::npos) {
      Post(text.substr(pos), true, peNone);
      return;
    }
    // A missing character is npos, the largest value, so this comparison also works when just one
    // of them is found. "a\r\nb" posts "a" with a return, then no text with a line feed, then "b"
    // with no line end.
    if (lf < cr) {
      Post(text.substr(pos, lf - pos), lf > pos, peLineFeed);
      pos = lf + 1;
    } else {
      // A carriage return as the first character posts no text.
      Post(text.substr(pos, cr - pos), cr > pos, peReturn);
      pos = cr + 1;
    }
  }
}

void TConsoleForm::Receive(const std::string& text, bool hasText, PieceEnd end) {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // A line feed only marks a new line as due, and the next piece opens it, so text ending in a
    // line feed shows no empty last line. Old lines go first: with a limit of 250, 250 lines
    // shrink to 249 before the new one is added.
    if (newLinePending_) {
      while (!lines_.empty() && static_cast<int>(lines_.size()) > historyLength_ - 1) lines_.pop_front();
      lines_.emplace_back();
    }
    if (hasText) {
      if (lines_.empty()) lines_.emplace_back();
      if (appendMode_)
        lines_.back() += text;
      else
        lines_.back() = text;
    }
    // After a carriage return the next text replaces the whole line: "10%\r20%" leaves "20%", and
    // "hello\rhi" leaves "hi".
    appendMode_ = end == peNone;
    newLinePending_ = end == peLineFeed;
  }
  // Called after lock_ is released, so a slow listener does not hold up writers waiting for it.
  Changed();
}

void TConsoleForm::Changed() {
  if (OnChanged) OnChanged();
}

void TConsoleForm::SetCommandLine(const std::string& hint, bool visible) {
  Hint = hint;
  CommandLineVisible = visible;
  Changed();
}

void TConsoleForm::SetTitle(const std::string& title) {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    title_ = title;
  }
  Changed();
}

std::string TConsoleForm::Caption() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return frozen_ ? title_ + " [ Freeze ]" : title_;
}

void TConsoleForm::SetFrozen(bool frozen) {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Must be cleared before the loop, or Write would store the held texts again. Write takes the
    // same recursive lock, and other writers wait until the held texts are posted, which keeps the
    // order.
    frozen_ = frozen;
    if (!frozen) {
      std::vector<std::string> held;
      held.swap(frozenStore_);
      for (const std::string& t : held) Write(t);
    }
  }
  Changed();
}

bool TConsoleForm::Frozen() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return frozen_;
}

void TConsoleForm::Clear() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Text held back by a freeze is dropped too, but pieces already queued for the main thread
    // still arrive afterwards.
    frozenStore_.clear();
    lines_.clear();
    newLinePending_ = true;
  }
  Changed();
}

void TConsoleForm::SetHistoryLength(int n) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  historyLength_ = n < 1 ? 1 : n;
}

std::vector<std::string> TConsoleForm::Lines() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return std::vector<std::string>(lines_.begin(), lines_.end());
}

std::string TConsoleForm::Text() const {
  std::string r;
  for (const std::string& l : Lines()) {
    if (!r.empty()) r += '\n';
    r += l;
  }
  return r;
}

namespace {

std::recursive_mutex& ConsoleLock() {
  static std::recursive_mutex m;
  return m;
}

struct ConsoleGlobals {
  std::unique_ptr<TConsoleForm> form;
  TConsoleCommandHandler handler;
  std::string hint;
  bool visible = false;
  std::function<void(bool)> visibleHandler;
};

ConsoleGlobals& G() {
  static ConsoleGlobals g;
  return g;
}

}  // namespace

bool TConsoleForm::EnterCommand(const std::string& text) {
  std::string t = TrimText(text);
  if (t.empty()) return false;
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= t.size()) {
    size_t e = t.find_first_of("\r\n", pos);
    if (e == std::string::npos) e = t.size();
    lines.push_back(t.substr(pos, e - pos));
    // A CR LF pair counts as one line end: "a\r\nb" gives "a" and "b" without an empty line
    // between them.
    if (e < t.size() && t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
    pos = e + 1;
  }
  RunConsoleCommand(lines);
  bool listed = false;
  // The untrimmed text is compared without regard to case. A repeated command keeps its old place
  // and spelling, and a command whose handler throws is not listed.
  for (const std::string& c : commands_)
    if (SameText(c, text)) listed = true;
  if (!listed) commands_.insert(commands_.begin(), text);
  Changed();
  return true;
}

TConsoleForm* CreateConsole() {
  TConsoleForm* form = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
    if (!G().form) {
      G().form = std::make_unique<TConsoleForm>();
      G().form->SetTitle("Console messages");
      G().form->Hint = G().hint;
      G().form->CommandLineVisible = static_cast<bool>(G().handler);
    }
    form = G().form.get();
  }
  SetConsoleSink(&DefaultConsoleSink);
  return form;
}

void DestroyConsole() {
  // The sink goes first, since further output through DefaultConsoleSink would create the console
  // again.
  SetConsoleSink(nullptr);
  // Declared before the lock so that it is destroyed after it: the form is torn down with the
  // console lock already released.
  std::unique_ptr<TConsoleForm> gone;
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  gone = std::move(G().form);
}

TConsoleForm* Console() {
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  return G().form.get();
}

void DefaultConsoleSink(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  if (!G().form) CreateConsole();
  G().form->Write(text);
}

void SetConsoleCommandHandler(const std::string& hint, TConsoleCommandHandler& previous, TConsoleCommandHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  previous = std::move(G().handler);
  G().handler = std::move(handler);
  G().hint = hint;
  if (G().form) {
    G().form->SetCommandLine(hint, static_cast<bool>(G().handler));
  }
}

void RunConsoleCommand(const std::vector<std::string>& lines) {
  // The handler is copied and called outside the lock, so it may take its time or install another
  // handler.
  TConsoleCommandHandler h;
  {
    std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
    h = G().handler;
  }
  if (h) h(lines);
}

void SetConsoleCaption(const std::string& title) {
  if (TConsoleForm* f = Console()) f->SetTitle(title);
}

void SetConsoleVisible(bool visible) {
  std::function<void(bool)> h;
  {
    std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
    G().visible = visible;
    // Without a console the request is only remembered, and the handler is not called.
    if (G().form) h = G().visibleHandler;
  }
  if (h) h(visible);
}

bool IsConsoleVisible() {
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  return G().visible;
}

void SetConsoleVisibleHandler(std::function<void(bool)> handler) {
  std::lock_guard<std::recursive_mutex> lock(ConsoleLock());
  G().visibleHandler = std::move(handler);
}

}  // namespace zyl
