#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The program's language: Czech, in which its texts are written, or English from the
// translation catalogue; Qt's own dialogs follow the choice. Where no language is named at all
// (the C or POSIX locale) every text is shown as it is written: the program's in Czech, the
// command line's help and usage errors in English, Qt's dialogs in Czech.
enum class Language { AsWritten, Czech, English };

// The language to use: `requested` ("cs" or "en", from --lang) when given, else `setting`
// (the same values, from the settings), else the first language of `uiLanguages` (as
// QLocale::system().uiLanguages() lists them): Czech for Czech, English for another one.
// An environment that names no language at all (the C or POSIX locale) gives AsWritten.
Language chooseLanguage(const QString& requested, const QString& setting,
                        const QStringList& uiLanguages);

// Parses "cs" or "en" (any case); false for anything else.
bool parseLanguage(const QString& name, Language* language);
QString languageCode(Language language);

// Loads the catalogues of `language` and makes them the program's: texts shown through
// uiText(), the lower layers' texts, tr() in the windows once `app` is given, and Qt's own
// dialogs. Can be called again to switch.
void useLanguage(Language language, QCoreApplication* app = nullptr);
Language currentLanguage();

// The value of --lang=X or --lang X among `arguments`, empty when there is none.
QString languageArgument(const QStringList& arguments);

// Chooses the language from --lang (`requested`), the settings and the desktop, and uses it.
Language applyLanguageChoice(const QString& requested, QCoreApplication* app = nullptr);

// A text of the program's own (Czech source) in the current language; the source itself
// when the catalogue has no translation of it.
QString uiText(const QString& source);
QString uiText(const char* source);

// A text of the command line's, written in English (help, usage errors), in the current
// language.
QString cliText(const QString& source);
