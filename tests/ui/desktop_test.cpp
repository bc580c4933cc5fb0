// The desktop conventions of the main window: saving to the project's file,
// the unsaved mark and the save/discard/cancel question, undo and redo of
// every kind of change, settings that survive a restart, files dropped on
// the window, zoom at the cursor and the keys, portable projects with
// missing files and "Najít soubor…", Escape in tool windows, the question
// before deleting a block's track, and the help menu.
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "../app/app_fakes.h"
#include "app/application_model.h"
#include "app/project_file.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui/undo_commands.h"
#include "ui_test_support.h"

namespace {

// Serialises the model in memory with writeProject. Two states count as equal in these tests when
// their bytes are equal, so anything that is not written to a project goes unnoticed by the
// comparison.
std::vector<uint8_t> projectBytes(ApplicationModel& model) {
    ProjectData data = projectDataOf(model);
    MemoryArchiveDataSource target;
    writeProject(model.filterPrototypes, data, target);
    return target.data();
}

// A file that cannot be opened gives an empty array, so a comparison sees a difference or an empty
// content instead of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three short tracks in `folder` (and one in `folder`/sub).
QStringList writeTracks(const QString& folder) {
    // mkpath also creates missing parents, so `folder` itself need not exist yet; the third track
    // needs the subfolder before it is written.
    QDir().mkpath(folder + "/sub");
    QStringList paths;
    const char* names[] = {"r1.seg", "r2.seg", "sub/r3.seg"};
    for (int t = 0; t < 3; ++t) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 50; ++i)
            points.push_back({1000.0 + i * 10.0, 2000.0 + t * 5.0 + std::sin(i / 5.0) * 20.0});
        // Callers index the returned paths by this order: 0 is r1, 1 is r2 and 2 is the one in the
        // subfolder.
        paths << QString::fromStdString(writeTrack(folder + "/" + names[t], points));
    }
    return paths;
}

// Delivers a drag enter and then the drop, as a file manager would. The enter event must be
// accepted first. QVERIFY returns only from this helper: when it fails, the drop is not sent, the
// test is marked as failed and the calling test goes on.
void sendDrop(QWidget* target, const QStringList& files) {
    // The events keep a pointer to this object. That works on the stack because sendEvent handles
    // the event before it returns; a posted event would outlive it.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

// QTest runs each private slot as a test of its own. The class has no data members, so a test gets
// its folder, its scripted dialogs and its application from its own local variables.
class DesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void saveGoesToTheProjectsFileAndTheTitleShowsTheMark();
    void unsavedChangesAskOnQuitOpenAndNew();
    void undoAndRedoEveryKindOfChangeInTheWindow();
    void randomEditsUndoneGiveTheOriginalBytes();
    void settingsSurviveARestart();
    void droppedFilesBecomeTracksOrOpenTheProject();
    void wheelZoomKeepsThePointUnderTheCursor();
    void keysAndShortcuts();
    void movedProjectOpensMissingFilesAreListedOnceAndCanBeFound();
    void escapeKeepsToolWindowsAndDeletingABlocksTrackAsks();
    void helpMenu();
};

void DesktopTest::saveGoesToTheProjectsFileAndTheTitleShowsTheMark() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    // Stands in for the dialogs: `nextFiles`, `answers` and `nextColour` are set before the action
    // that needs them, and questions, messages and file dialogs are recorded for checking. It is
    // declared before the application, so it is destroyed after it and still there while the
    // application shuts down.
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CMainFrame& frame = app.frame();
    QCOMPARE(frame.windowTitle(), QString("Bez názvu – Pathweave"));
    // The track goes straight into the model, and the title is checked without running the event
    // loop, so the mark has to appear during the call.
    app.model().addTrackFiles({tracks[0].toStdString()});
    QCOMPARE(frame.windowTitle(), QString("Bez názvu* – Pathweave"));

    // A new project's "Uložit" asks where; later ones go straight to the file.
    QString project = folder.filePath("guichet_climb.gpr");
    desktop.nextFiles = {project};
    frame.onCommand(CommandSaveProject);
    QCOMPARE(desktop.fileDialogs, 1);
    QVERIFY(QFile::exists(project));
    QCOMPARE(frame.windowTitle(), QString("guichet_climb.gpr – Pathweave"));
    app.model().addBlock();
    QCOMPARE(frame.windowTitle(), QString("guichet_climb.gpr* – Pathweave"));
    // Read before the second save, so that the changed bytes prove that the file was written and
    // not merely that the title lost its mark.
    QByteArray before = fileBytes(project);
    frame.onCommand(CommandSaveProject);
    QCOMPARE(desktop.fileDialogs, 1);
    QVERIFY(fileBytes(project) != before);
    QCOMPARE(frame.windowTitle(), QString("guichet_climb.gpr – Pathweave"));

    // Undoing back to the saved content clears the mark again.
    app.model().addBlock();
    QVERIFY(frame.windowTitle().contains('*'));
    // Adding the block was one step, so a single undo returns to the saved state. The mark has to
    // follow the undo position and not just the fact that something was edited.
    frame.onCommand(CommandUndo);
    QCOMPARE(frame.windowTitle(), QString("guichet_climb.gpr – Pathweave"));

    // "Uložit jako…" asks before replacing a file; "Ne" keeps it.
    QString other = folder.filePath("other.gpr");
    // Creates an empty file; the temporary QFile closes it at once. Its size of 0 shows later
    // whether the save replaced it.
    QFile(other).open(QIODevice::WriteOnly);
    desktop.nextFiles = {other};
    desktop.answers = {Answer::No};
    frame.onCommand(CommandSaveProjectAs);
    QCOMPARE(desktop.questions.size(), size_t(1));
    QVERIFY(desktop.questions.back().text.contains(other));
    // Still empty, so "Ne" stopped the save before anything was written.
    QCOMPARE(QFileInfo(other).size(), qint64(0));
    desktop.nextFiles = {other};
    desktop.answers = {Answer::Yes};
    frame.onCommand(CommandSaveProjectAs);
    QVERIFY(QFileInfo(other).size() > 0);
    // After saving under another name the project belongs to the new file, and the title follows.
    QCOMPARE(frame.windowTitle(), QString("other.gpr – Pathweave"));
    QVERIFY(desktop.messages.empty());
}

// Runs new, open and quit against a project with unsaved work, and checks for each answer whether
// the command went ahead. The saved file holds one track and each case adds a second, so the
// number of tracks tells which version is in memory.
void DesktopTest::unsavedChangesAskOnQuitOpenAndNew() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CMainFrame& frame = app.frame();
    QString project = folder.filePath("p.gpr");
    app.model().addTrackFiles({tracks[0].toStdString()});
    desktop.nextFiles = {project};
    frame.onCommand(CommandSaveProjectAs);
    QVERIFY(!app.model().isModified());

    // Nothing unsaved: no question at all.
    frame.onCommand(CommandNewProject);
    QVERIFY(desktop.questions.empty());
    QVERIFY(app.model().tracks.empty());
    QCOMPARE(frame.windowTitle(), QString("Bez názvu – Pathweave"));
    QVERIFY(frame.openProject(project));

    struct Case {
        const char* name;
        int command;  // 0: closing the window
        Answer answer;
        bool goesOn;  // the command went ahead
    };
    // "quit, save" has to stay last. It closes the window, which the loop requires to be visible
    // at the start of a case, and it writes the second track to the file, after which reopening
    // would give two tracks instead of one.
    const Case cases[] = {
        {"new, cancel", CommandNewProject, Answer::Cancel, false},
        {"new, discard", CommandNewProject, Answer::Discard, true},
        {"open, cancel", CommandLoadProject, Answer::Cancel, false},
        {"open, discard", CommandLoadProject, Answer::Discard, true},
        {"quit, cancel", 0, Answer::Cancel, false},
        {"quit, save", 0, Answer::Save, true},
    };
    for (const Case& c : cases) {
        // Needed after a cancelled case, where the added track is still unsaved and opening asks
        // about it. Where nothing is unsaved the answer stays unused and is replaced below.
        desktop.answers = {Answer::Discard};  // what the case before left unsaved
        QVERIFY2(frame.openProject(project), c.name);
        QVERIFY(frame.isVisible());
        app.model().addTrackFiles({tracks[1].toStdString()});
        QVERIFY(app.model().isModified());
        // Opening the project may have asked a question of its own; only the one from the command
        // under test is to be counted.
        desktop.questions.clear();
        desktop.answers = {c.answer};
        int dialogs = desktop.fileDialogs;
        // Set for every case, though only an open that goes ahead gets as far as the file dialog.
        desktop.nextFiles = {project};
        if (c.command == 0)
            frame.close();
        else
            frame.onCommand(c.command);
        QCOMPARE(desktop.questions.size(), size_t(1));
        QVERIFY2(desktop.questions[0].text.contains("p.gpr"), c.name);
        // Save, discard and cancel.
        QCOMPARE(int(desktop.questions[0].buttons.size()), 3);
        if (c.command == CommandNewProject)
            QCOMPARE(app.model().tracks.empty(), c.goesOn);
        if (c.command == CommandLoadProject) {
            // Cancelled before the file dialog; discarded, the file is read again.
            QCOMPARE(desktop.fileDialogs, dialogs + (c.goesOn ? 1 : 0));
            // One track when the file was read again; two, the one from the file and the added
            // one, when the command was cancelled.
            QCOMPARE(app.model().tracks.size(), size_t(c.goesOn ? 1 : 2));
        }
        if (c.command == 0) {
            QCOMPARE(frame.isVisible(), !c.goesOn);
            if (c.goesOn) {
                // Saved to its file on the way out.
                ApplicationModel reread;
                // A separate model reads the file, so the check concerns what is on disk and not
                // what the closed window still holds in memory.
                QVERIFY(reread.loadProject(project.toStdString()));
                QCOMPARE(reread.tracks.size(), size_t(2));
            }
        }
    }
}

// Makes nine kinds of change one after another, keeps the project's bytes after each, and then
// walks back and forth through them with undo and redo. The steps build on each other, so their
// order matters.
void DesktopTest::undoAndRedoEveryKindOfChangeInTheWindow() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CMainFrame& frame = app.frame();
    ApplicationModel& model = app.model();
    QVERIFY(!frame.menu().isItemEnabled(CommandUndo));
    QVERIFY(!frame.menu().isItemEnabled(CommandRedo));

    // Two filters in the chain to begin with (set up, not steps).
    model.matchingChain.append(new ConfPlavouciPrumerFilter);
    model.matchingChain.append(new ConfRemoveNearFilter);
    // The filters were appended directly and not through the model's editing methods, so the flag
    // and the rebuild are done by hand. Nothing of this may reach the undo stack, or the count of
    // steps below would be too high.
    model.chainsDirty = true;
    model.rebuild(false);

    // states[0] is the project before the first step, and states[i] the one after step i.
    std::vector<std::vector<uint8_t>> states{projectBytes(model)};
    // Makes one change and requires that it shows in the saved bytes; a change that left them
    // alike could not be checked by the undo loop. A failed check leaves only this lambda, and the
    // state is not stored.
    auto step = [&](const char* what, const std::function<void()>& change) {
        change();
        std::vector<uint8_t> now = projectBytes(model);
        QVERIFY2(now != states.back(), what);
        states.push_back(now);
    };
    // Through the windows where they can be driven without a modal dialog.
    desktop.nextFiles = tracks;
    step("tracks added",
         [&] { app.ui().trackListDialog()->button(CListOfTracks::AddId)->click(); });
    // Turns the order round: the remove-near filter is now at 0 and the averaging filter at 1. The
    // cast and the index in the next step depend on it.
    step("filter moved", [&] { model.moveFilterDown(ChainIndex::Matching, 0); });
    step("parameter edited", [&] {
        // Comes first because the dialog asked for below belongs to the filter being configured.
        model.configureFilter(ChainIndex::Matching, 1);
        auto* filter = static_cast<ConfPlavouciPrumerFilter*>(model.matchingChain.back().get());
        QLineEdit* edit = static_cast<ParameterDialogHandle*>(filter->dialog())
                              ->window()
                              ->findChild<QLineEdit*>("1010");
        // A burst of keystrokes in one field is one step.
        edit->setText("1");
        edit->setText("12");
        edit->setText("123");
        // The value has arrived without any confirming button, so each edit of the field acts on
        // the filter at once. The three edits must still make a single undo step.
        QCOMPARE(filter->halfWindow, 123);
    });
    // Removes the remove-near filter, so the averaging filter with its edited parameter stays in
    // the chain.
    step("filter deleted", [&] { model.deleteFilter(ChainIndex::Matching, 0); });
    step("block added",
         [&] { app.ui().blocksDialog()->button(CMatchingConfig::AddBlockId)->click(); });
    step("block renamed", [&] {
        CMatchingConfig* blocks = app.ui().blocksDialog();
        // The name field edits the selected block, so the row is clicked before any text is set.
        clickListRow(blocks->listView(CMatchingConfig::BlockListId), 0);
        QLineEdit* name = blocks->edit(CMatchingConfig::NameId);
        name->setText("O");
        name->setText("Ok");
        name->setText("Okruh");
    });
    desktop.nextColour = 0x0000FF;
    step("block colour", [&] { model.chooseMatchColour(1); });
    // Takes away the track with the third file, which the next step then gives to the first track.
    step("track deleted", [&] { model.deleteTracks({3}); });
    step("track relinked", [&] {
        desktop.nextFiles = {tracks[2]};
        // The command acts on the row selected in the list; row 0 is the first track.
        app.ui().trackListDialog()->list()->selectRow(0);
        frame.onCommand(CommandFindFile);
    });

    // One step each, bursts merged; each undo gives the state before.
    QCOMPARE(frame.undo().stack().count(), int(states.size()) - 1);
    QVERIFY(frame.menu().isItemEnabled(CommandUndo));
    QVERIFY(!frame.menu().isItemEnabled(CommandRedo));
    // Undoing step i must give states[i - 1]. The loop ends at 1, before the unsigned index could
    // wrap, and after it the menu item must be disabled, which shows that the filters set up at
    // the start cannot be undone.
    for (size_t i = states.size() - 1; i > 0; --i) {
        frame.onCommand(CommandUndo);
        QVERIFY2(projectBytes(model) == states[i - 1], qPrintable(QString::number(i)));
    }
    QVERIFY(!frame.menu().isItemEnabled(CommandUndo));
    for (size_t i = 1; i < states.size(); ++i) {
        frame.onCommand(CommandRedo);
        QVERIFY2(projectBytes(model) == states[i], qPrintable(QString::number(i)));
    }
    // The keys of the menu items.
    QCOMPARE(frame.menu().action(CommandUndo)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The lists are compared in order, so Ctrl+Shift+Z has to come first; that one is the primary
    // key of the item.
    QCOMPARE(frame.menu().action(CommandRedo)->shortcuts(),
             QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                  QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    QVERIFY(desktop.messages.empty());
}

// Applies 300 random edits to a model without windows, then undoes everything and compares the
// bytes with those of the start. The seeds are fixed and named in the failure message, so a
// failing sequence can be run again.
void DesktopTest::randomEditsUndoneGiveTheOriginalBytes() {
    using apptest::ScriptedUserInterface;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        ScriptedUserInterface ui;
        ApplicationModel model(&ui);
        ModelUndo undo(model);
        std::mt19937 random(seed);
        // A random number from 0 to n - 1. Zero is handled apart because n - 1 would wrap to the
        // largest size_t and the range would become huge.
        auto below = [&random](size_t n) {
            return n == 0 ? 0 : size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random));
        };
        // With no tracks left it returns 1, which then is the id of no track. The edits are
        // therefore also called with ids that do not exist, and must cope. anyBlock() does the
        // same.
        auto anyTrack = [&]() -> int32_t {
            if (model.tracks.empty())
                return 1;
            return std::next(model.tracks.begin(), long(below(model.tracks.size())))->id;
        };
        auto anyBlock = [&]() -> int32_t {
            if (model.blocks.empty())
                return 1;
            return std::next(model.blocks.begin(), long(below(model.blocks.size())))->id;
        };
        // The track dialogs are answered with rows of their list, so an id is turned into a row
        // label first.
        auto trackRow = [&](int32_t id) { return formatItemLabel(id, "x"); };
        // A starting project that is not empty.
        model.addTrackFiles({"/t/a.seg", "/t/b.seg"});
        ui.filterAnswers = {3};
        model.addFilter(ChainIndex::Matching);
        model.addBlock();
        // The starting project must not be undoable: undoing to the bottom of the stack has to end
        // at `original` and not at an empty project.
        undo.stack().clear();
        const std::vector<uint8_t> original = projectBytes(model);

        const int processingKinds =
            int(model.filterPrototypes.prototypesOfKind(ConfigInterface::KindProcessing).size());
        for (int i = 0; i < 300; ++i) {
            int32_t block = anyBlock();
            // The numbers 0 to 18 are edits and 19 falls to the default, an undo or redo, about 15
            // times in 300 rounds. Editing a parameter has two numbers and so twice the chance of
            // the others.
            switch (below(20)) {
                case 0:
                    // The round number in the path gives each added track a file name of its own.
                    model.addTrackFiles({"/t/" + std::to_string(i) + ".seg"});
                    break;
                case 1:
                    model.deleteTracks({anyTrack()});
                    break;
                case 2:
                    ui.colourAnswers.push_back(COLORREF(random() & 0xFFFFFF));
                    model.configureTrack(anyTrack());
                    break;
                case 3:
                    ui.openAnswers.push_back({"/moved/" + std::to_string(i) + ".seg"});
                    model.relinkTrack(anyTrack());
                    break;
                case 4:
                    ui.filterAnswers.push_back(int(below(size_t(processingKinds))));
                    model.addFilter(ChainIndex(below(2)));
                    break;
                case 5:
                    // The index is drawn without regard to the chain's length, so it may point
                    // past the end or at a filter that cannot move further. Such a call must leave
                    // undo consistent as well.
                    model.moveFilterUp(ChainIndex(below(2)), int(below(4)));
                    break;
                case 6:
                    model.moveFilterDown(ChainIndex(below(2)), int(below(4)));
                    break;
                case 7:
                    model.deleteFilter(ChainIndex(below(2)), int(below(4)));
                    break;
                case 8:
                case 9: {
                    // A parameter of a filter the model holds, a few edits in a row.
                    std::vector<ConfigInterface*> filters;
                    // Collects the filters of both chains and of all blocks. The pointers are used
                    // in this round only, since later edits may delete or replace the filters
                    // behind them.
                    for (auto* list : {&model.matchingChain, &model.mergingChain})
                        for (auto& f : *list)
                            filters.push_back(configOf(f.get()));
                    for (MergingBlock& b : model.blocks) {
                        if (b.matchingFilter)
                            filters.push_back(configOf(b.matchingFilter.get()));
                        if (b.mergingFilter)
                            filters.push_back(configOf(b.mergingFilter.get()));
                    }
                    // Without this, below(0) would give 0 and filters[0] would read from an empty
                    // vector. The break leaves the switch, so the leftover answers are still
                    // cleared at the end of the round.
                    if (filters.empty())
                        break;
                    ConfigInterface* f = filters[below(filters.size())];
                    // One to three edits of the same filter under the same parameter number, like
                    // a burst of typing.
                    for (int k = 0, n = int(below(3)) + 1; k < n; ++k) {
                        int value = int(below(50)) + 1;
                        // The change is handed over as a function, so that the undo code can look
                        // at the filter before and after it. The casts find the type: a value of 7
                        // becomes a half window of 7, a distance of 1.75, a Cs of 0.07 or a
                        // minimum of 7 tracks. A filter of another type is left as it is.
                        undo.recordParameterEdit(*f, 1, [f, value] {
                            if (auto* a = dynamic_cast<ConfPlavouciPrumerFilter*>(f))
                                a->halfWindow = value;
                            else if (auto* r = dynamic_cast<ConfRemoveNearFilter*>(f))
                                r->minDistance = float(value) / 4;
                            else if (auto* d = dynamic_cast<ConfDeformationMatchingFilter*>(f))
                                d->Cs = float(value) / 100;
                            else if (auto* m = dynamic_cast<ConfDefaultMergeFilter*>(f))
                                m->minTracksS = value;
                        });
                    }
                    break;
                }
                case 10:
                    model.addBlock();
                    break;
                case 11:
                    model.deleteBlock(block);
                    break;
                case 12:
                    // Up to three equal letters, possibly none, so the empty name is tried too.
                    // The second call renames the same block right away, which exercises two quick
                    // changes of one name.
                    model.setBlockName(block, std::string(below(4), 'a' + char(below(26))));
                    model.setBlockName(block, "n" + std::to_string(i));
                    break;
                case 13:
                    ui.colourAnswers.push_back(COLORREF(random() & 0xFFFFFF));
                    if (below(2) == 0)
                        model.chooseMatchColour(block);
                    else
                        model.chooseMergedColour(block);
                    break;
                case 14:
                    ui.filterAnswers.push_back(int(below(2)));
                    model.chooseMatchingFilter(block);
                    break;
                case 15:
                    ui.filterAnswers.push_back(int(below(2)));
                    model.chooseMergingFilter(block);
                    break;
                case 16:
                    ui.trackAnswers.push_back({trackRow(anyTrack())});
                    model.choosePrimaryTrack(block);
                    break;
                case 17:
                    // The two draws are independent, so the same track may be offered twice, or
                    // one that the block already uses.
                    ui.trackAnswers.push_back({trackRow(anyTrack()), trackRow(anyTrack())});
                    model.addSecondaryTracks(block);
                    break;
                case 18:
                    // The track need not be a secondary of this block, in which case there is
                    // nothing to remove.
                    model.removeSecondaryTracks(block, {anyTrack()});
                    break;
                default:
                    // An undo or redo in the middle of the edits.
                    if (below(2) == 0)
                        undo.stack().undo();
                    else
                        undo.stack().redo();
                    break;
            }
            // Whatever a dialog did not take is not taken later.
            ui.colourAnswers.clear();
            ui.filterAnswers.clear();
            ui.trackAnswers.clear();
            ui.openAnswers.clear();
        }
        const std::vector<uint8_t> edited = projectBytes(model);
        // Guards the test itself: if the edits had cancelled out, the comparison after undoing
        // would prove nothing.
        QVERIFY(edited != original);
        // An edit made after an undo drops the steps that could have been redone, so the stack is
        // shorter than the number of edits. It must still be long enough for a meaningful check.
        QVERIFY(undo.stack().count() > 20);
        while (undo.stack().canUndo())
            undo.stack().undo();
        QVERIFY2(projectBytes(model) == original, qPrintable(QString("seed %1").arg(seed)));
        while (undo.stack().canRedo())
            undo.stack().redo();
        QVERIFY2(projectBytes(model) == edited, qPrintable(QString("seed %1").arg(seed)));
    }
}

// Simulates a restart with two applications in separate scopes: the first is closed and destroyed
// before the second is built, so what the second knows must come from the stored settings.
void DesktopTest::settingsSurviveARestart() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    QStringList projects;
    {
        CPathweaveApp app;
        app.initInstance(QString());
        app.model().addTrackFiles({tracks[0].toStdString()});
        // Each save under a new name adds an entry to the recent projects, the newest being p11.
        for (int i = 0; i < 12; ++i) {
            projects << folder.filePath(QString("p%1.gpr").arg(i));
            desktop.nextFiles = {projects.back()};
            app.frame().onCommand(CommandSaveProjectAs);
        }
        app.frame().onCommand(axisModeCommand(4));
        app.frame().setGeometry(QRect(120, 140, 1500, 900));
        // The layout of the tool windows: one closed, one floating.
        app.ui().toolDock(ToolDialog::MergingChain)->toggleViewAction()->trigger();
        app.ui().toolDock(ToolDialog::Blocks)->setFloating(true);
        // The last save left no project changes, so no question should stand in the way; close()
        // returns false if the window refuses.
        QVERIFY(app.frame().close());
    }
    {
        // A project named on the command line counts as opened.
        CPathweaveApp app;
        app.initInstance(projects[3]);
        QCOMPARE(app.model().displayManager->getMode(), 4);
        // Only the size is compared, because the window system may place the window elsewhere.
        QCOMPARE(app.frame().geometry().size(), QSize(1500, 900));
        QVERIFY(app.ui().toolDock(ToolDialog::MergingChain)->isHidden());
        QVERIFY(app.ui().toolDock(ToolDialog::Blocks)->isFloating());
        // A tool window that was not touched must still be there, so the hidden one above is not
        // just the result of all being hidden.
        QVERIFY(!app.ui().toolDock(ToolDialog::TrackList)->isHidden());
        QMenu* recent = app.frame().recentMenu();
        QStringList shown;
        for (QAction* a : recent->actions())
            shown << a->data().toString();
        QStringList expected = {projects[3]};
        // The expected order is p3, p11, p10 and so on, with p3 skipped further down because a
        // reopened project moves to the front and is not listed twice. There are 12 names to draw
        // from, so kMaxRecent must not exceed 12.
        for (int i = 11; expected.size() < AppSettings::kMaxRecent; --i)
            if (i != 3)
                expected << projects[i];
        QCOMPARE(shown, expected);
        // Choosing an entry opens it.
        recent->actions()[1]->trigger();
        // Entry 0 is p3, which is open already; entry 1 is p11, so the path shows a real change.
        QCOMPARE(QString::fromStdString(app.model().projectPath()), projects[11]);
        // The project dialogs open in the folder used last.
        desktop.fileRequests.clear();
        app.frame().onCommand(CommandLoadProject);
        QCOMPARE(desktop.fileRequests.size(), size_t(1));
        // The projects were saved in this folder, and the request must start there although a new
        // application is running.
        QCOMPARE(desktop.fileRequests[0].directory, folder.path());
    }
}

void DesktopTest::droppedFilesBecomeTracksOrOpenTheProject() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    QString gpx = folder.filePath("ride.gpx");
    QFile(gpx).open(QIODevice::WriteOnly);
    sendDrop(&app.frame(), {tracks[0], tracks[2], folder.filePath("notes.txt"), gpx});
    // Three of the four names become tracks. The text file is passed over without stopping the
    // rest, and the order of the drop is kept, as the next checks show.
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(QString::fromStdString(std::next(app.model().tracks.begin())->path), tracks[2]);
    QCOMPARE(QString::fromStdString(app.model().tracks.back().path), gpx);
    // Leaves two tracks in the project to be saved; the number is used below to recognise it.
    app.model().deleteTracks({3});
    QString project = folder.filePath("dropped.gpr");
    desktop.nextFiles = {project};
    app.frame().onCommand(CommandSaveProjectAs);
    app.frame().onCommand(CommandNewProject);
    QVERIFY(app.model().tracks.empty());

    // A project among the files opens, asking about unsaved work first.
    app.model().addBlock();
    desktop.answers = {Answer::Discard};
    // The project takes precedence over the track dropped with it. Two tracks afterwards are those
    // from the file; had r2 been added as well, there would be three.
    sendDrop(&app.frame(), {tracks[1], project});
    QCOMPARE(desktop.questions.size(), size_t(1));
    QCOMPARE(QString::fromStdString(app.model().projectPath()), project);
    QCOMPARE(app.model().tracks.size(), size_t(2));
    // Opening by a drop must enter the project in the recent list just as the menu does.
    QCOMPARE(AppSettings::recentProjects().front(), project);
}

// Remembers which data lie under the cursor, zooms, and measures in pixels how far they have
// moved. This is repeated for several axis modes and cursor positions, since each mode maps the
// track to different axes.
void DesktopTest::wheelZoomKeepsThePointUnderTheCursor() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    app.model().addTrackFiles({tracks[0].toStdString()});
    CChildView& view = app.frame().view();
    // The view and the manager are held by reference, so the scales read later are those after
    // each event.
    DataToDisplayManager& dm = *app.model().displayManager;
    QPoint at;
    // How many pixels the data (x, y) lie from the cursor at `at`.
    auto pixelsOff = [&](int mode, double x, double y) {
        // Converts the cursor to the bottom-up coordinates of the display manager, reads the data
        // there and multiplies the difference by the current scale. `at` is captured by reference
        // and must be set before the call.
        QPointF up = view.toBottomUp(at);
        auto [nx, ny] = axisValues(mode, dm.screenToPoint(WindowPoint{up.x(), up.y()}));
        return std::pair<double, double>(std::fabs(nx - x) * dm.currentView().scaleX,
                                         std::fabs(ny - y) * dm.currentView().scaleY);
    };
    for (int mode : {0, 2, 5, 8}) {
        app.frame().onCommand(axisModeCommand(mode));
        view.fit(false);
        for (QPoint cursor : {QPoint(37, 41), view.rect().center(), QPoint(view.width() - 5, 3)}) {
            at = cursor;
            // One notch in, one out, two in and half a notch in. The view is not fitted again
            // between them, so a cursor position ends 2.5 notches further in than it began, and
            // later events start from a zoomed view.
            for (int angle : {120, -120, 240, 60}) {
                QPointF up = view.toBottomUp(at);
                // Has to be read before the event is sent, because the same pixel is converted
                // with the new scale afterwards.
                auto [x, y] = axisValues(mode, dm.screenToPoint(WindowPoint{up.x(), up.y()}));
                double scaleBefore = dm.currentView().scaleX;
                QWheelEvent wheel(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(),
                                  QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QCoreApplication::sendEvent(&view, &wheel);
                // Away from the user zooms in by a moderate factor.
                double factor = dm.currentView().scaleX / scaleBefore;
                QVERIFY(angle > 0 ? factor > 1.0 : factor < 1.0);
                // Brings each turn to one full notch. A factor of 1.44 for 240 becomes 1.44 to the
                // power 0.5, which is 1.2; for -120 the exponent is -1, so zooming out is judged
                // by its inverse.
                double oneStep = std::pow(factor, 120.0 / angle);
                QVERIFY(oneStep >= 1.1 && oneStep <= 1.5);
                // The data now under the cursor are those that were, to a pixel.
                auto [dx, dy] = pixelsOff(mode, x, y);
                QVERIFY2(dx <= 1.0 && dy <= 1.0, qPrintable(QString("mode %1 at %2,%3: %4,%5")
                                                                .arg(mode)
                                                                .arg(at.x())
                                                                .arg(at.y())
                                                                .arg(dx)
                                                                .arg(dy)));
            }
        }
    }
    // The right-button stretch keeps the point where it began.
    app.frame().onCommand(axisModeCommand(0));
    QPoint start(200, 150);
    QPointF up = view.toBottomUp(start);
    auto [x, y] = axisValues(0, dm.screenToPoint(WindowPoint{up.x(), up.y()}));
    double scaleBeforeStretch = dm.currentView().scaleX;
    // A drag as Qt reports it: the press names the button, the moves carry it only in the set of
    // held buttons, and the release clears that set.
    sendMouse(&view, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseMove, start + QPoint(60, -40), Qt::NoButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseMove, start + QPoint(90, -70), Qt::NoButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseButtonRelease, start + QPoint(90, -70), Qt::RightButton,
              Qt::NoButton);
    // Measured where the drag began and not where it ended, since that is the point that has to
    // stay.
    at = start;
    auto [dx, dy] = pixelsOff(0, x, y);
    QVERIFY(dx <= 1.0 && dy <= 1.0);
    // A drag that did nothing would keep the point in place too, so the scale must have changed.
    QVERIFY(dm.currentView().scaleX != scaleBeforeStretch);
}

void DesktopTest::keysAndShortcuts() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    app.model().addTrackFiles({tracks[0].toStdString()});
    CMainFrame& frame = app.frame();
    DataToDisplayManager& dm = *app.model().displayManager;
    frame.activateWindow();
    // Key handling depends on the window being active, so the test waits for the window system to
    // grant it.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QVERIFY(waitForEvaluation(frame));
    // 1 to 9 choose the modes.
    for (int key = 0; key < kAxisModeCount; ++key) {
        // Qt's digit keys are consecutive, and the modes count from 0: key 1 gives mode 0 and key
        // 9 gives mode 8.
        QTest::keyClick(&frame.view(), Qt::Key(Qt::Key_1 + key));
        QCOMPARE(dm.getMode(), key);
    }
    QTest::keyClick(&frame.view(), Qt::Key_1);
    frame.view().fit(false);
    // A copy and not a reference, kept as the measure for the zoom and fit keys below.
    ViewTransform fitted = dm.currentView();
    QTest::keyClick(&frame.view(), Qt::Key_Plus);
    // One press is one step of the wheel. Two presses of minus then go one step below the fitted
    // scale, so plus and minus are shown to work in both directions.
    QCOMPARE(dm.currentView().scaleX, fitted.scaleX * kWheelZoomStep);
    QTest::keyClick(&frame.view(), Qt::Key_Minus);
    QTest::keyClick(&frame.view(), Qt::Key_Minus);
    QVERIFY(dm.currentView().scaleX < fitted.scaleX);
    for (Qt::Key key : {Qt::Key_F, Qt::Key_Home}) {
        // Moves the view away first; otherwise a key that did nothing would pass. The offset is
        // compared as well, because the fit must restore the position and not only the scale.
        dm.zoomAt(WindowPoint{10, 10}, 3.0);
        QTest::keyClick(&frame.view(), key);
        QCOMPARE(dm.currentView().scaleX, fitted.scaleX);
        QCOMPARE(dm.currentView().offsetX, fitted.offsetX);
    }
    // The usual keys are on the items, where the menus show them.
    const std::pair<int, QKeySequence> keys[] = {
        {CommandNewProject, QKeySequence::New},
        {CommandLoadProject, QKeySequence::Open},
        {CommandSaveProject, QKeySequence::Save},
        {CommandSaveProjectAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {CommandExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {CommandFit, QKeySequence(Qt::Key_F)},
        {axisModeCommand(0), QKeySequence(Qt::Key_1)},
        {axisModeCommand(8), QKeySequence(Qt::Key_9)},
    };
    // shortcut() gives only the first key of an item, so further keys are not covered here. The
    // standard sequences, such as New, depend on the platform.
    for (const auto& [command, key] : keys)
        QCOMPARE(frame.menu().action(command)->shortcut(), key);
}

void DesktopTest::movedProjectOpensMissingFilesAreListedOnceAndCanBeFound() {
    QTemporaryDir root;
    QString first = root.filePath("first");
    QStringList tracks = writeTracks(first);
    ScriptedDesktop desktop;
    {
        // This application saves the project and is destroyed before the folder is renamed, so the
        // second one learns the paths from the file alone.
        CPathweaveApp app;
        app.initInstance(QString());
        desktop.nextFiles = tracks;
        app.ui().trackListDialog()->button(CListOfTracks::AddId)->click();
        desktop.nextFiles = {first + "/p.gpr"};
        app.frame().onCommand(CommandSaveProject);
    }
    // The project's paths are relative, so the folder can move.
    QVERIFY(QDir().rename(first, root.filePath("moved")));
    QString moved = root.filePath("moved");
    // r1 stays in place, so the test sees both a file that moved along with the project and files
    // that are gone.
    QVERIFY(QFile::remove(moved + "/r2.seg"));
    QVERIFY(QFile::remove(moved + "/sub/r3.seg"));
    CPathweaveApp app;
    app.initInstance(moved + "/p.gpr");
    QCoreApplication::processEvents();
    // A track whose file is missing stays in the project; otherwise it could not be pointed at
    // another file later.
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(QString::fromStdString(app.model().tracks.front().path), moved + "/r1.seg");
    // One message naming both missing files, and none when painting later.
    QCOMPARE(desktop.messages.size(), size_t(1));
    QVERIFY(desktop.messages[0].text.contains(moved + "/r2.seg"));
    QVERIFY(desktop.messages[0].text.contains(moved + "/sub/r3.seg"));
    // Refreshing and painting touch the tracks again, and the count after them must still be one.
    app.frame().onTimer(kRefreshTimer);
    app.frame().view().repaintNow();
    QCoreApplication::processEvents();
    QCOMPARE(desktop.messages.size(), size_t(1));

    // "Najít soubor…" points the selected track at another file; undoable.
    QString found = writeTracks(root.filePath("found")).at(1);
    CListView* list = app.ui().trackListDialog()->list();
    // Row 1 is the track with id 2, whose file r2 was removed above.
    list->selectRow(1);
    desktop.nextFiles = {found};
    app.frame().onCommand(CommandFindFile);
    QCOMPARE(QString::fromStdString(app.model().findTrack(2)->path), found);
    QVERIFY(list->itemText(1).endsWith(found));
    // Finding a file changes the project, so the title must show the unsaved mark.
    QVERIFY(app.frame().windowTitle().startsWith("p.gpr*"));
    app.frame().onCommand(CommandUndo);
    // Undo brings back the old path although no file is there: it restores the project's state
    // without asking whether the file exists.
    QCOMPARE(QString::fromStdString(app.model().findTrack(2)->path), moved + "/r2.seg");
    app.frame().onCommand(CommandRedo);
    QCOMPARE(QString::fromStdString(app.model().findTrack(2)->path), found);
}

void DesktopTest::escapeKeepsToolWindowsAndDeletingABlocksTrackAsks() {
    QTemporaryDir folder;
    QStringList tracks = writeTracks(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.addTrackFiles({tracks[0].toStdString(), tracks[1].toStdString()});
    model.addBlock();
    // The primary is written directly into the block and not through a dialog, so the dirty flag
    // and the rebuild follow by hand.
    model.findBlock(1)->primaryTrackId = 1;
    model.blocksDirty = true;
    model.rebuild(true);

    // Escape in a field or a list of a tool window leaves the window up.
    CMatchingConfig* blocks = app.ui().blocksDialog();
    QTest::keyClick(blocks->edit(CMatchingConfig::NameId), Qt::Key_Escape);
    CListOfTracks* trackList = app.ui().trackListDialog();
    QTest::keyClick(trackList->list(), Qt::Key_Escape);
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain}) {
        // A QDialog closes itself on Escape by default, so each tool window has to prevent that;
        // the key is sent to the windows themselves here and to their controls above.
        QTest::keyClick(app.ui().toolDialog(d), Qt::Key_Escape);
        QVERIFY(app.ui().toolDialog(d)->isVisible());
    }
    // A modal dialog still closes with it.
    CConfigureTrack modal(0xFFFFFF, &app.frame());
    // Queued before exec(), which does not return until the dialog is closed. The timer fires in
    // the dialog's own event loop and delivers the key there; a key sent before exec() would find
    // no open dialog, and one after it would come too late.
    QTimer::singleShot(0, &modal, [&modal] { QTest::keyClick(&modal, Qt::Key_Escape); });
    QCOMPARE(modal.exec(), int(QDialog::Rejected));

    // Deleting the block's primary asks first; "Ne" keeps it.
    clickListRow(trackList->list(), 0);
    desktop.answers = {Answer::No};
    trackList->button(CListOfTracks::DeleteId)->click();
    QCOMPARE(desktop.questions.size(), size_t(1));
    // The question says what the track is used for, here as the primary of a block.
    QVERIFY(desktop.questions[0].text.contains("primární trasa 1"));
    QCOMPARE(model.tracks.size(), size_t(2));
    QCOMPARE(model.findBlock(1)->primaryTrackId, 1);
    clickListRow(trackList->list(), 0);
    desktop.answers = {Answer::Yes};
    trackList->button(CListOfTracks::DeleteId)->click();
    QCOMPARE(model.tracks.size(), size_t(1));
    // Confirmed, the track is gone, but the block stays and its primary is reset to -1, meaning
    // none, so it does not point at a deleted id.
    QCOMPARE(model.findBlock(1)->primaryTrackId, -1);
    // A track no block uses goes at once.
    desktop.questions.clear();
    // Row 0 now shows the remaining track, which no block refers to. No answer is prepared, as no
    // question is expected.
    clickListRow(trackList->list(), 0);
    trackList->button(CListOfTracks::DeleteId)->click();
    QVERIFY(desktop.questions.empty());
    QVERIFY(model.tracks.empty());
}

void DesktopTest::helpMenu() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    app.frame().onCommand(CommandAbout);
    app.frame().onCommand(CommandKeyReference);
    // Both commands report through a message box that the scripted desktop records, so nothing
    // waits for a click.
    QCOMPARE(desktop.messages.size(), size_t(2));
    QCOMPARE(desktop.messages[0].caption, QString("O programu"));
    // The pattern is anchored at the start and asks for digits, a dot and digits, so a new version
    // number does not break the test.
    QVERIFY(desktop.messages[0].text.contains(QRegularExpression("^Pathweave [0-9]+\\.[0-9]+")));
    QVERIFY(desktop.messages[0].text.contains("Licence programu"));
    QVERIFY(desktop.messages[0].text.contains("CC0"));
    QCOMPARE(desktop.messages[1].caption, QString("Klávesy a myš"));
    // The literals are UTF-8 bytes and must be converted as such, or the accented words and the
    // minus sign would not match.
    for (const char* key : {"kolečko", "Ctrl+Z", "F nebo Home", "1 až 9", "+ / −"})
        QVERIFY2(desktop.messages[1].text.contains(QString::fromUtf8(key)), key);
}

// Supplies main(), which sets up the Qt application and runs the slots of the class. The moc
// output is included after it because the class with Q_OBJECT is declared in this source and not
// in a header.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
