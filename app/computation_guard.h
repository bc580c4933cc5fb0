#pragma once

#include <functional>
#include <string>

// Where a computation starts that the user asked for (painting, an export, a
// render, a report): memory that runs out (std::bad_alloc, a container that
// cannot grow) and a thread that cannot be started (std::system_error) end
// that computation with a message instead of the program, so that nothing
// unsaved is lost. Budgets (core/work_budget.h) refuse most such work before
// it starts; this catches what slips past them.
class ComputationGuard {
  public:
    // Runs `computation`; false when it ended early. The failure is reported
    // through showMessage (core/messages.h), once until a computation guarded
    // here succeeds again, since a failing paint fails again at every repaint.
    bool run(const std::function<void()>& computation);

    bool lastFailed() const { return lastFailed_; }

  private:
    bool lastFailed_ = false;
};

// The messages of the two kinds of failure.
std::string computationOutOfMemoryText();
std::string computationThreadFailedText(const std::string& reason);
