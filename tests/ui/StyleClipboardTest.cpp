/*
 * Checks the style clipboard helpers against a real stylesheet whose root holds one named Caption
 * style. copyStyle turns a kind and a name into a CopiedStyle, writeTo and readFrom carry it
 * through QMimeData, and stylesheetFrom rebuilds a stylesheet from the archived bytes. Damaged or
 * foreign clipboard entries and cut archives must come back empty. conflictProposal must offer the
 * next free name when a name clashes.
 */
#include "mainview/StyleClipboard.h"

#include "CSStylesheet.h"
#include "ModelArchiveClasses.h"
#include "PAFont.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace StyleClipboard;

class ArchiveClasses : public ::testing::Environment
{
public:
    // Runs once before the first test, so the model's archive classes are registered before
    // stylesheetFrom reads any archive back.
    void SetUp() override { registerModelArchiveClasses(); }
};
// Google Test owns the environment; keeping the returned pointer makes the registration happen
// during static initialisation.
const auto* const kArchiveClasses = ::testing::AddGlobalTestEnvironment(new ArchiveClasses);

TEST(NextStyleName, CountsUpATrailingNumberElseAddsTwo)
{
    // Only a number above zero that stands after a space at the end is counted up. Zero, a sign,
    // digits glued to a word, digits followed by letters, a bare number and a number too long to
    // count all get " 2" appended instead, as does the empty name.
    const struct
    {
        const char* name;
        const char* next;
    } cases[] = {
        {"New style", "New style 2"},
        {"New style 2", "New style 3"},
        {"Shout 9", "Shout 10"},
        {"Shout 0", "Shout 0 2"},
        {"Shout -1", "Shout -1 2"},
        {"Shout2", "Shout2 2"},
        {"Shout 2b", "Shout 2b 2"},
        {"Shout ", "Shout  2"},
        {"", " 2"},
        {"7", "7 2"},
        {"Big 99999999999999999999", "Big 99999999999999999999 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextStyleName(QString::fromUtf8(c.name)), QString::fromUtf8(c.next)) << c.name;
}

class StyleClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Notifications are off on both sheets, so building the fixture sends none.
        root = CSStylesheet::newStylesheet();
        root->setNotificationsEnabled(false);
        RefPtr<CSStylesheet> shout(CSStylesheet::emptyStylesheet());
        shout->setNotificationsEnabled(false);
        shout->setColorForKey(0xFFFF0000u, QStringLiteral("Caption.FontColor"));
        root->addStyle(shout.get(), QStringLiteral("Caption"), QStringLiteral("Shout"));
    }
    RefPtr<CSStylesheet> root;
};

TEST_F(StyleClipboardTest, ANamedStyleTravelsThroughTheClipboard)
{
    std::optional<CopiedStyle> copied = copyStyle(*root, QStringLiteral("Caption"), QStringLiteral("Shout"));
    ASSERT_TRUE(copied);
    // These two fields are set by hand after copying and must survive the MIME round trip
    // unchanged.
    copied->displayName = QStringLiteral("Untitled");
    copied->documentId = QStringLiteral("{1234}");

    QMimeData mime;
    writeTo(mime, *copied);
    const std::optional<CopiedStyle> read = readFrom(mime);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, QStringLiteral("Caption"));
    EXPECT_EQ(read->name, QStringLiteral("Shout"));
    EXPECT_EQ(read->displayName, QStringLiteral("Untitled"));
    EXPECT_EQ(read->documentId, QStringLiteral("{1234}"));

    RefPtr<CSStylesheet> sheet = stylesheetFrom(read->data);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->colorForKey(QStringLiteral("Caption.FontColor")), 0xFFFF0000u);
}

TEST_F(StyleClipboardTest, TheDefaultStyleCopiesTheRootsValuesOfItsKindOnly)
{
    // An empty name selects the kind's default style, taken from the root's own values: keys of
    // the Cell kind are present, but keys of other kinds and the named Caption styles are not.
    const std::optional<CopiedStyle> copied = copyStyle(*root, QStringLiteral("Cell"), QString());
    ASSERT_TRUE(copied);
    RefPtr<CSStylesheet> sheet = stylesheetFrom(copied->data);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->containsKey(QStringLiteral("Cell.FrameColor")));
    EXPECT_FALSE(sheet->containsKey(QStringLiteral("Caption.Font")));
    EXPECT_TRUE(sheet->styleNames(QStringLiteral("Caption")).isEmpty());

    EXPECT_FALSE(copyStyle(*root, QStringLiteral("Nonsense"), QString()));
}

TEST_F(StyleClipboardTest, IncompleteOrForeignEntriesAreNoStyle)
{
    const std::optional<CopiedStyle> copied = copyStyle(*root, QStringLiteral("Caption"), QStringLiteral("Shout"));
    ASSERT_TRUE(copied);

    // Writes the copied style into a fresh QMimeData, lets spoil damage one entry, and reports
    // whether readFrom still accepted it.
    auto without = [&](const std::function<void(QMimeData&)>& spoil) {
        QMimeData mime;
        writeTo(mime, *copied);
        spoil(mime);
        return readFrom(mime).has_value();
    };
    EXPECT_FALSE(without([](QMimeData& m) { m.removeFormat(QStringLiteral("PAStyleDataPboardType")); }));
    EXPECT_FALSE(without([](QMimeData& m) { m.setData(QStringLiteral("$styleName"), QByteArray()); }));
    EXPECT_FALSE(without([](QMimeData& m) { m.setData(QStringLiteral("PAStyleTypePboardType"), "Window"); }));
    EXPECT_FALSE(without([](QMimeData& m) {
        // One byte over kMaxStyleBytes is refused on size alone, whatever the bytes are.
        m.setData(QStringLiteral("PAStyleDataPboardType"), QByteArray(kMaxStyleBytes + 1, 'x'));
    }));

    // Every cut of the archive is refused, and so is a byte too many.
    for (qsizetype length = 0; length < copied->data.size(); ++length)
        EXPECT_FALSE(stylesheetFrom(copied->data.left(length))) << length;
    EXPECT_FALSE(stylesheetFrom(copied->data + QByteArray(1, '\0')));
}

TEST_F(StyleClipboardTest, AConflictProposesTheNextFreeName)
{
    const QString defaultName = QStringLiteral("Default");
    const QString newStyle = QStringLiteral("New style");
    EXPECT_FALSE(conflictProposal(*root, QStringLiteral("Caption"), QStringLiteral("Calm"), defaultName, newStyle));
    // The same name under another kind is free.
    EXPECT_FALSE(conflictProposal(*root, QStringLiteral("Bubble"), QStringLiteral("Shout"), defaultName, newStyle));
    // The taken name gets a suffix under nextStyleName's rules, so Shout becomes Shout 2.
    EXPECT_EQ(conflictProposal(*root, QStringLiteral("Caption"), QStringLiteral("Shout"), defaultName, newStyle),
              QStringLiteral("Shout 2"));
    // A clash with the default's own name proposes the new-style name instead of counting up.
    EXPECT_EQ(conflictProposal(*root, QStringLiteral("Caption"), defaultName, defaultName, newStyle), newStyle);

    RefPtr<CSStylesheet> second(CSStylesheet::emptyStylesheet());
    root->addStyle(second.get(), QStringLiteral("Caption"), QStringLiteral("Shout 2"));
    // With Shout 2 taken as well, the proposal moves on to Shout 3, so the search keeps going
    // until it finds a free name.
    EXPECT_EQ(conflictProposal(*root, QStringLiteral("Caption"), QStringLiteral("Shout"), defaultName, newStyle),
              QStringLiteral("Shout 3"));
}

} // namespace
