/*
 * Translates user-visible texts through one replaceable function and fills in their numbered
 * placeholders. Translation comes first, so a translated pattern may put the values in another
 * order.
 */
#include "core/text.h"

#include <atomic>
#include <vector>

namespace text {
namespace {
// Set once when a program starts, read from any thread.
std::atomic<Translator> current{nullptr};
}  // namespace

Translator setTranslator(Translator translator) {
    return current.exchange(translator);
}

std::string translate(const char* source) {
    // Loaded once, so that a change of translator between the test and the call cannot lead to a
    // null call.
    Translator t = current.load();
    return t ? t(source) : std::string(source);
}

std::string format(const char* source, std::initializer_list<std::string> args) {
    const std::string pattern = translate(source);
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(pattern.size() + 16 * values.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            std::size_t n = std::size_t(pattern[i + 1] - '1');
            // With one value, "%1" is replaced and "%2" stays as text. One digit is read, so "%12"
            // is the first value followed by "2"; inserted values are not scanned again.
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace text
