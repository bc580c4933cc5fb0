#include <QApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/evaluation/jobs.h"
#include "ui/argument_bytes.h"
#include "ui/gui.h"
#include "ui/headless.h"
#include "ui/language.h"

namespace {

// Whether the arguments ask for a form that runs without a window. Checked
// before any application object exists, since the window's needs a display.
bool wantsHeadless(int argc, char** argv) {
    const char* const prefixes[] = {"--export-merged",
                                    "--export-track",
                                    "--render",
                                    "--save-project",
                                    "--report",
                                    "--merge",
                                    "--help",
                                    "--version",
                                    "-h",
                                    "-v",
                                    "-?"};
    for (int i = 1; i < argc; ++i)
        for (const char* prefix : prefixes)
            if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
                return true;
    return false;
}

// The arguments keep bytes that are not UTF-8, so that such a path still
// names its file (see argument_bytes.h).
QStringList argumentList(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << argumentFromBytes(argv[i]);
    return list;
}

int usageError(const CommandLine& line) {
    const QString text = cliText("%1 (see Pathweave --help)").arg(line.error);
    std::fprintf(stderr, "Pathweave: %s\n", text.toLocal8Bit().constData());
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (!wantsHeadless(argc, argv)) {
        // The application object takes its own options (-platform, -style, ...)
        // out of the arguments first.
        QApplication app(argc, argv);
        // Files and messages always use a decimal point, whatever the desktop's language.
        std::setlocale(LC_NUMERIC, "C");
        // What the application object left of the arguments, bytes kept.
        const QStringList arguments = argumentList(argc, argv);
        // The language first, so that the command line's own texts are in it too.
        applyLanguageChoice(languageArgument(arguments), &app);
        CommandLine line = parseCommandLine(arguments);
        if (line.form == CommandLine::Form::Error)
            return usageError(line);
        evaluation::setRequestedJobs(line.jobs);
        if (line.form == CommandLine::Form::Gui)
            return runGui(app, line.project);
        // Anything else still runs without the window.
        return runHeadless(line);
    }
    applyLanguageChoice(languageArgument(argumentList(argc, argv)));
    CommandLine line = parseCommandLine(argumentList(argc, argv));
    evaluation::setRequestedJobs(line.jobs);
    switch (line.form) {
        case CommandLine::Form::Help:
        case CommandLine::Form::Version:
            std::fputs(line.helpText.toLocal8Bit().constData(), stdout);
            return ExitOk;
        case CommandLine::Form::Error:
            return usageError(line);
        case CommandLine::Form::Gui:
            line.error = cliText("nothing to do");
            return usageError(line);
        default:
            return runHeadless(line);
    }
}
