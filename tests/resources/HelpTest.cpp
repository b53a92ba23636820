// The help: every language has English's pages, and every link and picture
// of every page resolves.

#include "ResourceCatalogue.h"

#include "Resources.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Clears whatever root an earlier test set, then reads the root in effect. Callers append paths to
// it with no separator, so it is expected to end in a slash.
QString builtRoot()
{
    setResourceRoot(QString());
    return resourceRoot();
}

QStringList helpPages(const QString& language)
{
    // Lists only regular .html files, sorted by name, so two languages' lists compare equal
    // exactly when they hold the same page names. A language folder without a Help folder gives an
    // empty list.
    QStringList pages = QDir(builtRoot() + language + QStringLiteral("/Help")).entryList({"*.html"}, QDir::Files, QDir::Name);
    return pages;
}

// One target found on one page; picture is true for a src attribute and false for an href or a
// refresh target.
struct Reference
{
    QString page;
    QString target;
    bool picture;
};

// The href and src of every page of every language, and of the root page.
QList<Reference> references()
{
    // Group 1 is the attribute name and group 2 its double-quoted value; single-quoted or unquoted
    // values are not seen.
    static const QRegularExpression attribute(QStringLiteral(R"re(\b(href|src)\s*=\s*"([^"]*)")re"));
    // Takes the text after url= up to a double quote, so a refresh target is checked as a link.
    static const QRegularExpression refresh(QStringLiteral(R"re(url=([^"]+)")re"));
    // The shared root page is scanned along with every language's pages.
    QStringList pages{builtRoot() + QStringLiteral("Help/index.html")};
    for (const QString& language : languageFolderNames()) {
        for (const QString& page : helpPages(language))
            pages << builtRoot() + language + QStringLiteral("/Help/") + page;
    }
    QList<Reference> found;
    for (const QString& page : pages) {
        const QString html = QString::fromUtf8(readFile(page));
        for (auto it = attribute.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            found.append({page, m.captured(2), m.captured(1) == QLatin1String("src")});
        }
        for (auto it = refresh.globalMatch(html); it.hasNext();)
            found.append({page, it.next().captured(1), false});
    }
    return found;
}

// Resolves each relative target against the folder of the page that holds it: from
// German/Help/a.html, ../../Help/help.css becomes the root's Help/help.css. The URL path leaves
// out any query or fragment, so page.html#top is checked as page.html.
QStringList unresolved(bool pictures)
{
    QStringList missing;
    for (const Reference& ref : references()) {
        if (ref.picture != pictures)
            continue;
        const QUrl url(ref.target);
        if (!url.scheme().isEmpty())
            continue;  // an address outside the help
        const QString target = QFileInfo(ref.page).dir().filePath(url.path());
        if (!QFileInfo(target).isFile())
            missing << ref.page.mid(builtRoot().size()) + QStringLiteral(": ") + ref.target;
    }
    return missing;
}

} // namespace

TEST(Help, EveryLanguageHasEnglishsPages)
{
    const QStringList english = helpPages("English");
    EXPECT_GE(english.size(), 11);
    EXPECT_TRUE(english.contains("index.html"));
    for (const QString& language : languageFolderNames())
        EXPECT_EQ(helpPages(language), english) << language.toStdString();
    EXPECT_TRUE(QFileInfo::exists(builtRoot() + "Help/help.css"));
}

TEST(Help, EveryLinkResolves)
{
    // A floor on how many references were found: 198, for six languages of eleven pages with three
    // each, so an empty scan cannot pass.
    EXPECT_GT(references().size(), 6 * 11 * 3);
    const QStringList missing = unresolved(false);
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

// The pictures are the program's own, rendered by the artwork build.
TEST(Help, EveryPictureResolves)
{
    const QStringList missing = unresolved(true);
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

TEST(Help, EveryPageIsInItsLanguageAndUsesTheSharedStyle)
{
    // Maps each language folder to the two-letter code its pages must declare in their html tag.
    const QMap<QString, QString> codes{{"English", "en"}, {"German", "de"}, {"Spanish", "es"},
                                       {"French", "fr"},  {"Italian", "it"}, {"Dutch", "nl"}};
    for (const QString& language : languageFolderNames()) {
        for (const QString& page : helpPages(language)) {
            const QString html = QString::fromUtf8(readFile(builtRoot() + language + "/Help/" + page));
            EXPECT_TRUE(html.contains("<html lang=\"" + codes.value(language) + "\"")) << (language + '/' + page).toStdString();
            EXPECT_TRUE(html.contains("href=\"../../Help/help.css\"")) << (language + '/' + page).toStdString();
        }
    }
}
