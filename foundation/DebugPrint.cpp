/*
 * Routes text to one shared sink, kept in a static slot behind a mutex. Printing copies the slot's
 * shared pointer under the lock and calls the sink after the lock is released, so a sink may print
 * or install another sink without deadlock, and the copy keeps the function alive during the call.
 */
#include "foundation/DebugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace zyl {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<ConsoleSink>& sinkSlot() {
  static std::shared_ptr<ConsoleSink> s;
  return s;
}

std::shared_ptr<ConsoleSink> currentSink() {
  std::lock_guard<std::mutex> lock(sinkMutex());
  return sinkSlot();
}

}  // namespace

ConsoleSink SetConsoleSink(ConsoleSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  std::shared_ptr<ConsoleSink> old = sinkSlot();
  sinkSlot() = sink ? std::make_shared<ConsoleSink>(std::move(sink)) : nullptr;
  return old ? *old : ConsoleSink();
}

bool HasConsoleSink() { return currentSink() != nullptr; }

void CallConsoleSink(const char* text) {
  if (!text) return;
  if (auto s = currentSink()) (*s)(text);
}

void ConsoleErrorCallback(kravik::ArrState, const char* text) { CallConsoleSink(text); }

void DebugPrint(const std::string& text) {
  if (auto s = currentSink()) (*s)(text + "\n");
}

void DebugPrintFmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring pass uses up ap, so the writing pass needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  va_end(ap2);
  DebugPrint(out);
}

}  // namespace zyl
