/*
 * Turns a command line into one job that runs without a window, and carries that job out.
 * parseCommandLine checks the options against each other and fills a CommandLine with the chosen
 * form and its values, or with an error text. runHeadless then builds a message-printing user
 * interface and an ApplicationModel, loads the project unless recordings are merged, and hands
 * both to the function for the form. The thread between them is the message count of
 * HeadlessUserInterface: a form compares it before and after its work, so a result produced amid
 * messages can still end with a failing exit status. The message sink and the saved-file observer
 * are global, so they are set before the model exists and put back after it is gone.
 */
#include "ui/headless.h"

#include <QBuffer>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <clocale>
#include <cstdio>
#include <memory>

#include "app/application_model.h"
#include "app/computation_guard.h"
#include "app/merge_report.h"
#include "app/track_export.h"
#include "core/atomic_file.h"
#include "core/grid.h"
#include "core/messages.h"
#include "core/save_gps_segment.h"
#include "core/segment_file.h"
#include "core/text.h"
#include "formats/gpx_writer.h"
#include "matching/primary_choice.h"
#include "ui/argument_bytes.h"
#include "ui/cdc_display_interface.h"
#include "ui/language.h"
#include "ui/map/headless_map.h"
#include "ui/view_painter.h"

namespace {

// The build passes the project's version; the fallback keeps in step with it.
#ifdef PATHWEAVE_VERSION
const char* const kVersion = PATHWEAVE_VERSION;
#else
const char* const kVersion = "0.1.0";
#endif

// Larger pictures are refused rather than allocated.
constexpr int kMaxRenderSide = 16384;

// Kept as catalogue source text. printLine translates it at the moment of printing, so the
// constant does not depend on the language chosen later.
const char* const kFailedCaption = PW_TEXT("Chyba");

// Translates caption and text itself, so callers may pass source texts. Calling it directly prints
// a line without raising the message count; a notice that must not turn a run into a failure goes
// this way instead of through messageBox.
void printLine(const std::string& caption, const std::string& text) {
    const std::string shownCaption = uiText(QString::fromStdString(caption)).toStdString();
    const std::string shownText = uiText(QString::fromStdString(text)).toStdString();
    // A message without a caption is its text alone.
    if (shownCaption.empty())
        std::fprintf(stderr, "%s\n", shownText.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", shownCaption.c_str(), shownText.c_str());
    std::fflush(stderr);
}

}  // namespace

// Counts each call but prints a given caption and text once. A failure reported twice gives one
// line and a count of 2, so a caller that compares counts notices the second occurrence although
// nothing new was printed.
void HeadlessUserInterface::messageBox(const std::string& caption, const std::string& text) {
    ++messages_;
    if (printed_.insert(caption + '\n' + text).second)
        printLine(caption, text);
}

namespace {
// The option with its description in the user's language, for the help text.
QCommandLineOption shownOption(QCommandLineOption option) {
    // The option came in by value, so the translated description goes into a copy. The caller's
    // option keeps its names, which is what isSet and value look up later.
    option.setDescription(cliText(option.description()));
    return option;
}
}  // namespace

// The first element of the arguments must be the program name, since the parser skips it. Checks
// run in a fixed order and the first that fails decides the error text. Descriptions are
// translated before --lang is read, so the help comes out in the language in force on entry; a
// --lang found here is just recorded in the result.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(cliText(
        "Pathweave merges repeated GPS recordings of one route into one track.\n"
        "Without an export or render option it opens the window, with PROJECT.gpr loaded if "
        "given.\nThe other forms need no display; they print every message as one line "
        "\"CAPTION: TEXT\" to standard error.\nExit status: 0 success, 1 no result or nothing "
        "written, 2 project not readable, 64 wrong command line."));
    QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    QCommandLineOption exportMerged(
        "export-merged",
        "Merge block ID afresh from the segment files (as \"Uložit výsledek\" does) and write "
        "the result to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. Needs --block.",
        "OUT.seg");
    QCommandLineOption block("block", "The block for --export-merged.", "ID");
    QCommandLineOption exportTrack(
        "export-track",
        "Write the chain output of track ID to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. "
        "Needs --track.",
        "OUT.seg");
    QCommandLineOption track("track", "The track for --export-track.", "ID");
    QCommandLineOption chain("chain",
                             "The chain for --export-track: matching (default) or merging.",
                             "matching|merging");
    QCommandLineOption utmZone("utm-zone",
                               "The UTM zone of exported points that carry no grid, for GPX "
                               "output: 1 to 60 and N or S.",
                               "33N");
    QCommandLineOption render("render", "Paint the view as the window does into OUT.png.",
                              "OUT.png");
    QCommandLineOption mode("mode", "Axis mode for --render, 0 to 8 (default 0).", "0..8");
    QCommandLineOption size("size", "Picture size for --render (default 800x600).", "WxH");
    QCommandLineOption keep("keep-proportions", "Fit the --render view keeping proportions.");
    QCommandLineOption lang("lang",
                            "The language of texts and messages: cs or en (default: the "
                            "settings', else the desktop's).",
                            "cs|en");
    // Declared with a value, so what reaches the parser is the --report=FILE.csv form; the bare
    // word is filtered out of the arguments before parsing.
    QCommandLineOption report(
        "report",
        "Print the quality report of --block ID (or of --merge) as a table; with =FILE.csv also "
        "write it as CSV.",
        "FILE.csv");
    QCommandLineOption merge("merge",
                             "Merge the recordings FILE... (two or more) into OUT (a segment "
                             "file) with the default filters; needs no project.",
                             "OUT");
    QCommandLineOption primary("primary",
                               "The primary recording of --merge (default: the one "
                               "agreeing best with the others).",
                               "FILE");
    QCommandLineOption map("map",
                           "Draw the map of an MBTiles file under the tracks of --render (plan "
                           "view of a project whose tracks know their grid).",
                           "FILE.mbtiles");
    QCommandLineOption jobs("jobs",
                            "Threads that compute track outputs, matchings and merges (default: "
                            "one per processor; 1: one after another, in order).",
                            "N");
    // The parser receives translated copies, while the local options serve as keys for isSet and
    // value further down. An option missing from these lists would be refused as unknown.
    for (const QCommandLineOption& option : {help, version, exportMerged, block, exportTrack, track,
                                             chain, utmZone, render, mode, size, keep, lang, jobs})
        parser.addOption(shownOption(option));
    for (const QCommandLineOption& option : {report, merge, primary})
        parser.addOption(shownOption(option));
    parser.addOption(shownOption(map));
    QCommandLineOption allowSave("allow-save-filters",
                                 "Let the save filters of the project write where it says even "
                                 "outside its folder (otherwise they are held and named on "
                                 "standard error).");
    QCommandLineOption saveProject(
        "save-project", "Load PROJECT.gpr and save it to OUT.gpr as the window does.", "OUT.gpr");
    for (const QCommandLineOption& option : {allowSave, saveProject})
        parser.addOption(shownOption(option));
    parser.addPositionalArgument("PROJECT.gpr", cliText("The project file."), "[PROJECT.gpr]");

    // Ends parsing with an error. It returns a copy of the result, in which fields filled by
    // earlier checks stay set, so a caller has to look at the form before using anything else.
    auto fail = [&result](const QString& text) {
        result.form = CommandLine::Form::Error;
        result.error = cliText(text);
        return result;
    };
    // --report takes its value optionally, which the parser cannot: the bare
    // form is taken out first.
    QStringList rest;
    // Left in place, a bare --report would swallow the next argument: in "--report --block=3" the
    // parser would take "--block=3" as the file name. The whole argument must match, so
    // "--report=q.csv" passes through to the parser.
    for (const QString& argument : arguments) {
        if (argument == "--report")
            result.report = true;
        else
            rest.push_back(argument);
    }
    // parse hands an error back, where process would print it and end the program itself.
    if (!parser.parse(rest))
        return fail(parser.errorText());
    if (parser.isSet(report)) {
        result.report = true;
        result.reportCsv = parser.value(report);
        // "--report=" counts as set but has no value. It must be refused, because an empty
        // reportCsv later means that just the table is wanted.
        if (result.reportCsv.isEmpty())
            return fail("--report=FILE.csv needs a file name.");
    }
    if (parser.isSet(lang)) {
        // The parsed language serves as a check and is then dropped. The result keeps the
        // normalised text, so "EN" is stored as "en".
        Language chosen;
        if (!parseLanguage(parser.value(lang), &chosen))
            return fail("--lang takes cs or en.");
        result.language = parser.value(lang).trimmed().toLower();
    }
    // Help and version come before the checks on forms and project, so "--help" works next to an
    // otherwise incomplete command line. A parse error, an empty report name or a bad --lang still
    // wins over them.
    if (parser.isSet(help)) {
        result.form = CommandLine::Form::Help;
        // Without an application object the parser cannot name the program itself.
        result.helpText = parser.helpText().replace("<executable_name>", "Pathweave");
        return result;
    }
    if (parser.isSet(version)) {
        result.form = CommandLine::Form::Version;
        result.helpText = QString("Pathweave %1\n").arg(kVersion);
        return result;
    }

    result.allowSaveFilters = parser.isSet(allowSave);
    // Read before the forms are told apart, because --save-project is a form of its own and also
    // an addition to --merge.
    result.saveProject = parser.value(saveProject);
    if (parser.isSet(saveProject) && result.saveProject.isEmpty())
        return fail("--save-project needs a file name.");

    if (parser.isSet(jobs)) {
        bool ok = false;
        // toInt gives 0 for text that is no whole number, so "4x" is caught by ok, while "0"
        // converts well and is caught by the lower bound.
        result.jobs = parser.value(jobs).toInt(&ok);
        if (!ok || result.jobs < 1 || result.jobs > kMaxJobs)
            return fail(QString("--jobs is a whole number from 1 to %1.").arg(kMaxJobs));
    }
    const QStringList positional = parser.positionalArguments();
    // Handled before the project checks because the positional arguments mean recordings here, and
    // two or more of them would otherwise be refused as too many projects. --report and
    // --save-project stay allowed; mergeRecordings acts on them after the merge.
    if (parser.isSet(merge)) {
        if (parser.isSet(exportMerged) || parser.isSet(exportTrack) || parser.isSet(render) ||
            parser.isSet(block) || parser.isSet(track))
            return fail("--merge takes recordings, not a project, block or track.");
        if (positional.size() < 2)
            return fail("--merge needs two or more recordings.");
        result.form = CommandLine::Form::Merge;
        result.output = parser.value(merge);
        result.recordings = positional;
        result.primary = parser.value(primary);
        // The comparison is by text, so "./a.seg" does not name the recording given as "a.seg".
        // mergeRecordings relies on this check when it turns the name into an index.
        if (parser.isSet(primary) && !positional.contains(result.primary))
            return fail("--primary must name one of the recordings.");
        if (parser.isSet(utmZone) &&
            !grid::parseZone(parser.value(utmZone).toStdString(), result.utmZone))
            return fail("--utm-zone is a zone from 1 to 60 and N or S, for example 33N.");
        if (result.output.isEmpty())
            return fail("The output file name is empty.");
        return result;
    }
    if (parser.isSet(primary))
        return fail("--primary belongs to --merge.");
    if (positional.size() > 1)
        return fail("Only one project file may be given.");
    if (!positional.isEmpty())
        result.project = positional.front();

    // Converts an option's value to a whole number. On failure out becomes 0, so the return value
    // has to be checked. Negative numbers pass; an identifier that does not exist is refused
    // later, when the model is searched for it.
    auto number = [&parser](const QCommandLineOption& option, int& out) {
        bool ok = false;
        out = parser.value(option).toInt(&ok);
        return ok;
    };
    // Counts the three forms that exclude one another. Saving a project and reporting are not
    // counted; their branches below demand a count of zero instead.
    int forms = int(parser.isSet(exportMerged)) + int(parser.isSet(exportTrack)) +
                int(parser.isSet(render));
    if (forms > 1)
        return fail("Use only one of --export-merged, --export-track and --render.");
    // True when the option is absent or the form it belongs to is present. For example, --track
    // without --export-track gives false, and the caller refuses it.
    auto onlyWith = [&](const QCommandLineOption& option, const QCommandLineOption& form) {
        return !parser.isSet(option) || parser.isSet(form);
    };
    if (parser.isSet(saveProject)) {
        if (forms > 0 || result.report)
            return fail("--save-project goes alone (or with --merge).");
        if (result.project.isEmpty())
            return fail("A project file (PROJECT.gpr) is needed.");
        result.form = CommandLine::Form::SaveProject;
        return result;
    }
    // Must stay ahead of the check that ties --block to --export-merged, since a report also names
    // its block with --block and would be refused there.
    if (result.report) {
        if (forms > 0)
            return fail("--report goes with --block or --merge alone.");
        if (!parser.isSet(block))
            return fail("--report needs --block=ID (or --merge).");
        if (result.project.isEmpty())
            return fail("A project file (PROJECT.gpr) is needed.");
        result.form = CommandLine::Form::Report;
        if (!number(block, result.blockId))
            return fail("--block needs a whole number.");
        return result;
    }
    if (!onlyWith(block, exportMerged))
        return fail("--block belongs to --export-merged.");
    if (!onlyWith(track, exportTrack) || !onlyWith(chain, exportTrack))
        return fail("--track and --chain belong to --export-track.");
    if (parser.isSet(utmZone) && !parser.isSet(exportMerged) && !parser.isSet(exportTrack))
        return fail("--utm-zone belongs to --export-merged and --export-track.");
    if (parser.isSet(utmZone) &&
        !grid::parseZone(parser.value(utmZone).toStdString(), result.utmZone))
        return fail("--utm-zone is a zone from 1 to 60 and N or S, for example 33N.");
    if (!onlyWith(mode, render) || !onlyWith(size, render) || !onlyWith(keep, render))
        return fail("--mode, --size and --keep-proportions belong to --render.");
    if (!onlyWith(map, render))
        return fail("--map belongs to --render.");
    // No form was named, so the window is meant and the project may be missing. The report and
    // save forms have returned already, which is why --allow-save-filters can be refused here
    // without affecting them.
    if (forms == 0) {
        if (result.allowSaveFilters)
            return fail("--allow-save-filters belongs to the forms without a window.");
        return result;  // the window
    }

    if (result.project.isEmpty())
        return fail("A project file (PROJECT.gpr) is needed.");

    if (parser.isSet(exportMerged)) {
        result.form = CommandLine::Form::ExportMerged;
        result.output = parser.value(exportMerged);
        // Absence is tested apart from the conversion, so a forgotten --block and a malformed one
        // get different messages.
        if (!parser.isSet(block))
            return fail("--export-merged needs --block=ID.");
        if (!number(block, result.blockId))
            return fail("--block needs a whole number.");
    } else if (parser.isSet(exportTrack)) {
        result.form = CommandLine::Form::ExportTrack;
        result.output = parser.value(exportTrack);
        if (!parser.isSet(track))
            return fail("--export-track needs --track=ID.");
        if (!number(track, result.trackId))
            return fail("--track needs a whole number.");
        if (parser.isSet(chain)) {
            QString name = parser.value(chain);
            if (name == "matching")
                result.chainIndex = ChainIndex::Matching;
            else if (name == "merging")
                result.chainIndex = ChainIndex::Merging;
            else
                return fail("--chain is matching or merging.");
        }
    } else {
        result.form = CommandLine::Form::Render;
        result.output = parser.value(render);
        if (parser.isSet(mode) &&
            (!number(mode, result.mode) || result.mode < 0 || result.mode >= kAxisModeCount))
            return fail("--mode is a number from 0 to 8.");
        if (parser.isSet(size)) {
            // At most six digits a side keeps toInt far from overflow, so the range check below
            // sees the true number. "99999x600" matches the pattern and is then refused because
            // 99999 exceeds 16384; "1234567x1" already fails the pattern.
            static const QRegularExpression pattern("^([0-9]{1,6})x([0-9]{1,6})$");
            QRegularExpressionMatch match = pattern.match(parser.value(size));
            if (!match.hasMatch())
                return fail("--size is WIDTHxHEIGHT, for example 800x600.");
            result.width = match.captured(1).toInt();
            result.height = match.captured(2).toInt();
            if (result.width < 1 || result.height < 1 || result.width > kMaxRenderSide ||
                result.height > kMaxRenderSide)
                return fail(cliText("--size allows 1 to %1 pixels a side.").arg(kMaxRenderSide));
        }
        result.keepProportions = parser.isSet(keep);
        result.mapFile = parser.value(map);
        if (parser.isSet(map) && result.mapFile.isEmpty())
            return fail("--map needs an MBTiles file name.");
    }
    // Shared by the three forms above: "--render=" counts as set but names no file.
    if (result.output.isEmpty())
        return fail("The output file name is empty.");
    return result;
}

namespace {

// Writes an export: GPX when OUT ends in .gpx, a segment file otherwise.
bool writeExport(HeadlessUserInterface& ui, const CommandLine& line, const Buffer<GPSPoint>& points,
                 const std::string& name, int grid) {
    std::string out = pathBytes(line.output);
    std::string reason;
    // A grid known from the data wins; the zone from --utm-zone is used just when the grid is 0.
    if (writeTrackFile(out, points, name, grid != 0 ? grid : line.utmZone, reason))
        return true;
    // The reason is compared whole, so the hint has to be added after the comparison. It names the
    // option that supplies the missing zone.
    if (reason == kUnknownGridText)
        reason += "; name it with --utm-zone, for example --utm-zone=33N";
    ui.messageBox("Error", segmentSaveFailedText(out, reason));
    return false;
}

int exportMerged(ApplicationModel& model, HeadlessUserInterface& ui, const CommandLine& line) {
    if (model.findBlock(line.blockId) == nullptr) {
        ui.messageBox(kFailedCaption, text::format("Blok s číslem %1 v projektu není.",
                                                   {std::to_string(line.blockId)}));
        return ExitFailed;
    }
    // Taken before the merge, so messages about unreadable tracks raised during it show up as a
    // difference at the end.
    int before = ui.messageCount();
    PointBufferHolder result = model.computeMergedTrack(line.blockId);
    // The holder can be null as well as empty, and the null test has to come first. The empty
    // caption makes the message print as its text alone.
    if (!result || result->empty()) {
        ui.messageBox("", model.incompleteBlockText(line.blockId));
        return ExitFailed;
    }
    if (!writeExport(ui, line, *result, model.blockExportName(line.blockId),
                     model.blockGrid(line.blockId)))
        return ExitFailed;
    // Something went wrong on the way (a track that could not be read): the
    // file holds what the window would save, but it is not a clean result.
    return ui.messageCount() == before ? ExitOk : ExitFailed;
}

// Three outcomes follow from messages and points. Without messages the output is written even when
// it has no points, with status 0. With messages and points the file is written, but the status is
// 1. With messages and no points nothing is written.
int exportTrack(ApplicationModel& model, HeadlessUserInterface& ui, const CommandLine& line) {
    TrackRecord* track = model.findTrack(line.trackId);
    if (track == nullptr) {
        ui.messageBox(kFailedCaption, text::format("Trasa s číslem %1 v projektu není.",
                                                   {std::to_string(line.trackId)}));
        return ExitFailed;
    }
    int before = ui.messageCount();
    PointBufferHolder output = model.computeTrackOutput(*track, line.chainIndex);
    // Fixed before the export, so it speaks of reading and computing the track alone; a failed
    // write returns by its own path.
    bool clean = ui.messageCount() == before;
    if (!clean && (!output || output->empty()))
        return ExitFailed;  // the segment file was not read: nothing to write
    // Stands in for a null holder, so that writeExport has a buffer to refer to.
    GPSPointBuffer empty;
    if (!writeExport(ui, line, output ? *output : empty, trackExportName(track->path),
                     model.trackGrid(*track)))
        return ExitFailed;
    return clean ? ExitOk : ExitFailed;
}

// Texts need fonts, and fonts an application object; one without a display
// does, for as long as the picture is painted.
std::unique_ptr<QGuiApplication> fontsWithoutDisplay() {
    // When an application object already exists its fonts are used and null is returned. Otherwise
    // the caller owns the new object and must keep it until the painting is over.
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    // Qt's own remarks (a runtime folder not set, ...) would break the rule
    // that standard error holds only this program's "CAPTION: TEXT" lines.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // A fatal remark is let through because Qt ends the program after it, and the reason would
        // be lost. The handler stays installed after this function returns.
        if (type == QtFatalMsg)
            std::fprintf(stderr, "Qt: %s\n", text.toLocal8Bit().constData());
    });
    // Static because QGuiApplication keeps references to argc and argv for its whole life, which
    // goes beyond this function. The count covers the three strings and leaves out the closing
    // null.
    static int argc = 3;
    static char name[] = "Pathweave", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // The application object takes the desktop's number format for the C library.
    std::setlocale(LC_NUMERIC, "C");
    // The view's own texts (axes, legend) are looked up through the application object.
    useLanguage(currentLanguage(), app.get());
    return app;
}

int renderView(ApplicationModel& model, HeadlessUserInterface& ui, const CommandLine& line) {
    // Declared first so that it is destroyed last, after the font, the image and the map that are
    // used while it exists.
    std::unique_ptr<QGuiApplication> app = fontsWithoutDisplay();
    DataToDisplayManager& manager = *model.displayManager;
    QSize size(line.width, line.height);
    QFont font = QGuiApplication::font();
    // The mode is set before fitting, so the view is fitted for the axes that will be painted.
    manager.setMode(line.mode);
    ViewPainter::fit(manager, size, font, line.keepProportions);

    QImage image(line.width, line.height, QImage::Format_RGB32);
    std::string out = pathBytes(line.output);
    // An image whose memory cannot be had comes back null instead of throwing. At the largest size
    // allowed, 16384 by 16384 with 4 bytes a pixel, it takes 1 GiB.
    if (image.isNull()) {
        ui.messageBox(kFailedCaption, PW_TEXT("Na obrázek této velikosti není dost paměti."));
        return ExitFailed;
    }
    HeadlessMap map(ui, line.mapFile);
    if (!map.open(line.mode, model.projectGrid()))
        return ExitFailed;
    {
        // The inner block ends the painter before the image is encoded; an image should not be
        // read while a painter is still active on it.
        QPainter painter(&image);
        painter.setFont(font);
        ViewPainter::paint(painter, manager, size, 1.0, map.background());
    }
    // Asked after painting and before the output file is opened, so a map that was not read
    // cleanly leaves an existing picture as it was.
    if (!map.readCleanly())
        return ExitFailed;
    // The PNG is encoded in memory first. A failure of the encoder is thus found before the output
    // file is touched, and the write below can be checked against a known size.
    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
            ui.messageBox("Error", segmentSaveFailedText(out));
            return ExitFailed;
        }
    }
    // Written like every other file: whole or not at all, through links.
    AtomicFile file(out);
    FILE* stream = file.open();
    bool written = stream != nullptr && std::fwrite(png.constData(), 1, size_t(png.size()),
                                                    stream) == size_t(png.size());
    // The order matters: without a stream the commit is skipped, and otherwise commit is told
    // whether the full number of bytes was written.
    if (stream == nullptr || !file.commit(written)) {
        ui.messageBox("Error", segmentSaveFailedText(out, file.errorText()));
        return ExitFailed;
    }
    // As the exports: a picture of a project whose tracks did not all load
    // is written, but it is not a clean result. The display may have read the
    // tracks while the project loaded, so every message since counts.
    // The map's notes (no map in this mode, tiles left blank) are no failure.
    return ui.messageCount() == map.notes() ? ExitOk : ExitFailed;
}

}  // namespace

namespace {

// The report printed, and written as CSV when asked.
int printReport(HeadlessUserInterface& ui, const MergeReport& report, const CommandLine& line) {
    // The table goes to standard output and messages to standard error, so the two can be
    // redirected apart. It is printed before the CSV is tried, so it remains even when that file
    // cannot be written.
    std::fputs(reportTable(report).c_str(), stdout);
    std::fflush(stdout);
    if (line.reportCsv.isEmpty())
        return ExitOk;
    const std::string path = pathBytes(line.reportCsv);
    const std::string csv = reportCsv(report);
    AtomicFile file(path);
    FILE* stream = file.open();
    bool written =
        stream != nullptr && std::fwrite(csv.data(), 1, csv.size(), stream) == csv.size();
    if (stream == nullptr || !file.commit(written)) {
        ui.messageBox("Error", segmentSaveFailedText(path, file.errorText()));
        return ExitFailed;
    }
    return ExitOk;
}

int blockQuality(ApplicationModel& model, HeadlessUserInterface& ui, const CommandLine& line) {
    if (model.findBlock(line.blockId) == nullptr) {
        ui.messageBox(kFailedCaption,
                      "Blok s číslem " + std::to_string(line.blockId) + " v projektu není.");
        return ExitFailed;
    }
    // Compared again after printing: a report computed amid messages is still printed, but the
    // status becomes 1.
    int before = ui.messageCount();
    MergeReport report = blockReport(model, line.blockId);
    if (!report.ok) {
        ui.messageBox("", model.incompleteBlockText(line.blockId));
        return ExitFailed;
    }
    int status = printReport(ui, report, line);
    return ui.messageCount() == before ? status : ExitFailed;
}

// One block in memory over the recordings, with the default chains and the
// filters of a new block; the primary is the recording that agrees best with
// the others unless named.
int mergeRecordings(ApplicationModel& model, HeadlessUserInterface& ui, const CommandLine& line) {
    std::string out = pathBytes(line.output);
    int before = ui.messageCount();
    std::vector<int32_t> ids;
    // Gives each recording a fresh identifier and keeps ids in command-line order. Position k
    // therefore means the same recording in line.recordings, ids and model.tracks, provided the
    // model held no tracks before.
    for (const QString& recording : line.recordings) {
        TrackRecord track;
        track.id = model.nextTrackId++;
        track.path = pathBytes(recording);
        model.tracks.push_back(track);
        ids.push_back(track.id);
    }
    model.addBlock();
    MergingBlock& block = model.blocks.back();
    size_t primary = 0;
    if (!line.primary.isEmpty()) {
        // indexOf finds the name because parseCommandLine refused a primary outside the
        // recordings. If a recording is listed twice, the first one is taken.
        primary = static_cast<size_t>(line.recordings.indexOf(line.primary));
    } else {
        // Keeps the computed outputs alive while points refers to them by plain pointers. A null
        // output is replaced by the empty buffer instead of being skipped, since a gap would shift
        // the index that choosePrimary returns.
        std::vector<PointBufferHolder> loaded;
        std::vector<const Buffer<GPSPoint>*> points;
        GPSPointBuffer none;
        for (const TrackRecord& track : model.tracks) {
            loaded.push_back(model.computeTrackOutput(track, ChainIndex::Matching));
            points.push_back(loaded.back() ? loaded.back().get() : &none);
        }
        if (ui.messageCount() != before)
            return ExitFailed;  // a recording could not be read
        primary = choosePrimary(points, positional::Parameters{});
    }
    block.primaryTrackId = ids[primary];
    // The other recordings become secondary in command-line order. With identifiers 5, 6 and 7 and
    // primary index 1, the primary is 6 and the secondaries are 5 and 7.
    for (size_t k = 0; k < ids.size(); ++k)
        if (k != primary)
            block.secondaryTrackIds.push_back(ids[k]);
    PointBufferHolder result = model.computeMergedTrack(block.id);
    // Stricter than exporting a block of a project: a message during the merge stops it before
    // anything is written. With --primary given, the recordings were not computed above, so an
    // unreadable one shows up here.
    if (ui.messageCount() != before)
        return ExitFailed;
    if (!result || result->empty()) {
        ui.messageBox("", model.incompleteBlockText(block.id));
        return ExitFailed;
    }
    if (!writeExport(ui, line, *result, pathFileName(out), model.blockGrid(block.id)))
        return ExitFailed;
    // The block as a project, to open in the window.
    if (!line.saveProject.isEmpty() && !model.saveProject(pathBytes(line.saveProject)))
        return ExitFailed;
    // By now the merged file is written, and the project too if asked for. A report that fails
    // gives status 1 but leaves both in place.
    if (!line.report)
        return ExitOk;
    MergeReport report = blockReport(model, block.id);
    return report.ok ? printReport(ui, report, line) : ExitFailed;
}

}  // namespace

namespace {

// The save filters a loaded project holds, one line each, unless allowed.
void reportHeldSaveFilters(ApplicationModel& model, const CommandLine& line) {
    // Has to run before the form starts computing, so that the permission is in force by the time
    // a save filter is reached.
    if (line.allowSaveFilters) {
        model.allowSaveFilters();
        return;
    }
    for (const ApplicationModel::HeldSaveFilter& held : model.heldSaveFilters()) {
        std::string targets;
        // Joins the targets as quoted names, so two of them read "a.seg", "b.seg" in the message.
        for (const std::string& target : held.targets)
            targets += (targets.empty() ? "\"" : ", \"") + target + "\"";
        // Printed directly and not through messageBox, so a held filter does not raise the count
        // and spoil an otherwise good exit status.
        printLine(PW_TEXT("Uložení"),
                  text::format("Filtr by zapisoval mimo složku projektu, a proto nic nezapíše: "
                               "%1. Zápis povolí --allow-save-filters.",
                               {targets}));
    }
}

// --save-project: the loaded project saved as the window saves it.
int saveProjectAs(ApplicationModel& model, const CommandLine& line) {
    return model.saveProject(pathBytes(line.saveProject)) ? ExitOk : ExitFailed;
}

// Runs one form; memory that runs out anywhere in it (a report, the
// recordings of --merge) ends it with a message and status 1.
template <class Form>
int guarded(Form form) {
    // Starts as failed, so a form that the guard cuts short before the assignment reports status
    // 1.
    int status = ExitFailed;
    ComputationGuard guard;
    guard.run([&] { status = form(); });
    return status;
}

}  // namespace

int runHeadless(const CommandLine& line) {
    // Declared before the model and the sink, both of which refer to it, so it outlives them.
    HeadlessUserInterface ui;
    // Messages of the filters and segment files reach the same lines.
    MessageSink previous =
        setMessageSink([&ui](const std::string& caption, const std::string& text) {
            ui.messageBox(caption, text);
        });
    // Every file a save filter writes is named, as it would otherwise go unseen.
    SavedFileObserver previousObserver = setSavedFileObserver([](const std::string& path) {
        // Bypasses the message count, as a file written successfully is no reason for a failing
        // status.
        printLine(PW_TEXT("Uložení"), text::format("Zapsán soubor \"%1\".", {path}));
    });
    int status = ExitOk;
    {
        // The block destroys the model while the sink and the observer are still in place, so what
        // it reports or saves on its way out still reaches standard error.
        ApplicationModel model(&ui);
        // Merging starts from an empty model, so no project is loaded and there are no held save
        // filters to name.
        if (line.form == CommandLine::Form::Merge) {
            status = guarded([&] { return mergeRecordings(model, ui, line); });
        } else if (!model.loadProject(pathBytes(line.project))) {
            status = ExitUnreadableProject;
        } else {
            reportHeldSaveFilters(model, line);
            switch (line.form) {
                case CommandLine::Form::ExportMerged:
                    status = guarded([&] { return exportMerged(model, ui, line); });
                    break;
                case CommandLine::Form::ExportTrack:
                    status = guarded([&] { return exportTrack(model, ui, line); });
                    break;
                case CommandLine::Form::Render:
                    status = guarded([&] { return renderView(model, ui, line); });
                    break;
                case CommandLine::Form::Report:
                    status = guarded([&] { return blockQuality(model, ui, line); });
                    break;
                case CommandLine::Form::SaveProject:
                    status = saveProjectAs(model, line);
                    break;
                // Reached by forms that do not belong here, such as help or the window; they get
                // the status of a wrong command line.
                default:
                    status = ExitUsage;
                    break;
            }
        }
        model.shutdown();
    }
    // Both must be put back before returning: the sink holds a reference to the local ui, which
    // ends with this function.
    setSavedFileObserver(std::move(previousObserver));
    setMessageSink(std::move(previous));
    return status;
}
