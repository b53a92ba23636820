/*
 * Reads the program's C++ sources for every string literal tagged with one of the resource
 * suffixes, and in ui and app only for text setters and message boxes handed a literal, then
 * checks the built resource root for what was found. scan strips whole-line comments and collects
 * names per suffix into sets, so each appears once, then sorts them at the end. Each missing
 * function takes one list of names and the resource root, and returns one readable line per absent
 * text or file, empty when nothing is missing. Each joins the root without a separator, so the
 * root must end in a slash.
 */
#include "ResourceCatalogue.h"

#include "StringTable.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QString unescape(const QString& literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == u'\\' && i + 1 < literal.size())
            ++i;
        text += literal[i];
    }
    return text;
}

// Pictures the program has at one scale only.
const QStringList kOneScaleOnly{QStringLiteral("exclamation_mark_unsupported_format.png"),
                                QStringLiteral("DefaultImage.jpg"), QStringLiteral("corner.png")};

QString doubleScaleName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// A file that cannot be opened reads as empty, so scan finds nothing in it and the string tables
// get no text from it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList programSourceFolders()
{
    return {QStringLiteral("foundation"), QStringLiteral("graphics"), QStringLiteral("text"), QStringLiteral("filters"),
            QStringLiteral("model"),      QStringLiteral("storage"),  QStringLiteral("export"), QStringLiteral("ui"),
            QStringLiteral("cli"),        QStringLiteral("app")};
}

QStringList languageFolderNames()
{
    return {QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Spanish"),
            QStringLiteral("French"),  QStringLiteral("Italian"), QStringLiteral("Dutch")};
}

ResourceCatalogue ResourceCatalogue::scan(const QString& sourceRoot, const QStringList& folders)
{
    // Group 1 is the literal's body, escaped quotes included, and group 2 is the suffix; the \b
    // keeps a longer suffix such as _keys from counting. For u"Save\"s"_key the stored key is
    // Save"s after unescape.
    static const QRegularExpression named(QStringLiteral(R"re(u"((?:[^"\\]|\\.)*)"_(key|pic|btn|snd|loc)\b)re"));
    // Only lines that hold nothing but a comment are removed; a comment after code and block
    // comments stay in the text and can still match.
    static const QRegularExpression lineComment(QStringLiteral(R"(^\s*//.*$)"), QRegularExpression::MultilineOption);
    // Matches a call to one of four text setters whose argument is a nonempty string literal, bare
    // or wrapped in QStringLiteral, QLatin1String, QString::fromUtf8 or tr. Earlier arguments are
    // allowed when they hold no parentheses or semicolons, so addAction(icon, "Open") matches and
    // setText("") does not.
    static const QRegularExpression setter(QStringLiteral(
        R"(\b(setText|setWindowTitle|setToolTip|addAction)\s*\(\s*(?:[^;()]*,\s*)?(?:QStringLiteral\(|QLatin1String\(|QString::fromUtf8\(|tr\()?u?8?"[^"])"));
    // Matches QMessageBox or one of five of its static functions when a nonempty literal appears
    // anywhere before the next semicolon.
    static const QRegularExpression messageBox(QStringLiteral(
        R"(\bQMessageBox(?:::(?:information|warning|critical|question|about))?\s*\([^;]*?"[^"])"));
    ResourceCatalogue catalogue;
    QMap<QString, QSet<QString>> found;
    for (const QString& folder : folders) {
        QDirIterator it(sourceRoot + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Names are gathered from every folder, but literal texts only from ui and app.
        const bool interface = folder == QLatin1String("ui") || folder == QLatin1String("app");
        while (it.hasNext()) {
            const QString path = it.next();
            QString text = QString::fromUtf8(readAll(path));
            text.remove(lineComment);
            for (auto match = named.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                found[m.captured(2)].insert(unescape(m.captured(1)));
            }
            if (!interface)
                continue;
            // A named key is no literal text: localizedString(u"…"_key) inside a message box is right.
            QString withoutNames = text;
            // The replacement holds no quote, so neither literal pattern below can take a tagged
            // literal for a plain one.
            withoutNames.replace(named, QStringLiteral("name"));
            for (const QRegularExpression* pattern : {&setter, &messageBox}) {
                for (auto match = pattern->globalMatch(withoutNames); match.hasNext();) {
                    const auto m = match.next();
                    // The line is one more than the number of newlines before the match, counted
                    // in the text as searched.
                    const int line = int(withoutNames.left(m.capturedStart()).count(u'\n')) + 1;
                    catalogue.literalTexts << QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(m.captured(0).simplified());
                }
            }
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // A set has no order, so each suffix's names are sorted before they are stored.
        QStringList list(it.value().cbegin(), it.value().cend());
        list.sort();
        catalogue.names.insert(it.key(), list);
    }
    return catalogue;
}

QStringList ResourceCatalogue::missingKeys(const QStringList& keys, const QString& resourceRoot)
{
    QStringList missing;
    for (const QString& language : languageFolderNames()) {
        StringTable table;
        table.readLocalizableStrings(readAll(resourceRoot + language + QStringLiteral("/Localizable.strings")));
        table.readStringsXml(readAll(resourceRoot + language + QStringLiteral("/strings.xml")));
        for (const QString& key : keys) {
            // A key is missing only when the lookup gives the key itself back and the table does
            // not hold it, so a text that equals its key still counts as present.
            // Localizable.strings and strings.xml feed one table per language.
            if (table.localizedString(key) == key && !table.contains(key))
                missing << language + QStringLiteral(": no text for the key \"") + key + u'"';
        }
    }
    return missing;
}

QStringList ResourceCatalogue::missingPictures(const QStringList& pictures, const QStringList& buttons,
                                               const QString& resourceRoot)
{
    // Each button prefix stands for two pictures: a prefix Play adds PlayUp.png and PlayDown.png
    // to the list.
    QStringList files = pictures;
    for (const QString& prefix : buttons)
        files << prefix + QStringLiteral("Up.png") << prefix + QStringLiteral("Down.png");
    QStringList missing;
    for (const QString& file : files) {
        QStringList wanted{file};
        if (!kOneScaleOnly.contains(file))
            wanted << doubleScaleName(file);
        for (const QString& name : wanted) {
            if (!QFileInfo(resourceRoot + QStringLiteral("Images/") + name).isFile())
                missing << QStringLiteral("no picture \"Images/") + name + u'"';
        }
    }
    return missing;
}

QStringList ResourceCatalogue::missingSounds(const QStringList& sounds, const QString& resourceRoot)
{
    QStringList missing;
    for (const QString& sound : sounds) {
        // Sound names carry no extension, so .wav is added before the check.
        if (!QFileInfo(resourceRoot + QStringLiteral("Sounds/") + sound + QStringLiteral(".wav")).isFile())
            missing << QStringLiteral("no sound \"Sounds/") + sound + QStringLiteral(".wav\"");
    }
    return missing;
}

QStringList ResourceCatalogue::missingLocalizedFiles(const QStringList& files, const QString& resourceRoot)
{
    QStringList missing;
    for (const QString& file : files) {
        // Page type names are stored in comics, so every language shares English's.
        const QStringList languages = file == QLatin1String("PageTypes.plist") ? QStringList{QStringLiteral("English")}
                                                                               : languageFolderNames();
        for (const QString& language : languages) {
            // The check uses exists, so a folder of that name counts as present too.
            if (!QFileInfo::exists(resourceRoot + language + u'/' + file))
                missing << QStringLiteral("no \"") + language + u'/' + file + u'"';
        }
    }
    return missing;
}
