/*
 * Runs a computation and turns memory exhaustion or a system error into a message and a false
 * return. Exceptions of other types pass through to the caller and leave `lastFailed_` as it was.
 */
#include "app/computation_guard.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "core/messages.h"
#include "core/text.h"

std::string computationOutOfMemoryText() {
    return PW_TEXT("Nedostatek paměti pro výpočet; výsledek nebude zobrazen ani uložen.");
}

std::string computationThreadFailedText(const std::string& reason) {
    return text::format("Výpočet nelze spustit, systém nepovolil další vlákno (%1).", {reason});
}

bool ComputationGuard::run(const std::function<void()>& computation) {
    std::string failure;
    try {
        computation();
        lastFailed_ = false;
        return true;
    } catch (const std::bad_alloc&) {
        failure = computationOutOfMemoryText();
    } catch (const std::length_error&) {
        failure = computationOutOfMemoryText();  // a container asked beyond its maximum size
    } catch (const std::system_error& e) {
        failure = computationThreadFailedText(e.what());
    }
    // A computation that fails on every call is reported once; only a successful run re-arms the
    // message, even if the next failure has another cause.
    if (!lastFailed_)
        showMessage(PW_TEXT("Chyba"), failure);
    lastFailed_ = true;
    return false;
}
