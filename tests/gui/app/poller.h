// Calls `tick` every few milliseconds while a modal command runs, so that a window test can act
// in the simulation window the way a user would. A tick returns true when it is finished.
#pragma once

#include <functional>

#include <QTimer>

class Poller {
public:
    explicit Poller(std::function<bool()> tick) : m_tick(std::move(tick)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_tick()) m_timer.stop();
        });
        m_timer.start(5);
    }
    ~Poller() { m_timer.stop(); }

private:
    std::function<bool()> m_tick;
    QTimer m_timer;
};
