/*
 * Keeps one flag pointer per thread; scopes nest because each destructor restores the pointer its
 * constructor found.
 */
#include "core/cancellation.h"

namespace cancellation {

namespace {
thread_local const Flag* currentFlag = nullptr;
}  // namespace

const Flag* current() {
    return currentFlag;
}

Scope::Scope(const Flag* flag) : previous_(currentFlag) {
    currentFlag = flag;
}

Scope::~Scope() {
    currentFlag = previous_;
}

}  // namespace cancellation
