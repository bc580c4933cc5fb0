/*
 * Picks the language of the program's texts and looks them up in the translation catalogues.
 * applyLanguageChoice passes the request, the stored setting and the desktop's list to
 * chooseLanguage and hands the result to useLanguage, which fills the one static Catalogues
 * object. uiText and cliText read from that object and differ in the context they search, so a
 * text asked for before useLanguage has run comes back as it is written.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <memory>

#include "core/text.h"

namespace {

// Every text of the program's own catalogue is in this one context, wherever it comes from.
constexpr const char* kContext = "Pathweave";

// A null `own` means that texts are shown as written. `installedIn` stays null while no translator
// is registered with an application object, which tells useLanguage whether there is anything to
// remove.
struct Catalogues {
    Language language = Language::AsWritten;
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
    QCoreApplication* installedIn = nullptr;
};

Catalogues& catalogues() {
    static Catalogues c;
    return c;
}

std::string translateForLowerLayers(const char* source) {
    return uiText(source).toStdString();
}

}  // namespace

bool parseLanguage(const QString& name, Language* language) {
    const QString n = name.trimmed().toLower();
    if (n == "cs")
        *language = Language::Czech;
    else if (n == "en")
        *language = Language::English;
    else
        return false;
    return true;
}

QString languageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("cs");
}

Language chooseLanguage(const QString& requested, const QString& setting,
                        const QStringList& uiLanguages) {
    Language language = Language::AsWritten;
    // A value other than "cs" or "en" is passed over, not reported: parseLanguage returns false
    // and the next source is tried.
    if (parseLanguage(requested, &language) || parseLanguage(setting, &language))
        return language;
    // The first entry that names a language decides: {"C", "cs-CZ", "en-US"} gives Czech,
    // {"de-DE", "cs-CZ"} gives English. The separator is part of the test, so "csb" does not count
    // as Czech.
    for (const QString& entry : uiLanguages) {
        const QString name = entry.toLower();
        if (name.isEmpty() || name == "c" || name == "posix")
            continue;
        return name == "cs" || name.startsWith("cs-") || name.startsWith("cs_") ? Language::Czech
                                                                                : Language::English;
    }
    return Language::AsWritten;
}

void useLanguage(Language language, QCoreApplication* app) {
    Catalogues& c = catalogues();
    // The old translators leave the application first, because the assignments below destroy them.
    if (c.installedIn) {
        if (c.own)
            QCoreApplication::removeTranslator(c.own.get());
        if (c.qt)
            QCoreApplication::removeTranslator(c.qt.get());
        c.installedIn = nullptr;
    }
    c.language = language;
    c.own = std::make_unique<QTranslator>();
    c.qt = std::make_unique<QTranslator>();
    // AsWritten has the code "cs" too, so Qt's catalogue is the Czech one while the program's own
    // is dropped.
    const QString code = languageCode(language);
    // The program's catalogue is built into the executable; Qt's comes with Qt.
    if (language == Language::AsWritten || !c.own->load(":/i18n/pathweave_" + code + ".qm"))
        c.own.reset();
    if (!c.qt->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        c.qt.reset();
    if (app) {
        if (c.qt)
            QCoreApplication::installTranslator(c.qt.get());
        // Installed after Qt's catalogue and therefore searched before it: Qt asks the last
        // installed translator first.
        if (c.own)
            QCoreApplication::installTranslator(c.own.get());
        c.installedIn = app;
    }
    text::setTranslator(&translateForLowerLayers);
}

QString languageArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--")  // the rest are file names
            break;
        if (arguments[i].startsWith("--lang="))
            return arguments[i].mid(7);
        // A --lang at the very end has no value and is passed over.
        if (arguments[i] == "--lang" && i + 1 < arguments.size())
            return arguments[i + 1];
    }
    return {};
}

Language applyLanguageChoice(const QString& requested, QCoreApplication* app) {
    const QSettings settings("Pathweave", "Pathweave");
    const Language language = chooseLanguage(requested, settings.value("language").toString(),
                                             QLocale::system().uiLanguages());
    useLanguage(language, app);
    return language;
}

Language currentLanguage() {
    return catalogues().language;
}

QString uiText(const QString& source) {
    const Catalogues& c = catalogues();
    if (!c.own || source.isEmpty())
        return source;
    const QByteArray utf8 = source.toUtf8();
    const QString translated = c.own->translate(kContext, utf8.constData());
    return translated.isEmpty() ? source : translated;
}

QString cliText(const QString& source) {
    const Catalogues& c = catalogues();
    if (!c.own || source.isEmpty())
        return source;
    const QByteArray utf8 = source.toUtf8();
    const QString translated = c.own->translate("CommandLine", utf8.constData());
    return translated.isEmpty() ? source : translated;
}

QString uiText(const char* source) {
    return uiText(QString::fromUtf8(source));
}
