#include "core/ref_counter.h"

namespace refcounting {

std::recursive_mutex& lock() {
    // Never destroyed: holders in static objects may go after every other static.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace refcounting
