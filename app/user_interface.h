#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/chain_index.h"
#include "core/colorref.h"
#include "core/messages.h"
#include "core/segment_file.h"
#include "filters/parameter_dialog.h"

// Everything the application model asks of the windows: modal dialogs, message
// boxes, the four modeless tool dialogs and their lists, and the main frame's
// two repaint timers. The desktop program implements it with Qt; tests and the
// command line use their own implementations. Only plain data crosses it.

// The four modeless tool dialogs the model owns.
enum class ToolDialog {
    Blocks,         // "Konfigurace slučovacích bloků" (resource 142)
    TrackList,      // "Záznamy křivek" (resource 138)
    MatchingChain,  // chain dialog 131 for chain index 0
    MergingChain,   // chain dialog 131 for chain index 1
};

// What the blocks dialog shows of one block (its controls, already formatted).
struct BlockView {
    int32_t id = 0;
    std::string name;
    COLORREF matchColour = 0xFFFFFF;
    COLORREF mergedColour = 0xFFFFFF;
    std::string primaryLabel;                       // "%d:%s" of the primary track, empty if none
    std::vector<std::string> secondaryLabels;       // rows of the secondary list, top first
    std::optional<std::string> matchingFilterName;  // display name, none if no filter
    std::optional<std::string> mergingFilterName;
};

// The file-type filters of the file dialogs, in the "Text|pattern|...||" form.
inline constexpr const char* kSegmentFileFilter =
    "Segment files (*.seg)|*.seg|All Files (*.*)|*.*||";
// Files a track is read from: segment files and GPX/TCX recordings.
inline constexpr const char* kTrackFileFilter =
    "Track files (*.seg *.gpx *.tcx)|*.seg;*.gpx;*.tcx|Segment files (*.seg)|*.seg|"
    "GPX files (*.gpx)|*.gpx|TCX files (*.tcx)|*.tcx|All Files (*.*)|*.*||";
// What a computed track can be saved as.
inline constexpr const char* kResultFileFilter =
    "Segment files (*.seg)|*.seg|GPX files (*.gpx)|*.gpx||";
inline constexpr const char* kGpxFileFilter = "GPX files (*.gpx)|*.gpx||";
inline constexpr const char* kProjectFileFilter =
    "Project files (*.gpr)|*.gpr|All Files (*.*)|*.*||";

// Splits a "Text|pattern|Text|pattern||" filter into (text, pattern) pairs.
inline std::vector<std::pair<std::string, std::string>> splitFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty())
            entries.emplace_back(parts[i], parts[i + 1]);
    return entries;
}

// The model passes itself as the RedrawTarget of the filters' parameter
// dialogs through this interface: scheduleRedraw restarts the frame's repaint
// timer (1235, 1000 ms).
class UserInterface : public RedrawTarget {
  public:
    ~UserInterface() override = default;

    // Modal message box with one OK button and no owner window.
    virtual void messageBox(const std::string& caption, const std::string& text) = 0;
    // A block's quality report as a table of fixed-width text; without a
    // window of its own, a message box.
    virtual void showReport(const std::string& caption, const std::string& table) {
        messageBox(caption, table);
    }
    // A question answered yes or no; without a person to ask, yes.
    virtual bool askYesNo(const std::string& /*caption*/, const std::string& /*text*/) {
        return true;
    }
    // Whether the save filters of a loaded project may write these files,
    // which lie outside its folder; asked once per load. Without a person to
    // ask: no (the filters stay held).
    virtual bool allowSaveFilters(const std::vector<std::string>& /*targets*/) { return false; }
    // The track files of a loaded project that do not exist, all at once.
    // Unless told otherwise, one message per file, worded as the loader's own.
    virtual void reportMissingFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            messageBox("Error", segmentLoadFailedText(path));
    }

    // File-open dialog (files must exist); full paths in the order returned, empty on cancel.
    virtual std::vector<std::string> openFiles(const std::string& defaultExtension,
                                               const std::string& filter, bool multiple) = 0;
    // File-save dialog (the folder must exist, no overwrite question); none on cancel.
    virtual std::optional<std::string> saveFile(const std::string& defaultExtension,
                                                const std::string& filter) = 0;
    // Colour dialog (solid colours) opened on `initial`; none on cancel.
    virtual std::optional<COLORREF> chooseColour(COLORREF initial) = 0;
    // "Nastavení křivky" (resource 140) on `initial`; the colour confirmed, none on cancel.
    virtual std::optional<COLORREF> configureTrackColour(COLORREF initial) = 0;
    // "Výběr filtru" (resource 132) listing `names` in order; chosen position or -1.
    virtual int chooseFilter(const std::vector<std::string>& names) = 0;
    // "Výběr křivky" (resource 143) with `rows` top first; the selected rows' texts
    // in row order, empty on cancel.
    virtual std::vector<std::string> chooseTracks(const std::vector<std::string>& rows) = 0;

    // Creates a tool dialog (not shown); `title` is its window title.
    virtual void createToolDialog(ToolDialog dialog, const std::string& title) = 0;
    // Shows a tool dialog again (also after the user closed it).
    virtual void showToolDialog(ToolDialog dialog) = 0;
    // Destroys a tool dialog's window.
    virtual void destroyToolDialog(ToolDialog dialog) = 0;

    // Refills a chain dialog's list with display names and
    // updates its buttons; no item stays selected.
    virtual void fillChainList(ChainIndex chainIndex, const std::vector<std::string>& names) = 0;
    // Refills the track list with "%d:%s" labels in order and updates its buttons.
    virtual void fillTrackList(const std::vector<std::string>& labels) = 0;
    // Refills the block list (control 1032) with "%d:%s" labels, top first.
    virtual void fillBlockList(const std::vector<std::string>& labels) = 0;
    // The id of the block shown in the blocks dialog, -1 when none.
    virtual int32_t selectedBlockId() const = 0;
    // Shows one block in the blocks dialog's controls, or none (selected id -1).
    virtual void showBlock(const std::optional<BlockView>& block) = 0;

    // Restarts the frame's refresh timer (1234, 1000 ms): on expiry the display
    // manager refreshes its outputs and the view is repainted.
    virtual void scheduleRefresh() = 0;
};

// Used while no user interface is attached: messages go to the core message
// sink, every dialog is cancelled, the tool dialogs and timers do nothing.
class NullUserInterface : public UserInterface {
  public:
    void scheduleRedraw() override {}
    void messageBox(const std::string& caption, const std::string& text) override {
        showMessage(caption, text);
    }
    std::vector<std::string> openFiles(const std::string&, const std::string&, bool) override {
        return {};
    }
    std::optional<std::string> saveFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<COLORREF> chooseColour(COLORREF) override { return std::nullopt; }
    std::optional<COLORREF> configureTrackColour(COLORREF) override { return std::nullopt; }
    int chooseFilter(const std::vector<std::string>&) override { return -1; }
    std::vector<std::string> chooseTracks(const std::vector<std::string>&) override { return {}; }
    void createToolDialog(ToolDialog, const std::string&) override {}
    void showToolDialog(ToolDialog) override {}
    void destroyToolDialog(ToolDialog) override {}
    void fillChainList(ChainIndex, const std::vector<std::string>&) override {}
    void fillTrackList(const std::vector<std::string>&) override {}
    void fillBlockList(const std::vector<std::string>&) override {}
    int32_t selectedBlockId() const override { return -1; }
    void showBlock(const std::optional<BlockView>&) override {}
    void scheduleRefresh() override {}
};
