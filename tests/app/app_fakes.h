/*
 * Lets the tests run the model without a window. A test first fills the answer queues, then calls
 * the model, then reads back what the model asked for and showed; each question uses up one
 * answer, and a fixed default stands in once its queue is empty, so no call waits for a user. The
 * temporary folder bounds the lifetime of the files written into it, and writeRoute puts computed
 * tracks there so that the model reads real files.
 */
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/user_interface.h"
#include "core/buffer.h"
#include "core/segment_file.h"

// Fakes shared by the model tests: a user interface that answers dialogs from
// scripted queues and records everything shown, and segment files on disk.
namespace apptest {

class ScriptedUserInterface : public UserInterface {
  public:
    struct Message {
        std::string caption;
        std::string text;
    };

    // Answers, taken in order; an empty queue cancels the dialog.
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    // One queue serves both chooseColour and configureTrackColour, so answers must be queued in
    // the order of the calls across the two. A queued nullopt is a cancel that takes its turn.
    std::deque<std::optional<COLORREF>> colourAnswers;
    std::deque<int> filterAnswers;
    std::deque<std::vector<std::string>> trackAnswers;
    std::deque<bool> yesNoAnswers;

    void scheduleRedraw() override { ++redraws; }
    void messageBox(const std::string& caption, const std::string& text) override {
        messages.push_back({caption, text});
    }
    // Answered from `yesNoAnswers` (yes when empty); recorded in `questions`.
    bool askYesNo(const std::string& caption, const std::string& text) override {
        questions.push_back({caption, text});
        return take(yesNoAnswers, true);
    }
    // Answered from `saveFilterAnswers` (no when empty); the targets asked about
    // are recorded in `saveFilterQuestions`.
    std::deque<bool> saveFilterAnswers;
    std::vector<std::vector<std::string>> saveFilterQuestions;
    bool allowSaveFilters(const std::vector<std::string>& targets) override {
        saveFilterQuestions.push_back(targets);
        return take(saveFilterAnswers, false);
    }
    std::vector<std::string> openFiles(const std::string&, const std::string&, bool) override {
        return take(openAnswers, {});
    }
    std::optional<std::string> saveFile(const std::string&, const std::string&) override {
        return take(saveAnswers, std::nullopt);
    }
    std::optional<COLORREF> chooseColour(COLORREF) override {
        return take(colourAnswers, std::nullopt);
    }
    std::optional<COLORREF> configureTrackColour(COLORREF initial) override {
        trackColourShown = initial;
        return take(colourAnswers, std::nullopt);
    }
    int chooseFilter(const std::vector<std::string>& names) override {
        filterChoices.push_back(names);
        return take(filterAnswers, -1);
    }
    std::vector<std::string> chooseTracks(const std::vector<std::string>& rows) override {
        trackChoiceRows = rows;
        return take(trackAnswers, {});
    }
    void createToolDialog(ToolDialog dialog, const std::string& title) override {
        created.push_back({dialog, title});
    }
    void showToolDialog(ToolDialog) override { ++shows; }
    void destroyToolDialog(ToolDialog dialog) override { destroyed.push_back(dialog); }
    void fillChainList(ChainIndex chainIndex, const std::vector<std::string>& names) override {
        (chainIndex == ChainIndex::Merging ? mergingChainList : matchingChainList) = names;
        ++chainFills;
    }
    void fillTrackList(const std::vector<std::string>& labels) override {
        trackList = labels;
        ++trackFills;
    }
    void fillBlockList(const std::vector<std::string>& labels) override {
        blockList = labels;
        ++blockFills;
    }
    // The block last passed to showBlock counts as the selected one, so what the model shows
    // decides what it later reads back; -1 means none is shown.
    int32_t selectedBlockId() const override { return shownBlock ? shownBlock->id : -1; }
    void showBlock(const std::optional<BlockView>& block) override { shownBlock = block; }
    void scheduleRefresh() override { ++refreshes; }

    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<std::vector<std::string>> filterChoices;
    std::vector<std::string> trackChoiceRows;
    std::optional<COLORREF> trackColourShown;
    std::vector<std::pair<ToolDialog, std::string>> created;
    std::vector<ToolDialog> destroyed;
    std::vector<std::string> matchingChainList, mergingChainList, trackList, blockList;
    std::optional<BlockView> shownBlock;
    int shows = 0, chainFills = 0, trackFills = 0, blockFills = 0;
    int refreshes = 0, redraws = 0;

  private:
    // T is deduced from the queue alone; type_identity_t keeps `none` out of deduction, which lets
    // callers pass {} or std::nullopt. The front is copied before pop_front, because popping
    // destroys the element.
    template <class T>
    static T take(std::deque<T>& queue, std::type_identity_t<T> none) {
        if (queue.empty())
            return none;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pw_app_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in
        // a null character rather than the string's constant text.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A gently curving route of `count` points 5 m apart, shifted by (de, dn).
inline GPSPointBuffer route(int count, double de = 0.0, double dn = 0.0) {
    GPSPointBuffer b;
    for (int i = 0; i < count; ++i) {
        GPSPoint p;
        double t = i * 5.0;
        // Northing comes first, then easting and height. For i = 2 and no shift, t is 10, giving
        // about 5000002.66, 400010 and 100.2. The spacing is 5 m in easting; the sine adds a
        // little to the true distance.
        p.setUtm(5000000.0 + dn + 40.0 * std::sin(t / 150.0), 400000.0 + de + t, 100.0 + i * 0.1);
        b.push_back(p);
    }
    return b;
}

inline std::string writeRoute(const TempDir& dir, const std::string& name, int count,
                              double de = 0.0, double dn = 0.0) {
    std::string path = dir.file(name);
    GPSPointBuffer b = route(count, de, dn);
    // A failed write stops the whole test program here, so a returned path always names a written
    // file.
    if (!writeSegmentFile(path, b))
        std::abort();
    return path;
}

}  // namespace apptest
