// A call that runs at most as often as the screen shows pictures: asked for a frame or more
// after its last run it runs at once; asked for sooner, it runs once when the screen's next
// frame is due, however often it was asked meanwhile.  Repaints and refreshes of what a
// stream of images changes go through one, so that they keep the screen's pace, not the
// images'.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace zyl {

class TScreenRateCall {
 public:
  // `widget` gives the screen (and owns the timer); `call` is what runs.
  TScreenRateCall(QWidget* widget, std::function<void()> call);
  TScreenRateCall(const TScreenRateCall&) = delete;
  TScreenRateCall& operator=(const TScreenRateCall&) = delete;

  void Request();
  // The call's work was done another way just now: the next frame is counted from here.
  void Done() { last_ = std::chrono::steady_clock::now(); }
  bool Pending() const;
  // The screen's frame time (60 Hz where the screen does not tell).
  std::chrono::microseconds Interval() const;

 private:
  QWidget* widget_;
  std::function<void()> call_;
  QPointer<QTimer> timer_;  // goes with the widget
  std::chrono::steady_clock::time_point last_;
};

}  // namespace zyl
