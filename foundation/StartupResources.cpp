/*
 * Start-up helpers beside the string reading. installQtTranslations keeps the qtbase translator it
 * installed in a function-local static, so that a later call can remove it. checkStringFiles reads
 * each string file of the language and English folders and stops at the first fault.
 * startupFailureMessage then turns that fault into a fixed English message with
 * substituteArguments.
 */
#include "StartupResources.h"

#include "Resources.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

QTranslator*& installedTranslator()
{
    static QTranslator* translator = nullptr;
    return translator;
}

} // namespace

bool installQtTranslations(const InterfaceLanguage& language)
{
    const QLocale locale(language.qtLocaleName());
    QLocale::setDefault(locale);
    // The earlier translator is removed and deleted first, so a second call never leaves two
    // qtbase translations installed, even when the new language is English.
    if (QTranslator*& previous = installedTranslator()) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
        previous = nullptr;
    }
    // Qt's built-in texts are already English, so this counts as success with no translator
    // installed.
    if (locale.language() == QLocale::English)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installedTranslator() = translator;
    return true;
}

QString startupFailureMessage(const QString& path, const QString& reason)
{
    return substituteArguments(u"Panelora cannot start because the file “%1” of its resources is damaged: %2. "
                               u"Please install Panelora again.",
                               {QDir::toNativeSeparators(path), reason});
}

QString checkStringFiles()
{
    QStringList folders{languageFolder()};
    // When the interface language is English, its folder is checked once rather than twice.
    if (languageFolder() != englishFolder())
        folders << englishFolder();
    for (const QString& folder : folders) {
        // In each folder, Localizable.strings is checked before strings.xml, and the first fault
        // found ends the whole check; a file that does not exist is not a fault.
        for (const bool xml : {false, true}) {
            const QString path = folder + (xml ? QStringLiteral("strings.xml") : QStringLiteral("Localizable.strings"));
            QFile file(path);
            if (!file.exists())
                continue;
            // The size is checked before reading, so an oversized file is never loaded into
            // memory.
            if (file.size() > StringTable::kMaximumFileSize)
                return startupFailureMessage(path, QStringLiteral("it is larger than 4 MB"));
            if (!file.open(QIODevice::ReadOnly))
                return startupFailureMessage(path, QStringLiteral("it cannot be read"));
            const QByteArray bytes = file.readAll();
            const QString fault = xml ? StringTable::stringsXmlFault(bytes) : StringTable::localizableStringsFault(bytes);
            if (!fault.isEmpty())
                return startupFailureMessage(path, fault);
        }
    }
    return QString();
}
