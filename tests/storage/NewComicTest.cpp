// New comics: paper, orientation and stylesheet as the caller chooses them
// (never the preferences) or as the preferences describe them (a new
// document's); numbered identifiers; the stylesheet choices.

#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "NSDictionary.h"
#include "NSArray.h"
#include "NewComic.h"
#include "PageTypes.h"
#include "Preferences.h"
#include "Resources.h"
#include "StyleKeys.h"
#include "StylesheetChoices.h"
#include "TestEnvironment.h"
#include "XmlSupport.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>

namespace {

struct ComicDeleter
{
    // Releases a comic through CSComic::destroy, so tests can hold comics in ComicPtr.
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

// Builds a page type in the same keys the shipped list uses: the size as "{w, h}" text, plus four
// different margins so each can be checked on its own.
RefPtr<NSDictionary> screenPageType()
{
    RefPtr<NSDictionary> type(new NSDictionary);
    type->setStringForKey(QStringLiteral("Screen"), QStringLiteral("Name"));
    type->setStringForKey(QStringLiteral("{1024, 768}"), QStringLiteral("Size"));
    type->setBoolForKey(false, QStringLiteral("Portrait"));
    type->setFloatForKey(10, QStringLiteral("LeftMargin"));
    type->setFloatForKey(20, QStringLiteral("RightMargin"));
    type->setFloatForKey(30, QStringLiteral("TopMargin"));
    type->setFloatForKey(40, QStringLiteral("BottomMargin"));
    return type;
}

// Reads the page colour from the comic's stylesheet. Tests use it to tell which stylesheet a comic
// received.
PackedColor pageBackground(const CSComic& comic)
{
    return comic.stylesheet()->colorForKey(QStringLiteral("Page.BackgroundColor"));
}

// Serializes the whole comic to bytes, so two comics can be compared byte for byte.
QByteArray xmlOf(const CSComic& comic)
{
    TiXmlDocument document;
    comic.toXml(&document);
    return XmlSupport::printDocument(document);
}

TEST(NewComic, ThePageTypeGivesNameSizeAndMarginsInTheOrientationAsked)
{
    const RefPtr<NSDictionary> type = screenPageType();
    for (bool portrait : {false, true}) {
        ComicPtr comic(NewComic::withPageType(*type, portrait, nullptr));
        EXPECT_EQ(comic->pageName(), QStringLiteral("Screen"));
        EXPECT_EQ(comic->isPortrait(), portrait);
        // The type's 1024 × 768 is swapped when portrait is asked, whatever the type's own
        // Portrait says.
        EXPECT_EQ(comic->orientedSize(), portrait ? (Size{768, 1024}) : (Size{1024, 768}));
        EXPECT_EQ(comic->leftMargin(), 10.0f);
        EXPECT_EQ(comic->rightMargin(), 20.0f);
        EXPECT_EQ(comic->topMargin(), 30.0f);
        EXPECT_EQ(comic->bottomMargin(), 40.0f);
        // A new comic starts without pages or an undo manager; callers add both.
        EXPECT_EQ(comic->pageCount(), 0);
        EXPECT_EQ(comic->undoManager(), nullptr);
    }

    ComicPtr custom(NewComic::withPaperSize(Size{400, 300}, true, nullptr));
    EXPECT_TRUE(custom->pageName().isEmpty());
    EXPECT_EQ(custom->orientedSize(), (Size{300, 400}));
    // Without a page type there are no margins, so the content size equals the oriented size.
    EXPECT_EQ(custom->contentSize(), (Size{300, 400}));
}

TEST(NewComic, TheStylesheetIsTheCallersNeverThePreferredOne)
{
    initializeResources();
    setPrefString(QStringLiteral("StylesheetPreference"), CSStylesheet::builtInDisplayName(QStringLiteral("Oxlen-noir")));
    // A comic built straight from the CSComic constructor takes the preferred stylesheet. Its
    // colour is the baseline the NewComic calls must not show.
    const PackedColor noir = ComicPtr(new CSComic(*screenPageType()))->stylesheet()->colorForKey(
        QStringLiteral("Page.BackgroundColor"));
    ASSERT_NE(noir, 0xFFFFFFFFu) << "the preferred stylesheet is noir's";

    ComicPtr defaults(NewComic::withPageType(*screenPageType(), false, nullptr));
    // With a null stylesheet, NewComic gives the default one (white page), not the preferred noir
    // one.
    EXPECT_EQ(pageBackground(*defaults), 0xFFFFFFFFu);
    CSStylesheet* chosen = CSStylesheet::defaultStylesheet();
    chosen->setColorForKey(0xFF00FF00u, QStringLiteral("Page.BackgroundColor"));
    ComicPtr given(NewComic::withPaperSize(Size{100, 100}, true, chosen));
    // A stylesheet the caller passes is used as that very object, compared here by pointer.
    EXPECT_EQ(given->stylesheet(), chosen);
    // Cleared so later tests see no stylesheet preference.
    removePref(QStringLiteral("StylesheetPreference"));
}

// Two pages of panels, a picture clipped into one of them.
ComicPtr builtComic()
{
    ComicPtr comic(NewComic::withPaperSize(Size{600, 400}, false, nullptr));
    for (int index = 0; index < 2; ++index)
        comic->addPage(CSPage::pageWithGrid(comic->contentSize(), 1, 2, 10));
    auto* panel = CSCell::panelsIn(comic->pageAt(1)->children())[1];
    auto* picture = new CSImageElement(panel->frame());
    panel->addChild(picture);
    // The clip source is a reference from the picture to another element. It has to survive
    // numbering, writing and reading back.
    picture->setClipSource(panel);
    return comic;
}

TEST(NewComic, NumberedIdentifiersAreUniqueRepeatableAndKeepReferences)
{
    ComicPtr first = builtComic();
    // Numbering with 42 gives identifiers such as "oid: 1.42" for the first page.
    NewComic::numberElements(*first, 42);
    EXPECT_EQ(first->pageAt(0)->identifier(), QStringLiteral("oid: 1.42"));
    QSet<QString> seen;
    int elements = 0;
    std::function<void(const CSElement&)> collect = [&](const CSElement& element) {
        seen.insert(element.identifier());
        ++elements;
        for (const CSElement* child : element.children())
            collect(*child);
    };
    for (const CSPage* page : first->pages())
        collect(*page);
    EXPECT_EQ(seen.size(), elements);

    // Built again, elsewhere in the process: the same bytes.
    ComicPtr second = builtComic();
    // A second comic built the same way and numbered with the same value. Identical XML means
    // identifiers depend only on structure and the number, not on anything else in the process.
    NewComic::numberElements(*second, 42);
    const QByteArray written = xmlOf(*first);
    EXPECT_EQ(xmlOf(*second), written);

    // The picture still finds its panel when read back.
    ComicPtr read(CSComic::comicFromXmlText(written));
    ASSERT_TRUE(read);
    const CSCell* panel = CSCell::panelsIn(read->pageAt(1)->children())[1];
    ASSERT_EQ(panel->children().size(), 1u);
    // After reading back, the picture's clip source resolves to the panel object that holds it,
    // compared by pointer.
    EXPECT_EQ(panel->children()[0]->clipSource(), panel);
}

TEST(StylesheetChoices, DefaultThenBuiltInThenTheUsersEachReadable)
{
    initializeResources();
    const QString user = CSStylesheet::userStylesheetFolder();
    {
        // Two files in the user's folder: one valid but setting a single key, and one cut off
        // mid-tag.
        QFile mine(user + QStringLiteral("Mine.comicstl"));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("<stylesheet><setting name=\"Page.DrawNumber\">1</setting></stylesheet>");
        QFile broken(user + QStringLiteral("Broken.comicstl"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<stylesheet");
    }
    const QList<StylesheetChoice> choices = StylesheetChoices::list();
    QStringList labels;
    for (const StylesheetChoice& choice : choices)
        labels << choice.label;
    const QString builtIn = CSStylesheet::builtInDisplayName(QString());
    // Order: the localized Default, then the built-ins under their prefix, then the user's files
    // by name. The broken file is listed even though it cannot be read.
    EXPECT_EQ(labels, (QStringList{localizedString(u"Default"_key), builtIn + QStringLiteral("Oxlen-intl"),
                                   builtIn + QStringLiteral("Oxlen-noir"), builtIn + QStringLiteral("Oxlen-pop"),
                                   QStringLiteral("Broken"), QStringLiteral("Mine")}));
    // Default has no file path; its name stays unlocalized while its label is localized.
    EXPECT_TRUE(choices[0].path.isEmpty());
    EXPECT_EQ(choices[0].name, QStringLiteral("Default"));
    EXPECT_EQ(choices[2].name, QStringLiteral("Oxlen-noir"));

    for (const StylesheetChoice& choice : choices) {
        SCOPED_TRACE(choice.label.toStdString());
        const RefPtr<CSStylesheet> sheet(StylesheetChoices::stylesheetOf(choice));
        // Listing does not check that a file can be read; stylesheetOf does, returning null for
        // the broken one.
        if (choice.name == QStringLiteral("Broken")) {
            EXPECT_FALSE(sheet);
            continue;
        }
        ASSERT_TRUE(sheet);
        // Keys the file leaves out have their defaults.
        EXPECT_TRUE(sheet->containsKey(QStringLiteral("Cell.FrameWidth")));
        if (choice.name == QStringLiteral("Mine")) {
            EXPECT_TRUE(sheet->boolForKey(QStringLiteral("Page.DrawNumber")));
        }
    }
    // The files are removed so later runs list the folder as shipped.
    QFile::remove(user + QStringLiteral("Mine.comicstl"));
    QFile::remove(user + QStringLiteral("Broken.comicstl"));
}

} // namespace

namespace {

// Two entries named alike in different case, and one other.
PageTypes twoLettersAndA4()
{
    // Builds one entry with all four margins equal, so a single margin value identifies which
    // entry a comic came from.
    auto entry = [](const QString& name, const QString& size, float margin) {
        auto* type = new NSDictionary;
        type->setStringForKey(name, QStringLiteral("Name"));
        type->setStringForKey(size, QStringLiteral("Size"));
        for (const char* key : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
            type->setFloatForKey(margin, QString::fromLatin1(key));
        return type;
    };
    auto* list = new NSArray;
    list->addDictionary(entry(QStringLiteral("Letter"), QStringLiteral("{612, 792}"), 20));
    list->addDictionary(entry(QStringLiteral("A4"), QStringLiteral("{595, 842}"), 25));
    // Differs from "Letter" only in case, and has its own size and margin.
    list->addDictionary(entry(QStringLiteral("LETTER"), QStringLiteral("{700, 900}"), 30));
    RefPtr<NSDictionary> file(new NSDictionary);
    // Wrapped under "Page Types", the key a page-types file keeps its list under.
    file->setArrayForKey(list, QStringLiteral("Page Types"));
    return PageTypes(file.get());
}

} // namespace

TEST(NewComicFromPreferences, CaseTable)
{
    initializeResources();
    setPrefString(QStringLiteral("StylesheetPreference"), CSStylesheet::builtInDisplayName(QStringLiteral("Oxlen-noir")));
    // Baseline colour of the preferred stylesheet. Every comic below must show it, unlike those
    // from NewComic::withPageType.
    const PackedColor noir = pageBackground(*ComicPtr(new CSComic(*screenPageType())));
    struct Case
    {
        const char* name;
        // Non-zero means the custom size preference is used instead of the named format.
        int custom;
        const char* format;
        const char* customSize;
        int portrait;
        Size expectedSize;   // as stored, before orientation
        float margin;
        bool expectPortrait;
        bool fromType;
    };
    // Reading the table: a format name matches both "Letter" entries regardless of case, and the
    // later LETTER (700 × 900, margin 30) wins. An unknown name falls back to the custom size even
    // with custom 0. Any zero, negative, non-numeric, unreadable or oversized custom size gives
    // 600 × 400, while 14400 is still taken. Sizes not from a type all get margin 18.
    const Case cases[] = {
        {"named type, other case, last match wins", 0, "letter", "{600, 400}", 1, {700, 900}, 30, true, true},
        {"named type turned to landscape", 0, "a4", "{600, 400}", 0, {595, 842}, 25, false, true},
        {"unknown type falls to the custom size", 0, "Tabloid", "{500, 300}", 0, {500, 300}, 18, false, false},
        {"custom size", 1, "A4", "{1000, 2000}", 1, {1000, 2000}, 18, true, false},
        {"custom size of zero", 1, "A4", "{0, 0}", 0, {600, 400}, 18, false, false},
        {"negative custom size", 1, "A4", "{-5, 300}", 0, {600, 400}, 18, false, false},
        {"absurd custom size", 1, "A4", "{1e30, 300}", 0, {600, 400}, 18, false, false},
        {"not a number", 1, "A4", "{nan, 300}", 0, {600, 400}, 18, false, false},
        {"unreadable", 1, "A4", "garbage", 0, {600, 400}, 18, false, false},
        {"largest allowed", 1, "A4", "{14400, 1}", 0, {14400, 1}, 18, false, false},
    };
    for (const Case& c : cases) {
        setPrefInt(QStringLiteral("PageFormatCustomPreference"), c.custom);
        setPrefString(QStringLiteral("PageFormatPreference"), QString::fromLatin1(c.format));
        setPrefString(QStringLiteral("PageFormatSizePreference"), QString::fromLatin1(c.customSize));
        setPrefInt(QStringLiteral("PageOrientationPreference"), c.portrait);
        // Each case builds a fresh list, since PageTypes is returned by value.
        ComicPtr comic(NewComic::fromPreferences(twoLettersAndA4()));
        ASSERT_TRUE(comic) << c.name;
        EXPECT_EQ(comic->pageCount(), 0) << c.name;
        EXPECT_EQ(comic->pageSize(), c.expectedSize) << c.name;
        EXPECT_EQ(comic->isPortrait(), c.expectPortrait) << c.name;
        EXPECT_EQ(comic->leftMargin(), c.margin) << c.name;
        EXPECT_EQ(comic->bottomMargin(), c.margin) << c.name;
        EXPECT_EQ(pageBackground(*comic), noir) << c.name << ": the preferred stylesheet";
        // Comics not made from a type get snapping on, guides off, grid 15 and tolerance 8.
        if (!c.fromType) {
            EXPECT_TRUE(comic->snapsToGrid()) << c.name;
            EXPECT_FALSE(comic->showsAlignmentGuides()) << c.name;
            EXPECT_EQ(comic->gridInterval(), 15) << c.name;
            EXPECT_EQ(comic->snapTolerance(), 8) << c.name;
        }
    }
    // Clears every preference the cases set, so no later test inherits them.
    for (const char* key : {"StylesheetPreference", "PageFormatCustomPreference", "PageFormatPreference",
                            "PageFormatSizePreference", "PageOrientationPreference"})
        removePref(QString::fromLatin1(key));
}
