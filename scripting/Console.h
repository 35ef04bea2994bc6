// The process-wide console: the model behind the console window.  Any thread writes;
// writing splits the text at line ends and posts one piece per part to the main thread,
// where the lines change.  The window (user interface) shows Lines() and listens to
// OnChanged; everything here also runs headless.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zyl {

class TConsoleForm {
 public:
  // How a posted piece ended: no line end, a carriage return, a line feed.
  enum PieceEnd { peNone = 0, peReturn = 1, peLineFeed = 2 };

  TConsoleForm();
  ~TConsoleForm();
  TConsoleForm(const TConsoleForm&) = delete;
  TConsoleForm& operator=(const TConsoleForm&) = delete;

  // Any thread.  While frozen the text is held back.
  void Write(const std::string& text);
  // Applies one posted piece (main thread); `hasText` false for no text.
  void Receive(const std::string& text, bool hasText, PieceEnd end);

  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  // "<title> [ Freeze ]" while frozen, else the title.
  std::string Caption() const;
  void SetFrozen(bool frozen);
  bool Frozen() const;
  void Clear();

  int HistoryLength() const { return historyLength_; }
  void SetHistoryLength(int n);
  std::vector<std::string> Lines() const;
  std::string Text() const;  // the lines joined with line feeds

  // The command line: runs the trimmed text through the command handler (when set) as
  // lines and lists the text once at the top of the drop-down list.  False for empty text.
  bool EnterCommand(const std::string& text);
  const std::vector<std::string>& CommandHistory() const { return commands_; }
  // Set by SetConsoleCommandHandler (through SetCommandLine, which tells the window).
  std::string Hint;
  bool CommandLineVisible = false;
  void SetCommandLine(const std::string& hint, bool visible);

  // Raised on the main thread after the lines, caption or command line changed.
  std::function<void()> OnChanged;

 private:
  struct Shared;
  void Post(std::string text, bool hasText, PieceEnd end);
  void Changed();

  std::shared_ptr<Shared> shared_;  // outlives the form for pieces still queued
  mutable std::recursive_mutex lock_;
  std::string title_;
  bool frozen_ = false;
  std::vector<std::string> frozenStore_;
  bool appendMode_ = true;
  bool newLinePending_ = true;
  int historyLength_ = 250;
  std::deque<std::string> lines_;
  std::vector<std::string> commands_;
};

using TConsoleCommandHandler = std::function<void(const std::vector<std::string>& lines)>;

// Creates the console (when missing), makes DefaultConsoleSink the sink, title
// "Console messages", hidden.
TConsoleForm* CreateConsole();
// Clears the sink, then destroys the console.
void DestroyConsole();
TConsoleForm* Console();
// Writes to the console, creating it first when there is none.
void DefaultConsoleSink(const std::string& text);
// Keeps the previous handler in `previous`, installs `handler` and updates the command line.
void SetConsoleCommandHandler(const std::string& hint, TConsoleCommandHandler& previous, TConsoleCommandHandler handler);
// Runs the console's command handler with lines (what the command line does).
void RunConsoleCommand(const std::vector<std::string>& lines);
void SetConsoleCaption(const std::string& title);
// Remembers the request; the window (when set) follows through OnVisibleChanged.
void SetConsoleVisible(bool visible);
bool IsConsoleVisible();
// Called with the requested visibility (the window shows, raises and focuses itself).
void SetConsoleVisibleHandler(std::function<void(bool)> handler);

}  // namespace zyl
