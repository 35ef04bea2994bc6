// Errors of event handlers: an exception must not leave a Qt slot, so a handler that can
// raise runs its work through RunShowingError.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "foundation/ui/Prompt.h"

namespace zyl {

// Runs the work of an event handler: an error it raises (a text that is no number, an array
// error) is shown with ShowError and the program goes on.  Answers false after an error.
template <class F>
bool RunShowingError(QWidget* parent, F&& work) {
  try {
    std::forward<F>(work)();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()), parent);
  }
  return false;
}

}  // namespace zyl
