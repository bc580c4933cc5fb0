#pragma once

// Tells ThreadSanitizer about the ordering the task pool gives: the pool's
// library is not instrumented, so the sanitizer cannot see that a task starts
// after the code that spawned it, nor that a wait returns after the tasks ran.
// `handOver(key)` goes after the last write before handing data on,
// `takeOver(key)` before the first read after receiving it. Both compile to
// nothing without the sanitizer.

#if defined(__SANITIZE_THREAD__)
#define PATHWEAVE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PATHWEAVE_TSAN 1
#endif
#endif

#ifdef PATHWEAVE_TSAN
#include <sanitizer/tsan_interface.h>
#endif

inline void handOver([[maybe_unused]] const void* key) {
#ifdef PATHWEAVE_TSAN
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void takeOver([[maybe_unused]] const void* key) {
#ifdef PATHWEAVE_TSAN
    __tsan_acquire(const_cast<void*>(key));
#endif
}
