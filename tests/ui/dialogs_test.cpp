// The dialogs, driven through their controls by id: parameter dialogs with
// their validation, the filter choice, the chain, track list and blocks windows.
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/application_model.h"
#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/save_gps_segment.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/robust_merge.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui_test_support.h"

namespace {

// Stands in for the view that a filter asks to redraw. It only counts the requests, so a test can
// tell how many edits got through to the view.
struct CountingTarget : RedrawTarget {
    int redraws = 0;
    void scheduleRedraw() override { ++redraws; }
};

// Counts invalidations in the place of a real cache. It is reference counted, so it is made with
// new and kept in a RefCounterHolder, never as a plain local.
struct CountingCache : InvalidatableCache {
    int invalidations = 0;
    void invalidate() override { ++invalidations; }
};

// One configurable filter with its parameter dialog open.
struct OpenFilter {
    // Holds the filter for as long as this object lives. The tests keep raw pointers to the same
    // filter and rely on this reference, so they must not delete it or use it after the OpenFilter
    // is gone.
    RefCounterHolder<Filter> holder;
    ConfigInterface* config = nullptr;
    CountingTarget target;
    RefCounterHolder<CountingCache> cache{new CountingCache};

    // The counting cache is attached before the dialog is shown, so anything that opening does to
    // it is counted as well. That is what lets a test demand zero invalidations after opening. The
    // address of target goes to the filter, so an OpenFilter has to stay where it was built and
    // must not be copied.
    explicit OpenFilter(Filter* filter) : holder(filter), config(configOf(filter)) {
        auto* list = new ListOfInvalidatableCaches;
        list->add(cache.get());
        config->setCaches(list);
        config->showConfiguration(&target);
    }
    // The cast holds only while the dialogs come from QtParameterDialogFactory, which initTestCase
    // installs. The dialog must also be open, since a filter whose parameters were not shown has a
    // null dialog().
    CParameterDialog* window() const {
        return static_cast<ParameterDialogHandle*>(config->dialog())->window();
    }
    // Controls carry their numeric id as object name, so id 1010 is looked up as "1010". The
    // result is null when the id is missing or is not a line edit, and callers use it unchecked.
    QLineEdit* edit(int id) const { return window()->findChild<QLineEdit*>(QString::number(id)); }
};

// Turns the dialog number used in the test tables into a fresh filter with its starting values.
// The caller takes it over, normally by passing it straight to OpenFilter. A new number in a table
// needs a case here first.
Filter* newFilter(int resource) {
    switch (resource) {
        case 130:
            return new ConfClipStartFilter;
        case 134:
            return new ConfPlavouciPrumerFilter;
        case 135:
            return new ConfRemoveNearFilter;
        case 136:
            return new ConfSmothenFilter;
        case 137:
            return new ConfSubdivideFilter;
        case 141:
            return new ConfDeformationMatchingFilter;
        case 144:
            return new ConfDefaultMergeFilter;
        case 145:
            return new ConfRemoveStairsFilter;
        case 146:
            return new ConfSaveGPSSegmentFilter;
        case 150:
            return new ConfPositionalMatchingFilter;
        case 151:
            return new ConfRobustMergeFilter;
    }
    // Reached only for a number without a case above.
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before and
// cleanupTestCase after them. A slot whose name ends in _data is not a test itself but fills the
// table for the slot named without that ending.
class DialogsTest : public QObject {
    Q_OBJECT

    QtParameterDialogFactory factory_;
    // The factory that was in use before the tests. It is put back at the end, because factory_ is
    // a member and must not stay installed once this object is destroyed.
    ParameterDialogFactory* previous_ = nullptr;

  private slots:
    // Runs once before the first test. Every OpenFilter depends on it, as its window() expects a
    // dialog made by this factory.
    void initTestCase() { previous_ = setParameterDialogFactory(&factory_); }
    void cleanupTestCase() { setParameterDialogFactory(previous_); }

    void parameterDialogsHaveTheirCaptionsAndControls();
    void movingAverageAppliesEveryKeyAndKeepsLastValidValue();
    void fieldValidation_data();
    void fieldValidation();
    void decimalFieldsReadAlikeInEveryLanguage_data();
    void decimalFieldsReadAlikeInEveryLanguage();
    void deformationDialogAppliesOnlyOnRecompute();
    void savingDialogEmptiesTheFileNameUntilRecompute();
    void filterChoiceEnablesVybratOnClick();
    void chainButtonsFollowTheSelection();
    void trackListButtonsAndDeletion();
    void blocksDialogEnablingAfterShowBlock();
    void configureTrackShowsTheChosenColour();
    void modalChoicesFromTheBlocksDialog();
    void trackColourThroughTheTrackList();
    void toolWindowsShowWholeTitlesAndRows();
    void titleBarsHaveACloseButtonOnlyWithASystemMenu();
};

// Opens each parameter dialog in turn and checks its caption, its control ids and that opening
// alone has no effect on caches or view. Controls are looked up as plain widgets, so the table
// does not check their type.
void DialogsTest::parameterDialogsHaveTheirCaptionsAndControls() {
    struct Case {
        int resource;
        const char* caption;
        std::vector<int> controls;
    };
    // Ids are unique only within one dialog: 1002 is in both 130 and 136, and 1043 in both 145 and
    // 144. A control must therefore be searched for from its own window.
    const Case cases[] = {
        {130, "Oříznutí začátku", {1000, 1001, 1002, 1003}},
        {134, "Plovoucí průměr", {1010}},
        {135, "Odstranění blízkých bodů", {1011}},
        {136, "Vyhlazování", {1002}},
        {137, "Zjemnění", {1009}},
        {145, "Odstranění schodů", {1043}},
        {146, "Uložení", {1045, 1046, 1047, 1048}},
        {141, "Deformační přiřazování", {1022, 1023, 1026, 1027, 1025, 1024, 1041, 1021}},
        {144, "Standardní slučování", {1044, 1045, 1042, 1043, 1052, 1053}},
        {150, "Polohové přiřazování", {1060, 1061, 1062, 1063, 1064, 1065}},
        {151, "Robustní slučování", {1070, 1071, 1072, 1073, 1074}},
    };
    for (const Case& c : cases) {
        // A new filter for each row, so both counters start from zero.
        OpenFilter f(newFilter(c.resource));
        QVERIFY(f.window() != nullptr);
        QCOMPARE(f.window()->windowTitle(), QString::fromUtf8(c.caption));
        for (int id : c.controls)
            QVERIFY2(f.window()->findChild<QWidget*>(QString::number(id)) != nullptr,
                     qPrintable(QString("%1/%2").arg(c.resource).arg(id)));
        // Opening fills the fields but invalidates nothing.
        QCOMPARE(f.cache->invalidations, 0);
        QCOMPARE(f.target.redraws, 0);
    }
    OpenFilter clip(newFilter(130));
    QCOMPARE(clip.edit(1000)->text(), QString("4"));
    QCOMPARE(clip.edit(1002)->text(), QString("10"));
    // The mask drops the vertical alignment bits, which would otherwise make the comparison fail
    // on a field that is right aligned.
    QCOMPARE(clip.edit(1002)->alignment() & Qt::AlignRight, Qt::AlignRight);
    QVERIFY(clip.edit(1000)->validator() != nullptr);  // digits only
    // Without a validator the field takes any characters, so bad text can only be caught after it
    // has been entered.
    QVERIFY(clip.edit(1002)->validator() == nullptr);
    OpenFilter deformation(newFilter(141));
    // A lower bound, so adding a label to the dialog does not break the test.
    QVERIFY(deformation.window()->findChildren<QLabel*>().size() >= 9);
}

// This dialog has no button to apply its value: each change of the text is checked, stored, and
// followed by one invalidation and one redraw. Text that fails the check leaves the last good
// value in the filter.
void DialogsTest::movingAverageAppliesEveryKeyAndKeepsLastValidValue() {
    ScriptedDesktop desktop;
    OpenFilter f(newFilter(134));
    auto* filter = static_cast<ConfPlavouciPrumerFilter*>(f.holder.get());
    QLineEdit* edit = f.edit(1010);
    QCOMPARE(edit->text(), QString("10"));
    // With the whole text selected, the first key replaces "10". Otherwise the digit would be
    // added to it and the value would not be 1.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_1);
    QCOMPARE(filter->halfWindow, 1);
    QTest::keyClick(edit, Qt::Key_2);
    QCOMPARE(filter->halfWindow, 12);
    // Two keys, two invalidations: the value went from 10 to 1 and then to 12, with no waiting for
    // the end of the typing.
    QCOMPARE(f.cache->invalidations, 2);
    QCOMPARE(f.target.redraws, 2);
    QVERIFY(desktop.messages.empty());
    // Digits only: a letter does not get in.
    QTest::keyClick(edit, Qt::Key_A);
    // A refused key leaves the text as it was, so it is no edit either. The count of 3 further
    // down confirms this: 2 for the digits and 1 for the clearing.
    QCOMPARE(edit->text(), QString("12"));

    // Clearing changes "12" to an empty text, which counts as an edit but is not a whole number.
    // It brings up the message while halfWindow stays 12.
    edit->clear();
    QCOMPARE(desktop.messages.size(), size_t(1));
    QCOMPARE(desktop.messages[0].text, QString("Zadejte celé číslo."));
    QCOMPARE(filter->halfWindow, 12);
    // Asks the window for its focus child instead of asking the field hasFocus(), which would also
    // need the window to be the active one.
    QCOMPARE(f.window()->focusWidget(), edit);
    // Still invalidated and redrawn, with the kept value.
    QCOMPARE(f.cache->invalidations, 3);
    QCOMPARE(f.target.redraws, 3);

    // Showing again fills the field from the filter without counting as an edit.
    f.config->showConfiguration(&f.target);
    // The field was left empty above, so "12" can only have come from halfWindow.
    QCOMPARE(edit->text(), QString("12"));
    QCOMPARE(f.cache->invalidations, 3);
}

// Each row names a dialog, a control in it, the text to enter and whether it is to be accepted.
// Many rows come in pairs on both sides of a limit, which shows whether the limit itself is
// allowed.
void DialogsTest::fieldValidation_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("subdivide below 0.01") << 137 << 1009 << "0.005" << false;
    QTest::newRow("subdivide 0.01") << 137 << 1009 << "0.01" << true;
    // The whole text must be a number. A reader that stopped at the first odd character would take
    // this as 1.
    QTest::newRow("subdivide not a number") << 137 << 1009 << "1x" << false;
    // Comparisons with NaN are false, so a check of the form "below the minimum or above the
    // maximum" would let it through.
    QTest::newRow("subdivide nan") << 137 << 1009 << "nan" << false;
    // The C function strtod reads this as 16, so it has to be refused for its form and not for its
    // value.
    QTest::newRow("subdivide hexadecimal") << 137 << 1009 << "0x10" << false;
    // The upper limit belongs to the range: 10000 passes and 10000.5 in the next row does not.
    QTest::newRow("near upper bound") << 135 << 1011 << "10000" << true;
    QTest::newRow("near above") << 135 << 1011 << "10000.5" << false;
    QTest::newRow("near negative") << 135 << 1011 << "-1" << false;
    QTest::newRow("clip run length 0") << 130 << 1001 << "0" << false;
    QTest::newRow("clip skip 300000") << 130 << 1000 << "300000" << true;
    QTest::newRow("clip skip 300001") << 130 << 1000 << "300001" << false;
    QTest::newRow("clip initial too long") << 130 << 1003 << "100000" << false;
    // Twenty digits are more than a 64-bit integer can hold. The text consists of digits only, so
    // just the conversion can notice that it is too large.
    QTest::newRow("half window overflow") << 134 << 1010 << "99999999999999999999" << false;
    // The limits belong to the dialog and not to the id: 1043 takes 1000000 here, while the same
    // id in dialog 144 stops below 10000.
    QTest::newRow("stairs 1e6") << 145 << 1043 << "1000000" << true;
    QTest::newRow("merge deviation S 9999") << 144 << 1043 << "9999" << true;
    QTest::newRow("merge deviation S 10000") << 144 << 1043 << "10000" << false;
    QTest::newRow("merge deviation D 10000") << 144 << 1042 << "10000" << true;
    QTest::newRow("merge min tracks 10001") << 144 << 1053 << "10001" << false;
}

// Enters the text and takes the presence of a message as the sign of refusal. It suits only
// dialogs that check while the text changes, not 141 or 146, which wait for their button.
void DialogsTest::fieldValidation() {
    QFETCH(int, resource);
    QFETCH(int, control);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ScriptedDesktop desktop;
    OpenFilter f(newFilter(resource));
    // setText() signals a change only when the text differs from the current one. A row that
    // repeats the starting value of its field would therefore check nothing.
    f.edit(control)->setText(text);
    QCOMPARE(desktop.messages.empty(), accepted);
    // The dialog reads back exactly what the filter now holds.
    if (accepted)
        QVERIFY(f.window()->updateData(true));
}

// The value column is what the filter must hold afterwards. For refused text that is the starting
// value set in the test.
void DialogsTest::decimalFieldsReadAlikeInEveryLanguage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("value");
    QTest::newRow("point") << "2.5" << true << 2.5f;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0f;
    QTest::newRow("leading point") << ".25" << true << 0.25f;
    // The expected 0.8 is the untouched starting value. A reader that followed the language would
    // accept the text here as 2.5.
    QTest::newRow("comma") << "2,5" << false << 0.8f;
}

void DialogsTest::decimalFieldsReadAlikeInEveryLanguage() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(float, value);
    // On a Czech desktop the application object switches the C library to a
    // decimal comma; the fields still show and read a decimal point.
    CommaLocale comma;
    if (!comma.active)
        QSKIP("no language with a decimal comma is installed");
    ScriptedDesktop desktop;
    // The distance is set before the dialog opens, because opening is what copies it into the
    // field. The raw pointer stays usable while f holds the filter.
    auto* near = new ConfRemoveNearFilter;
    near->minDistance = 0.8f;
    OpenFilter f(near);
    // The nearest float to 0.8 is about 0.800000012, so the field must also be written with no
    // more digits than a float carries.
    QCOMPARE(f.edit(1011)->text(), QString("0.8"));
    f.edit(1011)->setText(text);
    QCOMPARE(desktop.messages.empty(), accepted);
    QCOMPARE(near->minDistance, value);
}

// Here typing has no effect on the filter. Button 1021 reads all the fields together and stores
// either all of them or none.
void DialogsTest::deformationDialogAppliesOnlyOnRecompute() {
    ScriptedDesktop desktop;
    OpenFilter f(newFilter(141));
    auto* filter = static_cast<ConfDeformationMatchingFilter*>(f.holder.get());
    // This value fits a float exactly: 999999 takes 20 of the 24 bits and .875 needs three more.
    // The comparison after the click thus shows that no digits are lost on the way.
    f.edit(1022)->setText("999999.875");
    QCOMPARE(f.cache->invalidations, 0);
    QCOMPARE(filter->ACP, 40.0f);
    f.window()->findChild<QPushButton*>("1021")->click();
    QCOMPARE(filter->ACP, 999999.875f);
    QCOMPARE(f.cache->invalidations, 1);
    // One invalid field keeps all values but still invalidates.
    f.edit(1027)->setText("5");
    // Only this field is out of range; the 5 entered above is fine. MPT still being 0.1 after the
    // click shows that nothing is stored before every field has passed.
    f.edit(1041)->setText("1e8");
    f.window()->findChild<QPushButton*>("1021")->click();
    QCOMPARE(desktop.messages.size(), size_t(1));
    QCOMPARE(filter->MPT, 0.1f);
    QCOMPARE(f.cache->invalidations, 2);
    // The focus moves to the field that was refused, not to the first one that was changed.
    QCOMPARE(f.window()->focusWidget(), f.edit(1041));
}

// Follows a file name through three states: shown and held by the filter, chosen but held only by
// the dialog, and stored by button 1048. In the middle state the filter's own name is empty.
void DialogsTest::savingDialogEmptiesTheFileNameUntilRecompute() {
    ScriptedDesktop desktop;
    // The second argument comes back as usePathOnly and as the ticked box 1047.
    auto* save = new ConfSaveGPSSegmentFilter("/tmp/old.seg", true);
    OpenFilter f(save);
    CParameterDialog* w = f.window();
    QCOMPARE(f.edit(1045)->text(), QString("/tmp/old.seg"));
    QVERIFY(f.edit(1045)->isReadOnly());
    auto* box = w->findChild<QCheckBox*>("1047");
    QVERIFY(box->isChecked());

    // This answers one file dialog. The second click on 1046 further down finds no file left and
    // so plays the part of a cancelled dialog.
    desktop.nextFiles = {"/tmp/chosen.seg"};
    w->findChild<QPushButton*>("1046")->click();
    QCOMPARE(desktop.fileDialogs, 1);
    QCOMPARE(f.edit(1045)->text(), QString("/tmp/chosen.seg"));
    // The field already shows the new path while the filter has lost the old one, and no cache was
    // invalidated by that.
    QCOMPARE(save->fileName, std::string());
    QCOMPARE(f.cache->invalidations, 0);

    box->click();  // empties again and keeps the box for "Přepočítat"
    // The box is now unticked on screen, but the filter follows only at the click on 1048, which
    // also stores the name.
    QCOMPARE(save->usePathOnly, true);
    w->findChild<QPushButton*>("1048")->click();
    QCOMPARE(save->fileName, std::string("/tmp/chosen.seg"));
    QCOMPARE(save->usePathOnly, false);
    // One invalidation for the whole sequence, caused by 1048. Choosing the file and clicking the
    // box added none.
    QCOMPARE(f.cache->invalidations, 1);

    // A cancelled file dialog changes nothing.
    w->findChild<QPushButton*>("1046")->click();
    QCOMPARE(save->fileName, std::string("/tmp/chosen.seg"));
    QVERIFY(desktop.messages.empty());
}

// Four separate dialogs, since any choice closes one for good. They are shown and not executed, so
// the test goes on and can read result() after the click. In the list helpers row -1 means a click
// beside the items.
void DialogsTest::filterChoiceEnablesVybratOnClick() {
    const std::vector<std::string> names = {"Odstranění schodů", "Zjemňování", "Oříznutí začátku"};
    {
        CFilterSelectDialog d(names, nullptr);
        d.show();
        auto* ok = d.findChild<QPushButton*>("1");
        auto* list = d.findChild<CListView*>("1008");
        QCOMPARE(d.windowTitle(), QString("Výběr filtru"));
        QCOMPARE(ok->text(), QString("Vybrat"));
        QCOMPARE(list->itemCount(), 3);
        QVERIFY(!ok->isEnabled());
        doubleClickListRow(list, -1);  // on no item: nothing
        QVERIFY(d.isVisible());
        // A single click enables the button even when it hits no item.
        clickListRow(list, -1);
        QVERIFY(ok->isEnabled());
        ok->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Accepted can thus come with position -1. Whoever uses this dialog has to check the
        // position as well as the result.
        QCOMPARE(d.selectedPosition(), -1);
    }
    {
        CFilterSelectDialog d(names, nullptr);
        d.show();
        auto* list = d.findChild<CListView*>("1008");
        clickListRow(list, 2);
        d.findChild<QPushButton*>("1")->click();
        // The position is an index into the names passed in, counted from 0.
        QCOMPARE(d.selectedPosition(), 2);
    }
    {
        CFilterSelectDialog d(names, nullptr);
        d.show();
        // A double click on an item both selects and accepts it, without the button.
        doubleClickListRow(d.findChild<CListView*>("1008"), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selectedPosition(), 1);
    }
    {
        CFilterSelectDialog d(names, nullptr);
        d.show();
        d.findChild<QPushButton*>("2")->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.selectedPosition(), -1);
    }
}

// Checks which of the buttons up (1005), down (1006) and delete (1008) are enabled for each
// selected row of a chain of three filters. Then it uses them and looks for the effect in both the
// list and the model.
void DialogsTest::chainButtonsFollowTheSelection() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    // Fills the chain with copies of the first three processing prototypes. Fewer than three
    // registered prototypes would make the row count below fail.
    for (ConfigInterface* p :
         model.filterPrototypes.prototypesOfKind(ConfigInterface::KindProcessing))
        if (model.matchingChain.size() < 3)
            model.matchingChain.append(p->cloneProcessingFilter());
    // The chain was changed directly in the model, so it has to be marked as changed by hand
    // before rebuild() brings the dialog up to date.
    model.chainsDirty = true;
    model.rebuild(false);

    CListOfFiltersDialog* d = app.ui().chainDialog(ChainIndex::Matching);
    QCOMPARE(d->windowTitle(), QString("Aktivní filtry pro hledání odpovídajících si částí"));
    QCOMPARE(app.ui().chainDialog(ChainIndex::Merging)->windowTitle(),
             QString("Aktivní filtry pro slučováni"));
    CListView* list = d->list();
    QCOMPARE(list->itemCount(), 3);
    auto enabled = [d](int id) { return d->isControlEnabled(id); };
    // A failed QCOMPARE returns from the lambda only. The failure is recorded, but the test
    // function itself carries on.
    auto expect = [&](bool up, bool down, bool del) {
        QCOMPARE(enabled(1005), up);
        QCOMPARE(enabled(1006), down);
        QCOMPARE(enabled(1007), true);
        QCOMPARE(enabled(1008), del);
    };
    expect(false, false, false);
    // The first row cannot go up, the middle one can go both ways and the last one cannot go down.
    // Any of them can be deleted.
    clickListRow(list, 0);
    expect(false, true, true);
    clickListRow(list, 1);
    expect(true, true, true);
    clickListRow(list, 2);
    expect(true, false, true);
    clickListRow(list, -1);
    expect(false, false, false);

    // Moving the middle filter up swaps it and leaves nothing selected.
    std::string second = configOf(std::next(model.matchingChain.begin())->get())->displayName();
    clickListRow(list, 1);
    d->findChild<QPushButton*>("1005")->click();
    QCOMPARE(list->itemText(0).toStdString(), second);
    expect(false, false, false);

    // A double click on no item opens nothing; on an item its parameters.
    doubleClickListRow(list, -1);
    // The dialog is null until the parameters are first opened, so this shows that the double
    // click beside the items did nothing.
    QVERIFY(!configOf(model.matchingChain.front().get())->dialog());
    doubleClickListRow(list, 0);
    QVERIFY(configOf(model.matchingChain.front().get())->dialog() != nullptr);

    clickListRow(list, 2);
    d->findChild<QPushButton*>("1008")->click();
    QCOMPARE(model.matchingChain.size(), size_t(2));
    QCOMPARE(list->itemCount(), 2);
}

// Adds four tracks through the file dialog, then widens the selection step by step. Deleting
// (1008) needs at least one selected row, the track settings (1016) exactly one.
void DialogsTest::trackListButtonsAndDeletion() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    desktop.nextFiles = {"/data/a.seg", "/data/b.seg", "/data/c.seg", "/data/d.seg"};
    CListOfTracks* d = app.ui().trackListDialog();
    QCOMPARE(d->windowTitle(), QString("Záznamy křivek"));
    d->findChild<QPushButton*>("1007")->click();
    CListView* list = d->list();
    QCOMPARE(list->itemCount(), 4);
    // A row shows the track id, a colon and the path.
    QCOMPARE(list->itemText(0), QString("1:/data/a.seg"));
    QVERIFY(!d->isControlEnabled(1008));
    QVERIFY(!d->isControlEnabled(1016));
    clickListRow(list, 1);
    QVERIFY(d->isControlEnabled(1008));
    QVERIFY(d->isControlEnabled(1016));
    // The Ctrl key adds row 2 to the selection, where a plain click would replace it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    QVERIFY(d->isControlEnabled(1008));
    QVERIFY(!d->isControlEnabled(1016));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(3)).center());
    // Rows 1, 2 and 3 are selected by now, so one click removes three tracks and leaves the first,
    // still with id 1.
    d->findChild<QPushButton*>("1008")->click();
    QCOMPARE(model.tracks.size(), size_t(1));
    QCOMPARE(list->itemCount(), 1);
    QCOMPARE(list->itemText(0), QString("1:/data/a.seg"));
    QVERIFY(!d->isControlEnabled(1008));
}

// Takes one block through its life: added, selected, stripped of its filters, given new ones,
// coloured, given a secondary track and deleted. After each step the enabled controls must match
// what the block holds.
void DialogsTest::blocksDialogEnablingAfterShowBlock() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    CMatchingConfig* d = app.ui().blocksDialog();
    QCOMPARE(d->windowTitle(), QString("Konfigurace slučovacích bloků"));
    // These controls act on the selected block and are disabled without one. The four listed in
    // expectNoBlock work at any time.
    const std::vector<int> blockControls = {1033, 1019, 1040, 1029, 1030, 1031, 1024, 1026, 1025,
                                            1034, 1035, 1020, 1042, 1038, 1039, 1041, 1049};
    auto expectNoBlock = [&] {
        QCOMPARE(d->selectedBlockId(), -1);
        for (int id : blockControls)
            QVERIFY2(!d->isControlEnabled(id), qPrintable(QString::number(id)));
        for (int id : {1032, 1036, 1037, 1048})
            QVERIFY(d->isControlEnabled(id));
    };
    expectNoBlock();

    d->findChild<QPushButton*>("1036")->click();
    CListView* blocks = d->listView(1032);
    QCOMPARE(blocks->itemCount(), 1);
    QCOMPARE(blocks->itemText(0), QString("1:"));
    // Adding a block puts it in the list but does not select it.
    expectNoBlock();
    clickListRow(blocks, 0);
    QCOMPARE(d->selectedBlockId(), 1);
    // A new block comes with the positional matching and the robust merge;
    // without filters, their buttons are disabled.
    QCOMPARE(d->controlText(1029), QString("Polohové přiřazování"));
    QVERIFY(d->isControlEnabled(1031));
    QVERIFY(d->isControlEnabled(1041));
    // The filters are taken out behind the dialog's back. Only the showBlock() that follows makes
    // the controls reflect it, and the same goes for the other direct changes below.
    model.findBlock(1)->matchingFilter.reset();
    model.findBlock(1)->mergingFilter.reset();
    model.showBlock(1);
    for (int id : {1033, 1026, 1020, 1039, 1030, 1019, 1034, 1038, 1042, 1040, 1029, 1025, 1024})
        QVERIFY2(d->isControlEnabled(id), qPrintable(QString::number(id)));
    // Each of these lacks something: 1031 a matching filter, 1041 a merging filter, 1049 both
    // filters, and 1035 a selected secondary track.
    for (int id : {1031, 1041, 1049, 1035})
        QVERIFY2(!d->isControlEnabled(id), qPrintable(QString::number(id)));
    QCOMPARE(d->swatch(1040)->colour(), std::optional<uint32_t>(0xFFFFFF));

    // The name goes into the block as it is typed.
    QTest::keyClicks(d->edit(1033), "Okruh");
    QCOMPARE(model.findBlock(1)->name, std::string("Okruh"));

    MergingBlock* block = model.findBlock(1);
    block->matchingFilter = new ConfDeformationMatchingFilter;
    model.showBlock(1);
    QVERIFY(d->isControlEnabled(1031));
    // One filter is not enough for 1049; it becomes available once the merging filter is there
    // too.
    QVERIFY(!d->isControlEnabled(1049));
    QCOMPARE(d->controlText(1029), QString("Deformační přiřazování"));
    block->mergingFilter = new ConfDefaultMergeFilter;
    model.showBlock(1);
    QVERIFY(d->isControlEnabled(1041));
    // The button looks at the filters only. A missing primary track is reported when it is
    // pressed.
    QVERIFY(d->isControlEnabled(1049));

    // Saving without a primary track tells what is missing.
    d->findChild<QPushButton*>("1049")->click();
    QCOMPARE(desktop.messages.size(), size_t(1));
    QCOMPARE(desktop.messages[0].text,
             QString("Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry."));

    // A colour chosen for the correspondences shows in its swatch.
    desktop.nextColour = 0x0000FF;
    d->findChild<QPushButton*>("1019")->click();
    QCOMPARE(block->matchColour, 0x0000FFu);
    QCOMPARE(d->swatch(1040)->colour(), std::optional<uint32_t>(0x0000FF));

    // The block refers to its tracks by id, so track 7 has to be in the model too by the time
    // showBlock() fills the list.
    model.blocks.back().secondaryTrackIds = {7};
    model.tracks.push_back(TrackRecord{7, "/data/seven.seg", 0xFFFFFF});
    model.showBlock(1);
    clickListRow(d->listView(1025), 0);
    QVERIFY(d->isControlEnabled(1035));
    d->findChild<QPushButton*>("1035")->click();
    QVERIFY(model.findBlock(1)->secondaryTrackIds.empty());

    clickListRow(blocks, 0);
    d->findChild<QPushButton*>("1037")->click();
    QVERIFY(model.blocks.empty());
    expectNoBlock();
}

// Uses the settings dialog on its own, without the application. The colour it returns and the one
// in its swatch are compared separately, as both must follow the choice.
void DialogsTest::configureTrackShowsTheChosenColour() {
    ScriptedDesktop desktop;
    CConfigureTrack d(0x00FF00, nullptr);
    QCOMPARE(d.windowTitle(), QString("Nastavení křivky"));
    QCOMPARE(d.swatch(1020)->colour(), std::optional<uint32_t>(0x00FF00));
    desktop.nextColour = 0x123456;
    d.findChild<QPushButton*>("1019")->click();
    QCOMPARE(d.colour(), 0x123456u);
    QCOMPARE(d.swatch(1020)->colour(), std::optional<uint32_t>(0x123456));
    // An empty nextColour stands for a cancelled colour dialog.
    desktop.nextColour.reset();
    d.findChild<QPushButton*>("1019")->click();  // cancelled: unchanged
    QCOMPARE(d.colour(), 0x123456u);
}

namespace {
// Runs `answer` on the modal dialog that the next action opens.
void answerModal(std::function<void(CBaseDialog&)> answer) {
    // The zero timer fires as soon as an event loop runs, which is the modal dialog's own loop.
    // This must therefore be called right before the action that opens the dialog, as that action
    // does not return until the dialog closes. The answer is captured by copy because this
    // function has returned by then.
    QTimer::singleShot(0, [answer] {
        // The result is null when the action opened no modal dialog or one of another type, and
        // the check below then reports it.
        auto* dialog = qobject_cast<CBaseDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        answer(*dialog);
        // An answer that failed half way must not leave the test waiting.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}
}  // namespace

// Opens the track and filter choices from the blocks dialog as a user would. Each answer is set up
// first, then the button is clicked, and the block is checked after the choice has closed.
void DialogsTest::modalChoicesFromTheBlocksDialog() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    for (int i = 1; i <= 3; ++i)
        model.tracks.push_back(TrackRecord{model.nextTrackId++, "/t" + std::to_string(i), 0});
    model.tracksDirty = true;
    model.rebuild(false);
    CMatchingConfig* d = app.ui().blocksDialog();
    d->findChild<QPushButton*>("1036")->click();
    clickListRow(d->listView(1032), 0);

    // The track choice lists the tracks top first from the last; several
    // chosen for the primary give the top-most.
    answerModal([](CBaseDialog& choice) {
        QCOMPARE(choice.windowTitle(), QString("Výběr křivky"));
        CListView* list = choice.listView(1008);
        QCOMPARE(list->itemCount(), 3);
        QCOMPARE(list->itemText(0), QString("3:/t3"));
        // Rows 1 and 2 are the tracks 2 and 1, since the list runs from the last track to the
        // first. The upper of the two rows wins, so the primary track becomes 2.
        list->selectRow(1);
        list->selectRow(2);
        choice.button(1)->click();
    });
    d->findChild<QPushButton*>("1026")->click();
    QCOMPARE(model.findBlock(1)->primaryTrackId, 2);
    QCOMPARE(d->controlText(1024), QString("2:/t2"));

    // Secondary tracks by double click; the same track twice gives two rows.
    for (int round = 0; round < 2; ++round) {
        answerModal([](CBaseDialog& choice) { doubleClickListRow(choice.listView(1008), 0); });
        d->findChild<QPushButton*>("1034")->click();
    }
    // Row 0 of the choice is track 3, and choosing it twice keeps both entries.
    QCOMPARE(model.findBlock(1)->secondaryTrackIds, (std::vector<int32_t>{3, 3}));
    QCOMPARE(d->listView(1025)->itemCount(), 2);

    // The filter choice offers the matching filters only.
    answerModal([](CBaseDialog& choice) {
        QCOMPARE(choice.windowTitle(), QString("Výběr filtru"));
        CListView* list = choice.listView(1008);
        QCOMPARE(list->itemCount(), 2);
        QCOMPARE(list->itemText(0), QString("Deformační přiřazování"));
        QCOMPARE(list->itemText(1), QString("Polohové přiřazování"));
        clickListRow(list, 0);
        choice.button(1)->click();
    });
    d->findChild<QPushButton*>("1030")->click();
    QVERIFY(model.findBlock(1)->matchingFilter);
    QVERIFY(d->isControlEnabled(1031));

    // Cancelling the merging choice leaves the block's (default) one.
    Filter* before = model.findBlock(1)->mergingFilter.get();
    // The pointer is kept to compare identity: after cancelling, the block must hold the very same
    // object and not just a filter of the same type.
    QVERIFY(before != nullptr);
    answerModal([](CBaseDialog& choice) { choice.button(2)->click(); });
    d->findChild<QPushButton*>("1039")->click();
    QCOMPARE(model.findBlock(1)->mergingFilter.get(), before);
    QVERIFY(d->isControlEnabled(1049));
    QCOMPARE(d->selectedBlockId(), 1);
}

// Changes a track's colour in two ways, by double click and by button 1016, and checks that only
// confirming with button 1 stores it.
void DialogsTest::trackColourThroughTheTrackList() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.tracks.push_back(TrackRecord{model.nextTrackId++, "/a.seg", 0xFFFFFF});
    model.tracks.push_back(TrackRecord{model.nextTrackId++, "/b.seg", 0xFFFFFF});
    model.tracksDirty = true;
    model.rebuild(false);
    CListView* list = app.ui().trackListDialog()->list();

    // A double click opens the track's settings; "Zrušit" keeps the colour.
    desktop.nextColour = 0x00FF00;
    answerModal([](CBaseDialog& d) {
        QCOMPARE(d.windowTitle(), QString("Nastavení křivky"));
        d.button(1019)->click();
        d.button(2)->click();
    });
    // Unlike the track choice, this list starts with the first track, so row 1 is track 2.
    doubleClickListRow(list, 1);
    QCOMPARE(model.findTrack(2)->colour, 0xFFFFFFu);

    // "Nastavit trasu" and "Nastavit" store the colour chosen.
    clickListRow(list, 0);
    // The scripted colour is still 0x00FF00, so this time the same choice is made and confirmed.
    answerModal([](CBaseDialog& d) {
        d.button(1019)->click();
        d.button(1)->click();
    });
    app.ui().trackListDialog()->button(1016)->click();
    QCOMPARE(model.findTrack(1)->colour, 0x00FF00u);
    QCOMPARE(model.findTrack(2)->colour, 0xFFFFFFu);
}

void DialogsTest::toolWindowsShowWholeTitlesAndRows() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();

    // Each title fits its title bar, with room left for the bar's icon and buttons.
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain}) {
        CBaseDialog* w = app.ui().toolDialog(d);
        QFont bold = w->font();
        bold.setBold(true);
        // Measured in bold, which usually runs wider than the plain font. With a title of 200
        // pixels, for example, the window must be at least 296 wide.
        int title = QFontMetrics(bold).horizontalAdvance(w->windowTitle());
        QVERIFY2(title + 96 <= w->width(), qPrintable(w->windowTitle()));
    }

    // A row longer than its list can be scrolled into view.
    const std::string path =
        "/home/user/recordings/2022/february/guichet_climb_dmm_guichet_asc_orux_20220209_0.seg";
    model.tracks.push_back(TrackRecord{model.nextTrackId++, path, 0xFFFFFF});
    model.tracksDirty = true;
    // The block and the track both get id 1 as the first of their kind, so the 1 below means the
    // track in one place and the block in the others.
    model.addBlock();
    model.findBlock(1)->secondaryTrackIds = {1};
    model.showBlock(1);
    CListView* list = app.ui().blocksDialog()->listView(1025);
    QCOMPARE(list->itemText(0).toStdString(), "1:" + path);
    // The part of the row that does not fit. A row of 500 pixels in a view of 180 hides 320, and
    // the scroll bar must reach at least that far. If nothing were hidden, the test would prove
    // nothing, hence the check that follows.
    int hidden = list->visualItemRect(list->item(0)).width() - list->viewport()->width();
    QVERIFY(hidden > 0);
    // Qt may update the scroll range only once events are handled, so the condition is tried
    // repeatedly for a while.
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() >= hidden);
}

void DialogsTest::titleBarsHaveACloseButtonOnlyWithASystemMenu() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CConfigureTrack configure(0xFFFFFF, nullptr);
    Qt::WindowFlags flags = configure.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // The tool windows are docks, closed (and floated, moved) like any dock.
    for (ToolDialog d : {ToolDialog::MatchingChain, ToolDialog::MergingChain, ToolDialog::TrackList,
                         ToolDialog::Blocks}) {
        QDockWidget* dock = app.ui().toolDock(d);
        QVERIFY(dock != nullptr);
        // Compared as a whole, so an additional dock feature fails the test just as a missing one
        // does.
        QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable |
                                       QDockWidget::DockWidgetMovable |
                                       QDockWidget::DockWidgetFloatable);
    }
    // Escape does not put the window away; the "Okna" menu hides the dock,
    // which stays closed over rebuilds until opened again, window and all.
    CBaseDialog* tracks = app.ui().toolDialog(ToolDialog::TrackList);
    QDockWidget* dock = app.ui().toolDock(ToolDialog::TrackList);
    // Brings the dock in front of any others that share a tab bar with it.
    dock->raise();
    QVERIFY(tracks->isVisible());
    // By default a QDialog answers Escape with reject(), which would hide the window and leave its
    // dock standing empty.
    QTest::keyClick(tracks, Qt::Key_Escape);
    QVERIFY(tracks->isVisible());
    QVERIFY(!dock->isHidden());
    dock->toggleViewAction()->trigger();
    // isHidden() tells whether the dock itself was put away, whatever the state of the main window
    // around it.
    QVERIFY(dock->isHidden());
    // A full rebuild refreshes the windows but must not bring back one that the user has closed.
    app.model().rebuild(true);
    QVERIFY(dock->isHidden());
    dock->toggleViewAction()->trigger();
    dock->raise();
    QVERIFY(tracks->isVisible());
}

// Provides main() with a QApplication, which the widgets need. The include after it is required
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
