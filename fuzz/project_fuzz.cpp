// Reads arbitrary bytes as a project file and, when they read, loads them into
// an application model without windows, as opening a project does. A project
// that reads must also write back, and what it writes must read again and
// write the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/application_model.h"
#include "app/project_file.h"
#include "app/user_interface.h"
#include "core/archive.h"
#include "core/messages.h"

namespace {

std::vector<uint8_t> writeBytes(const FilterCatalogue& catalogue, ProjectData& data) {
    MemoryArchiveDataSource target;
    writeProject(catalogue, data, target);
    return target.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Load failures report through message boxes; keep them off the output.
    static const bool quiet = [] {
        setMessageSink([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;

    NullUserInterface ui;
    ApplicationModel model(&ui);
    MemoryArchiveDataSource source(data, size);
    ProjectReadResult read = readProject(model.filterPrototypes, source, "/project");
    if (!read.ok)
        return 0;

    // Track paths were made absolute against the folder; written again they
    // stay as they are, so the second generation must equal the first.
    std::vector<uint8_t> first = writeBytes(model.filterPrototypes, read.data);
    MemoryArchiveDataSource again(first);
    ProjectReadResult reread = readProject(model.filterPrototypes, again, "/project");
    if (!reread.ok)
        std::abort();  // a project the program wrote itself must read
    if (writeBytes(model.filterPrototypes, reread.data) != first)
        std::abort();

    installProjectData(model, std::move(read.data));
    model.rebuild(false);
    model.requestRedraw();
    for (const MergingBlock& block : model.blocks)
        (void)model.blockView(block.id);
    return 0;
}
