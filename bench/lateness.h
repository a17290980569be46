#pragma once
// How long the window could not repaint: a repeating timer notes, at every
// firing, how much later than its period it came after the one before.
#include <QObject>
#include <QTimer>
#include <chrono>

namespace bench {

class LatenessMeter : public QObject {
public:
    explicit LatenessMeter(std::chrono::milliseconds period);

    void Start();
    void Stop() { timer_.stop(); }
    // The worst lateness since Start, in milliseconds.
    double WorstMs() const { return worst_.count(); }
    // When the late firing came, in seconds after Start.
    double WorstAtSeconds() const { return worstAt_.count(); }

private:
    void Fired();

    std::chrono::milliseconds period_;
    QTimer timer_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::duration<double, std::milli> worst_{0};
    std::chrono::duration<double> worstAt_{0};
};

}  // namespace bench
