// Replays inputs without the fuzzer: every file named on the command line,
// and every file inside a directory named there, goes once through the target.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by whichever fuzz target is linked with this main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

// Loads the whole file into memory; one that can't be opened reaches the target as empty input.
static void replay(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char* argv[]) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path path = argv[i];
        if (fs::is_directory(path)) {
            std::vector<fs::path> files;
            for (auto& e : fs::recursive_directory_iterator(path))
                if (e.is_regular_file())
                    files.push_back(e.path());
            // Directory iteration has no specified order; sorting makes the replay order
            // repeatable.
            std::sort(files.begin(), files.end());
            for (auto& f : files) {
                replay(f);
                ++replayed;
            }
        } else if (fs::exists(path)) {
            replay(path);
            ++replayed;
        } else {
            // A missing path ends the run at once, after the inputs named before it have been
            // replayed.
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
