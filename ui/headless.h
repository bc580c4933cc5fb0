#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <string>

#include "app/user_interface.h"

// The command line of Pathweave and its forms that need no window: exporting a
// block's merged track, exporting a track's chain output, and rendering the
// view into a PNG file. Every message the window would show in a message box
// goes to standard error as one line "CAPTION: TEXT".

// A user interface without windows: messages are printed, every dialog is
// cancelled, tool dialogs and timers do nothing.
class HeadlessUserInterface : public NullUserInterface {
  public:
    void messageBox(const std::string& caption, const std::string& text) override;

    // Messages given so far (a repeated one counts, though printed only once).
    int messageCount() const { return messages_; }

  private:
    int messages_ = 0;
    // A file missing at load is reported then; its later load failures
    // would only say the same again.
    std::set<std::string> printed_;
};

// Exit statuses of the command line.
enum ExitStatus {
    ExitOk = 0,
    ExitFailed = 1,             // no result, no such block or track, a file not written
    ExitUnreadableProject = 2,  // the project could not be read
    ExitUsage = 64,             // the command line itself is wrong
};

// The most threads --jobs accepts.
constexpr int kMaxJobs = 1024;

struct CommandLine {
    enum class Form {
        Gui,
        ExportMerged,
        ExportTrack,
        Render,
        Report,
        Merge,
        SaveProject,
        Help,
        Version,
        Error
    };
    Form form = Form::Gui;
    QString project;
    QString output;
    int blockId = 0;
    int trackId = 0;
    ChainIndex chainIndex = ChainIndex::Matching;
    int utmZone = 0;  // --utm-zone as an EPSG code, 0 when not given
    int mode = 0;
    int width = 800;
    int height = 600;
    bool keepProportions = false;
    int jobs = 0;                   // threads of the evaluation; 0: one per processor
    QString error;                  // for Form::Error
    QString helpText;               // for Form::Help
    QString language;               // --lang: "cs", "en" or empty (the system's)
    bool report = false;            // --report: print the block's quality report
    QString reportCsv;              // --report=FILE.csv: and write it as CSV
    QStringList recordings;         // the files of --merge
    QString primary;                // --primary of --merge, empty: chosen
    QString mapFile;                // --map: an MBTiles file drawn under the plan view
    bool allowSaveFilters = false;  // --allow-save-filters: a loaded project's save filters write
    QString saveProject;            // --save-project=OUT.gpr
};

// Reads the arguments (the program name first); needs no application object.
CommandLine parseCommandLine(const QStringList& arguments);

// Runs one of the three headless forms; returns the exit status.
int runHeadless(const CommandLine& commandLine);
