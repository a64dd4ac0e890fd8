#pragma once
// A 1 ms timer that probes the event loop it runs on and keeps the longest gap between two of
// its turns: the longest stall a user would have felt while the benchmark's work ran.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class EventLoopProbe {
public:
    EventLoopProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(clock_.nsecsElapsed()); });
    }

    void Start() {
        clock_.start();
        timer_.start(1);
    }

    // Ends the probe at `now` (ns since Start): the stretch since the last turn counts as a
    // stall too, so work shorter than the probe's period counts as one stall of its length.
    void Stop(qint64 now) {
        Turn(now);
        timer_.stop();
    }

    qint64 Elapsed() const { return clock_.nsecsElapsed(); }
    qint64 LongestGap() const { return longestGap_; }

private:
    void Turn(qint64 now) {
        longestGap_ = std::max(longestGap_, now - lastTurn_);
        lastTurn_ = now;
    }

    QElapsedTimer clock_;
    QTimer timer_;
    qint64 lastTurn_ = 0;
    qint64 longestGap_ = 0;
};
