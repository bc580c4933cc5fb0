/*
 * Maps the window's own timer ids to Qt timers, so that an expiry reaches the handler under the id
 * the window chose.
 */
#include "ui/window_timers.h"

#include <QTimerEvent>

WindowTimers::WindowTimers(std::function<void(int)> onExpiry, QObject* parent)
    : QObject(parent), onExpiry_(std::move(onExpiry)) {}

WindowTimers::~WindowTimers() {
    for (auto& [id, qtId] : running_)
        QObject::killTimer(qtId);
}

void WindowTimers::setTimer(int id, int milliseconds) {
    killTimer(id);
    running_[id] = startTimer(milliseconds);
}

void WindowTimers::killTimer(int id) {
    auto it = running_.find(id);
    if (it == running_.end())
        return;
    QObject::killTimer(it->second);
    running_.erase(it);
}

void WindowTimers::timerEvent(QTimerEvent* event) {
    for (auto& [id, qtId] : running_) {
        if (qtId == event->timerId()) {
            // The handler may kill or restart this timer, which erases the map entry, so the id is
            // copied first and the loop is left right after the call.
            int own = id;
            if (onExpiry_)
                onExpiry_(own);
            return;
        }
    }
    QObject::timerEvent(event);
}
