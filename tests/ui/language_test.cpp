// The program's language: how it is chosen, and that the window, the lower layers' texts and
// Qt's own dialogs all follow it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/filter_catalogue.h"
#include "core/text.h"
#include "ui/base_dialog.h"
#include "ui/language.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui_test_support.h"

namespace {

// Texts of labels, buttons and check boxes under `root` that their widgets cut short.
QStringList cutTexts(QWidget* root) {
    QStringList cut;
    auto check = [&cut](QWidget* w, const QString& text, int room) {
        if (!w->isVisibleTo(w->window()) || text.isEmpty())
            return;
        const int needed = w->fontMetrics().horizontalAdvance(QString(text).remove('&'));
        if (needed > room)
            cut << QString("%1 (%2 > %3 px)").arg(text).arg(needed).arg(room);
    };
    for (QPushButton* b : root->findChildren<QPushButton*>())
        check(b, b->text(), b->width() - 4);
    for (QCheckBox* b : root->findChildren<QCheckBox*>())
        check(b, b->text(), b->width() - 16);
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->wordWrap() || !l->text().contains(' '))
            check(l, l->text(), l->width());
    return cut;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { useLanguage(Language::AsWritten, qApp); }

    void choosesFromArgumentSettingAndDesktop() {
        struct Case {
            QString requested, setting;
            QStringList desktop;
            Language expected;
        };
        const Case cases[] = {
            {"", "", {"cs-CZ", "en-US"}, Language::Czech},
            {"", "", {"cs"}, Language::Czech},
            {"", "", {"en-GB"}, Language::English},
            {"", "", {"de-DE", "cs-CZ"}, Language::English},  // the first language decides
            {"", "", {"C"}, Language::AsWritten},             // no language named: texts as written
            {"", "", {}, Language::AsWritten},
            {"", "en", {"cs-CZ"}, Language::English},  // the settings win over the desktop
            {"", "cs", {"en-US"}, Language::Czech},
            {"cs", "en", {"en-US"}, Language::Czech},  // --lang wins over both
            {"EN", "cs", {"cs-CZ"}, Language::English},
            {"", "klingon", {"en-US"}, Language::English},  // a broken setting is ignored
        };
        for (const Case& c : cases)
            QCOMPARE(chooseLanguage(c.requested, c.setting, c.desktop), c.expected);
        QCOMPARE(languageArgument({"Pathweave", "--lang=en", "p.gpr"}), QString("en"));
        QCOMPARE(languageArgument({"Pathweave", "--lang", "cs"}), QString("cs"));
        QCOMPARE(languageArgument({"Pathweave", "--", "--lang=en"}), QString());
    }

    void englishCatalogueReachesWindowsLowerLayersAndQt() {
        useLanguage(Language::English, qApp);
        QCOMPARE(uiText("Záznamy křivek"), QString("Track recordings"));
        QCOMPARE(QString::fromStdString(text::translate("Záznamy křivek")),
                 QString("Track recordings"));
        // Texts the catalogue does not know are shown as they are.
        QCOMPARE(uiText("/data/r1.seg"), QString("/data/r1.seg"));
        // The caption the program has always had in English stays.
        QCOMPARE(uiText("Error"), QString("Error"));

        CPathweaveApp app;
        app.initInstance(QString());
        QMenuBar* bar = app.frame().menuBar();
        QStringList titles;
        for (QAction* a : bar->actions())
            titles << a->text();
        QVERIFY2(titles.contains("&File"), qPrintable(titles.join(", ")));
        app.exitInstance();
    }

    // Every parameter dialog and every tool window shows its texts whole, in both languages.
    void noDialogCutsItsTextsInEitherLanguage() {
        for (Language language : {Language::Czech, Language::English}) {
            useLanguage(language, qApp);
            int dialogs = 0, docks = 0;
            FilterCatalogue catalogue;
            for (ConfigInterface* filter : catalogue.prototypes()) {
                const ParameterDialogLayout* layout = parameterDialogLayout(*filter);
                if (layout == nullptr)
                    continue;
                const int id = layout->dialog.resourceId;
                CBaseDialog dialog(layout->dialog, nullptr);
                dialog.show();
                ++dialogs;
                const QStringList cut = cutTexts(&dialog);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QString("dialog %1 in %2: %3")
                                        .arg(id)
                                        .arg(languageCode(language), cut.join("; "))));
            }
            CPathweaveApp app;
            app.initInstance(QString());
            for (QDockWidget* dock : app.frame().findChildren<QDockWidget*>()) {
                dock->setFloating(true);
                dock->show();
                ++docks;
                QCoreApplication::processEvents();
                const QStringList cut = cutTexts(dock);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QString("%1 in %2: %3")
                                        .arg(dock->windowTitle(), languageCode(language),
                                             cut.join("; "))));
            }
            app.exitInstance();
            QVERIFY(dialogs >= 9);
            QCOMPARE(docks, 4);
        }
    }

    void czechIsTheSourceAndQtDialogsFollowIt() {
        useLanguage(Language::Czech, qApp);
        QCOMPARE(uiText("Záznamy křivek"), QString("Záznamy křivek"));
        // Qt's own buttons come from its Czech catalogue where the system has it.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        if (cancel == "Cancel")
            QSKIP("Qt's Czech catalogue (qt6-translations-l10n) is not installed");
        QCOMPARE(cancel, QString("Zrušit"));
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
