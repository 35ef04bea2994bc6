// Switches the process locale for a scope and back.  ok() is false when the locale is not
// installed (tests then skip).
#pragma once

#include <clocale>
#include <string>

namespace zyl::test {

class TLocaleGuard {
 public:
  explicit TLocaleGuard(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~TLocaleGuard() { std::setlocale(LC_ALL, old_.c_str()); }
  TLocaleGuard(const TLocaleGuard&) = delete;
  TLocaleGuard& operator=(const TLocaleGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_;
};

// The comma-separator locale the locale tests use.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

}  // namespace zyl::test
