/*
 * Limits a callback to the screen's frame rate: a request runs it at once or arms a single-shot
 * timer, and both paths stamp last_, from which the next due time is counted.
 */
#include "views/ui/ScreenRateCall.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zyl {

TScreenRateCall::TScreenRateCall(QWidget* widget, std::function<void()> call)
    : widget_(widget), call_(std::move(call)), timer_(new QTimer(widget)) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  // The stamp comes first, so a Request() made inside call_ waits a frame instead of recursing.
  QObject::connect(timer_, &QTimer::timeout, widget, [this] {
    Done();
    call_();
  });
}

std::chrono::microseconds TScreenRateCall::Interval() const {
  // A null timer_ means the widget was destroyed, so widget_ must not be touched.
  const QScreen* s = timer_ ? widget_->screen() : nullptr;
  const double hz = s && s->refreshRate() >= 1.0 ? s->refreshRate() : 60.0;
  // 60 Hz gives 16666 us; 1000 Hz is clamped to 480, giving 2083 us.
  return std::chrono::microseconds(static_cast<int64_t>(1e6 / std::clamp(hz, 24.0, 480.0)));
}

bool TScreenRateCall::Pending() const { return timer_ && timer_->isActive(); }

void TScreenRateCall::Request() {
  if (!timer_) return;  // the widget is gone
  if (timer_->isActive()) return;  // the next frame's run shows this change too
  const auto due = last_ + Interval();
  const auto now = std::chrono::steady_clock::now();
  if (now >= due) {
    last_ = now;
    call_();
    return;
  }
  // Adding 999 us rounds up, as truncation would fire early: 11666 us left becomes 12 ms, not 11.
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now + std::chrono::microseconds(999));
  timer_->start(static_cast<int>(wait.count()));
}

}  // namespace zyl
