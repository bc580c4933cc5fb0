#pragma once

#include <atomic>

// Cancellation of long computations. Whoever runs a computation on a thread
// installs the flag that stops it for the time of the call (`Scope`); the
// computation asks `requested()` now and then and gives up early, leaving its
// output as it was. Without a flag nothing is ever cancelled.
namespace cancellation {

using Flag = std::atomic<bool>;

// The flag of the computation running on this thread, or null.
const Flag* current();

// Installs `flag` for this thread until the scope ends (null: none).
class Scope {
  public:
    explicit Scope(const Flag* flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    const Flag* previous_;
};

inline bool requested() {
    const Flag* flag = current();
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace cancellation
