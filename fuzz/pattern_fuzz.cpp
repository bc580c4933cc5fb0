// Compiles the first line of the input as a pattern and matches every other
// line against it, with and without collecting captures.

#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/data_parser.h"
#include "core/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        setDebugSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t end = text.find('\n');
    std::string pattern = text.substr(0, end);
    DataParser parser(pattern);
    parser.addRef();
    if (!parser.compile())
        return 0;
    ParserCaptures captures;
    while (end != std::string::npos) {
        size_t start = end + 1;
        end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        parser.matchCaptures(line.c_str(), captures);
        parser.match(line.c_str(), nullptr, nullptr);
    }
    return 0;
}
