#pragma once

#include <QObject>
#include <functional>
#include <map>

// Window timers addressed by the window's own ids. Setting a timer that runs
// already stops it first, so the period counts from the last call. Expiry
// calls the handler with the id; the timer keeps running until killed.
class WindowTimers : public QObject {
  public:
    explicit WindowTimers(std::function<void(int)> onExpiry, QObject* parent = nullptr);
    ~WindowTimers() override;

    void setTimer(int id, int milliseconds);
    void killTimer(int id);
    bool isActive(int id) const { return running_.count(id) != 0; }

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    std::function<void(int)> onExpiry_;
    std::map<int, int> running_;  // own id -> Qt timer id
};
