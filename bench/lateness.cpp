/*
 * A precise repeating timer measures the gaps between its own firings, and Fired keeps the largest
 * excess over the period with its moment.
 */
#include "bench/lateness.h"

namespace bench {

LatenessMeter::LatenessMeter(std::chrono::milliseconds period) : period_(period) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(period_);
    connect(&timer_, &QTimer::timeout, this, [this] { Fired(); });
}

void LatenessMeter::Start() {
    worst_ = {};
    worstAt_ = {};
    start_ = last_ = std::chrono::steady_clock::now();
    timer_.start();
}

void LatenessMeter::Fired() {
    const auto now = std::chrono::steady_clock::now();
    // With a 10 ms period, a gap of 35 ms counts as 25 ms late; an early firing is negative and
    // changes nothing.
    const std::chrono::duration<double, std::milli> late = now - last_ - period_;
    if (late > worst_) {
        worst_ = late;
        worstAt_ = now - start_;
    }
    last_ = now;
}

}  // namespace bench
