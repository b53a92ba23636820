// Styled text in and out of a QTextDocument at the zooms the page view shows:
// what goes in comes back run for run, line breaks become one "\n", and the
// display-only parts (shown pixel sizes, scaled tab stops, line spacing)
// never leak into the text read back.
#include "PAFont.h"
#include "StyledTextFormats.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace StyledTextFormats;

// Builds a readable dump for failure messages: the string and run count, then for each run its
// start, length, font string, colour in hex, alignment, paragraph mask and number of tab stops.
std::string describe(const CAttributedString& text)
{
    std::ostringstream out;
    out << '"' << text.string().toStdString() << "\" " << text.runCount() << " runs";
    for (const TextRun& run : text.runs()) {
        // std::dec is restored after the colour, so the numbers that follow print in decimal.
        out << "\n  [" << run.start << ',' << run.length << "] " << run.font->fontString().toStdString() << " #"
            << std::hex << run.color << std::dec << " align " << int(run.paragraph.alignment) << " mask "
            << run.paragraph.mask << " tabs " << run.paragraph.tabStops.size();
    }
    return out.str();
}

// A style of 0 sets no style bits.
const PAFont* font(const char* face, int size, std::uint32_t style = 0)
{
    return PAFont::fontWithFamily(QString::fromUtf8(face), size, style);
}

// Inserts the text into a fresh document at the zoom and reads the whole document back at the same
// zoom.
CAttributedString loadAndRead(const CAttributedString& text, double zoom)
{
    QTextDocument document;
    // A throwaway document needs no undo history.
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    insertStyledText(cursor, text, zoom);
    // characterCount counts the final paragraph separator too, so the range covers everything
    // inserted.
    return readStyledText(document, 0, document.characterCount(), zoom);
}

// The mask bits make the tab stops and the exact line spacing of 300 part of the paragraph, so
// they must survive the round trip.
ParagraphFormat tabbed(TextAlignment alignment)
{
    ParagraphFormat paragraph = ParagraphFormat::withAlignment(alignment);
    paragraph.mask |= ParagraphFormat::TabStops | ParagraphFormat::LineSpacing;
    // Out of order on purpose: the engine is handed them sorted, the model keeps its order.
    paragraph.addTabStop({1000, TabStop::Right});
    paragraph.addTabStop({333, TabStop::Decimal});
    paragraph.lineSpacingRule = ParagraphFormat::Exactly;
    paragraph.lineSpacing = 300;
    return paragraph;
}

struct RoundTrip
{
    const char* name;
    CAttributedString text;
    // What comes back when it is not the text itself.
    std::optional<CAttributedString> expected;
};

std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> cases;
    {
        CAttributedString text;
        text.appendString(QStringLiteral("Hi "), font("Verdana", 12, PAFont::FontStyleBold), kOpaqueBlack,
                          TextAlignment::Left);
        text.appendString(QStringLiteral("there"), font("Verdana", 12, PAFont::FontStyleItalic), kOpaqueBlack,
                          TextAlignment::Left);
        cases.push_back({"bold and italic runs", text, std::nullopt});
    }
    {
        CAttributedString text;
        text.appendString(QStringLiteral("Same "), font("Verdana", 12), 0xFF336699u, TextAlignment::Center);
        text.appendString(QStringLiteral("again"), font("Verdana", 12), 0xFF336699u, TextAlignment::Center);
        // Two runs with equal font, colour and alignment read back as a single run.
        cases.push_back({"equal runs come back as one", text,
                         CAttributedString(QStringLiteral("Same again"), font("Verdana", 12), 0xFF336699u,
                                           TextAlignment::Center)});
    }
    {
        CAttributedString text;
        text.appendString(QStringLiteral("One\n"), font("DigitalStrip", 14), kOpaqueBlack, TextAlignment::Center);
        text.appendString(QStringLiteral("Two\tcolumns\n"), font("Verdana", 9), 0xFFFF0000u,
                          tabbed(TextAlignment::Right));
        // Sizes of 1 and 2000 are the extremes shown by shownPixelSize: one is clamped to a pixel
        // at zoom 0.1, the other is capped at large zooms.
        text.appendString(QStringLiteral("Three"), font("Verdana", 1, PAFont::FontStyleSuperscript), 0xFF00FF00u,
                          TextAlignment::Left);
        text.appendString(QStringLiteral("\n"), font("Tahoma", 2000, PAFont::FontStyleSubscript), kOpaqueBlack,
                          TextAlignment::Left);
        cases.push_back({"three paragraphs and a trailing break", text, std::nullopt});
    }
    cases.push_back({"empty text", CAttributedString(), std::nullopt});
    {
        CAttributedString text;
        // A face no system has must keep its name, and every effect bit must survive.
        text.appendString(QStringLiteral("Nobody has this face"),
                          font("No Such Face Sans", 13,
                               PAFont::FontStyleUnderline | PAFont::FontStyleStrikeOut | PAFont::FontStyleNoClearType),
                          kOpaqueBlack, TextAlignment::Left);
        cases.push_back({"a missing face and every effect", text, std::nullopt});
    }
    {
        // The four breaks \r\n, \r, U+2028 and U+2029 each read back as one "\n", giving
        // "a\nb\nc\nd\ne".
        const CAttributedString text(QStringLiteral("a\r\nb\rc") + QChar(QChar::LineSeparator) + u'd'
                                         + QChar(QChar::ParagraphSeparator) + u'e',
                                     font("Verdana", 12), kOpaqueBlack);
        cases.push_back({"every line break reads back as one newline", text,
                         CAttributedString(QStringLiteral("a\nb\nc\nd\ne"), font("Verdana", 12), kOpaqueBlack)});
    }
    return cases;
}

TEST(StyledTextFormats, RoundTripsAtEveryZoom)
{
    // 0.1 tests the one-pixel floor and 1.953125 a zoom whose pixel sizes are not whole.
    for (const double zoom : {0.1, 1.0, 2.0, 1.953125}) {
        for (const RoundTrip& c : roundTrips()) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
            const CAttributedString expected = c.expected.value_or(c.text);
            const CAttributedString back = loadAndRead(c.text, zoom);
            EXPECT_EQ(back, expected) << "got " << describe(back) << "\nexpected " << describe(expected);

            // Twenty more cycles would show any drift, such as sizes rounding a little further
            // each time at a fractional zoom.
            CAttributedString cycled = back;
            for (int i = 0; i < 20; ++i)
                cycled = loadAndRead(cycled, zoom);
            EXPECT_EQ(cycled, back) << "after twenty cycles " << describe(cycled);
        }
    }
}

TEST(StyledTextFormats, ShowsSizesAndTabStopsScaledButNotTheLineSpacing)
{
    CAttributedString text;
    text.appendString(QStringLiteral("Tab\tstop"), font("Verdana", 12), kOpaqueBlack, tabbed(TextAlignment::Left));
    QTextDocument document;
    QTextCursor cursor(&document);
    insertStyledText(cursor, text, 2.0);

    const QTextBlock block = document.begin();
    // The model size of 12 at zoom 2 is shown as 24 pixels.
    EXPECT_EQ(block.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 24);
    const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // The stop at 333 twips is added second but comes first: 333 / 20 = 16.65 units, times 2 =
    // 33.3. A Decimal stop becomes a DelimiterTab.
    EXPECT_DOUBLE_EQ(tabs[0].position, 333.0 / 20 * 2) << "stops are handed over sorted and scaled";
    EXPECT_EQ(tabs[0].type, QTextOption::DelimiterTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 1000.0 / 20 * 2);
    // The model's exact spacing of 300 does not reach the document; the block gets a proportional
    // height of 120 instead.
    EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(block.blockFormat().lineHeight(), 120);

    // At a fractional zoom the shown size is whole pixels, the model size is kept.
    EXPECT_EQ(shownPixelSize(240, 1.953125), 23);
    // 20 / 20 × 0.1 = 0.1 is raised to 1.
    EXPECT_EQ(shownPixelSize(20, 0.1), 1) << "never below one pixel";
    // 40000 / 20 × 32 = 64000 is capped at 10000.
    EXPECT_EQ(shownPixelSize(2000 * 20, 32), 10000) << "the largest size at the largest zoom is capped";
    EXPECT_EQ(shownPixelSize(240, std::numeric_limits<double>::quiet_NaN()), 12) << "a broken zoom counts as 1";
}

TEST(StyledTextFormats, ReadsARangeAndWhatWasTypedIntoTheDocument)
{
    CAttributedString text;
    text.appendString(QStringLiteral("Hello\n"), font("Verdana", 12, PAFont::FontStyleBold), kOpaqueBlack,
                      TextAlignment::Center);
    text.appendString(QStringLiteral("world"), font("Verdana", 12), kOpaqueBlack, TextAlignment::Center);
    QTextDocument document;
    QTextCursor cursor(&document);
    insertStyledText(cursor, text, 2.0);

    // Characters 3 to 8 of "Hello\nworld" are "lo\nwo". The "\n" belongs to the bold first
    // paragraph, so it stays in the bold run.
    const CAttributedString middle = readStyledText(document, 3, 8, 2.0);
    EXPECT_EQ(middle.string(), QStringLiteral("lo\nwo"));
    ASSERT_EQ(middle.runCount(), 2);
    EXPECT_TRUE(middle.run(0).font->isBold()) << "the paragraph mark keeps the format it was typed in";
    EXPECT_FALSE(middle.run(1).font->isBold());

    // Typing at the end continues the last run; Shift+Return's line separator reads as "\n".
    cursor.movePosition(QTextCursor::End);
    // The typed text takes the format of "world" before it, so the runs stay at two: bold
    // "Hello\n" and the plain rest.
    cursor.insertText(QStringLiteral("!") + QChar(QChar::LineSeparator) + u'x');
    const CAttributedString typed = readStyledText(document, 0, document.characterCount(), 2.0);
    EXPECT_EQ(typed.string(), QStringLiteral("Hello\nworld!\nx"));
    EXPECT_EQ(typed.runCount(), 2) << describe(typed);

    // An empty range gives an empty text, as does a range past the end of an empty document.
    EXPECT_EQ(readStyledText(document, 5, 5, 2.0), CAttributedString());
    EXPECT_EQ(readStyledText(QTextDocument(), 0, 100, 1.0), CAttributedString());
}

} // namespace
