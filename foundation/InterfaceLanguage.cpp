/*
 * Maps the six interface languages between their primary-language numbers, three-letter codes,
 * folder names and Qt locale names through one table, kLanguages, which each lookup scans in
 * order. choose starts from the locale's number, lets the first three bytes of language.txt
 * override it, and falls back to English when those bytes are not a code or the chosen folder is
 * absent.
 */
#include "InterfaceLanguage.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

struct LanguageRow
{
    int number;
    const char* code;
    const char* folder;
    const char* qtLocale;
};

// localeLanguageNumber returns only the numbers in its own switch, so a row added here is never
// picked from the locale unless that switch gets its number too.
constexpr LanguageRow kLanguages[] = {
    {7, "DEU", "German", "de"}, {9, "ENU", "English", "en"}, {10, "ESP", "Spanish", "es"},
    {12, "FRA", "French", "fr"}, {16, "ITA", "Italian", "it"}, {19, "NLD", "Dutch", "nl"},
};

InterfaceLanguage fromRow(const LanguageRow& row)
{
    return InterfaceLanguage{row.number, QString::fromLatin1(row.code), QString::fromLatin1(row.folder)};
}

} // namespace

QString InterfaceLanguage::qtLocaleName() const
{
    for (const LanguageRow& row : kLanguages) {
        if (code == QLatin1String(row.code))
            return QString::fromLatin1(row.qtLocale);
    }
    // A code not in the table reads as English.
    return QStringLiteral("en");
}

InterfaceLanguage InterfaceLanguage::english()
{
    return InterfaceLanguage();
}

bool InterfaceLanguage::fromCode(const QString& code, InterfaceLanguage& language)
{
    for (const LanguageRow& row : kLanguages) {
        if (code == QLatin1String(row.code)) {
            language = fromRow(row);
            return true;
        }
    }
    return false;
}

InterfaceLanguage InterfaceLanguage::fromNumber(int number)
{
    for (const LanguageRow& row : kLanguages) {
        if (row.number == number)
            return fromRow(row);
    }
    return english();
}

int InterfaceLanguage::localeLanguageNumber()
{
    switch (QLocale::system().language()) {
    case QLocale::German: return 7;
    case QLocale::Spanish: return 10;
    case QLocale::French: return 12;
    case QLocale::Italian: return 16;
    case QLocale::Dutch: return 19;
    default: return 9;
    }
}

InterfaceLanguage InterfaceLanguage::choose(const QString& resourceRoot, int localeNumber)
{
    InterfaceLanguage language = fromNumber(localeNumber);
    QFile file(QDir(resourceRoot).filePath(QStringLiteral("language.txt")));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(3);
        // A file shorter than three bytes keeps the locale's choice, while three bytes that are no
        // code, such as "eng", give English.
        if (head.size() == 3 && !fromCode(QString::fromLatin1(head), language))
            language = english();
    }
    if (!QDir(QDir(resourceRoot).filePath(language.folderName)).exists())
        language = english();
    return language;
}
