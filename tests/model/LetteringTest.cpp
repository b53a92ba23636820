// Lettering: letters built from glyph outlines, the envelope and its
// editing, the warp, the layout operations, and the XML and archive forms.

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CSSFXChar.h"
#include "CSSFXElement.h"
#include "ElementTestKinds.h"
#include "GraphicsArchiveClasses.h"
#include "LetteringTestSupport.h"
#include "ModelArchiveClasses.h"
#include "PAFontRendering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shared tolerance for float coordinates. The warp does real arithmetic, so exact equality would
// fail on rounding.
constexpr float kTolerance = 1e-3f;

// Checks each axis on its own, so a failure report shows which coordinate drifted.
void expectNear(Point actual, Point expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Parses the XML text and builds an element from the root. On a parse failure it returns null, so
// every caller asserts non-null before using the result. The returned TreePtr owns the element.
TreePtr<CSElement> readBack(const QByteArray& xml)
{
    TiXmlDocument document;
    if (!XmlSupport::parseDocument(document, xml))
        return nullptr;
    return TreePtr<CSElement>(CSElement::elementFromXml(document.RootElement()));
}

// Gives null when the element read back is absent or is not lettering. The tests assert this
// before touching lettering members.
CSSFXElement* asLettering(const TreePtr<CSElement>& element)
{
    return dynamic_cast<CSSFXElement*>(element.get());
}

// --- Building the letters ----------------------------------------------------------

TEST(LetteringLetters, OneLetterPerCodeUnitInReverseOrder)
{
    // The expected count is one child per code unit: "AB" gives two.
    auto lettering = makeLettering(QStringLiteral("AB"));
    ASSERT_EQ(lettering->childCount(), 2);
    // The last character is child 0, at the back; "B" stands right of "A".
    const Rect b = lettering->letterAt(0)->frame();
    const Rect a = lettering->letterAt(1)->frame();
    EXPECT_GT(b.minX(), a.minX());
    // The frame begins at the outline's left edge, not at the pen position. So the gap between the
    // two frames is A's advance, plus B's left bearing, minus A's left bearing.
    const GlyphOutline& glyphA = PAFontRendering::glyphFor(letteringFont(), U'A');
    EXPECT_NEAR(b.minX() - a.minX(), glyphA.advance.x + PAFontRendering::glyphFor(letteringFont(), U'B').path.bounds().minX()
                                         - glyphA.path.bounds().minX(), 0.01);
    // Layout space: y down, the letters above the baseline at y = 0.
    EXPECT_LT(a.minY(), -20.0f);
    // A maxY within 1 of 1.0 puts A's bottom between 0 and 2, at or just below the baseline.
    EXPECT_NEAR(a.maxY(), 1.0f, 1.0f);
}

// Letters stand in reading order: a right-to-left word reads from the
// right, numbers and left-to-right words among it from the left.
TEST(LetteringLetters, LettersStandInTheOrderTheLineIsRead)
{
    // Pairs a text with the order its code units should appear across the line.
    struct Case
    {
        QString text;
        // Code units from left to right, by their place in the text.
        std::vector<int> leftToRight;
    };
    // Take "alef bet 12" as a worked reading. Units 3 and 4 are the digits and run left to right.
    // Then come the space (2), bet (1) and alef (0) leftward. The pointed case lists only units 2
    // and 0; the vowel sign at 1 is checked on its own below.
    const Case cases[] = {
        {QStringLiteral("AB!"), {0, 1, 2}},
        {QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"), {3, 2, 1, 0}},        // shalom
        {QString::fromUtf8("\u05d0\u05d1 12"), {3, 4, 2, 1, 0}},                // alef bet, then 12
        {QString::fromUtf8("ab \u05d0\u05d1"), {0, 1, 2, 4, 3}},                // a left-to-right start
        {QString::fromUtf8("\u0628\u0627\u0645!"), {3, 2, 1, 0}},              // Arabic, the mark at its end
        {QString::fromUtf8("\u05d0 1-2"), {2, 3, 4, 1, 0}},                     // a range stays a range
        {QString::fromUtf8("\u05e9\u05b8\u05dc"), {2, 0}},                     // shin with a vowel sign, lamed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto lettering = makeLettering(c.text);
        const int n = int(c.text.size());
        ASSERT_EQ(lettering->childCount(), n);
        // The character at text position i is child n - 1 - i.
        // A space has no outline and no place to compare.
        std::vector<int> shown;
        // Blank letters are dropped, so in "ab <alef><bet>" unit 2, the space, is skipped and
        // never compared.
        for (int i : c.leftToRight)
            if (!lettering->letterAt(n - 1 - i)->isBlank())
                shown.push_back(i);
        // Maps a text index to its child with n - 1 - i and takes the frame's centre. Centres
        // tolerate neighbouring glyphs whose frames overlap.
        auto leftOf = [&](int i) { return lettering->letterAt(n - 1 - i)->frame().midX(); };
        // Each kept unit must stand strictly right of the one listed before it.
        for (std::size_t k = 1; k < shown.size(); ++k)
            EXPECT_LT(leftOf(shown[k - 1]), leftOf(shown[k])) << "unit " << shown[k - 1] << " before unit " << shown[k];
    }
    // A vowel sign follows its own letter, not the letter read next.
    auto pointed = makeLettering(QString::fromUtf8("\u05e9\u05b8\u05dc"));
    // In the three-unit text, text index 0 (shin) is child 2, the sign is child 1 and lamed is
    // child 0.
    const Rect shin = pointed->letterAt(2)->frame();
    const Rect sign = pointed->letterAt(1)->frame();
    const Rect lamed = pointed->letterAt(0)->frame();
    // The sign sits right of the shin's centre and wholly right of lamed. In a right-to-left word
    // that places it with the shin rather than with the letter read after it.
    EXPECT_GT(sign.midX(), shin.midX());
    EXPECT_GT(sign.midX(), lamed.maxX());
}

// The letter is the glyph outline flipped into layout space: TrueType
// curves stay quadratic, PostScript curves cubic, and the bounds match.
TEST(LetteringLetters, LettersAreTheGlyphOutlinesFlipped)
{
    // Scans every vertex for one path command. An empty path yields false.
    auto hasCommand = [](const NSBezierPath& path, std::uint32_t command) {
        for (int i = 0; i < path.vertexCount(); ++i)
            if (path.vertexAt(i).command == command)
                return true;
        return false;
    };
    // A TrueType face at size 40 supplies the quadratic case. makeLettering's default font is the
    // cubic case checked below.
    const PAFont* trueType = PAFont::fontWithFamily(QStringLiteral("DejaVu Sans"), 40);
    TreePtr<CSSFXElement> quadratic(new CSSFXElement(QStringLiteral("O"), trueType));
    EXPECT_TRUE(hasCommand(quadratic->letterAt(0)->outline(), kPathCurve3));
    EXPECT_FALSE(hasCommand(quadratic->letterAt(0)->outline(), kPathCurve4));
    auto cubic = makeLettering(QStringLiteral("O"));
    EXPECT_TRUE(hasCommand(cubic->letterAt(0)->outline(), kPathCurve4));

    const Rect glyph = PAFontRendering::glyphFor(trueType, U'O').path.bounds();
    const Rect letter = quadratic->letterAt(0)->outline().bounds();
    // Flipping negates y, so the glyph's top (maxY) becomes the letter's minY and its bottom
    // becomes maxY. x is carried over unchanged.
    EXPECT_FLOAT_EQ(letter.minY(), -glyph.maxY());
    EXPECT_FLOAT_EQ(letter.maxY(), -glyph.minY());
    EXPECT_FLOAT_EQ(letter.minX(), glyph.minX());
}

TEST(LetteringLetters, SpacesAndTheSecondHalfOfASurrogatePairAreBlankLetters)
{
    // "a b" plus one character outside the basic plane, which QString stores as two code units:
    // five units in all.
    const QString text = QStringLiteral("a b") + QString::fromUcs4(U"\U0001D400");
    auto lettering = makeLettering(text);
    // One letter per code unit, so five children, including one for each half of the pair.
    ASSERT_EQ(lettering->childCount(), text.size());
    // Child order is reversed: the low surrogate is child 0, the pair's
    // first unit child 1, the space child 3.
    EXPECT_TRUE(lettering->letterAt(0)->isBlank());
    EXPECT_FALSE(lettering->letterAt(1)->isBlank());
    EXPECT_TRUE(lettering->letterAt(3)->isBlank());
    // A blank letter's frame is the empty default Rect.
    EXPECT_EQ(lettering->letterAt(3)->frame(), Rect());
}

TEST(LetteringLetters, ANewLetteringsEnvelopeIsTheLetterBoundsUnbent)
{
    auto lettering = makeLettering(QStringLiteral("KA-BOOM!"));
    const Rect b = lettering->letterBounds();
    const CSSFXElement::Envelope& e = lettering->envelope();
    EXPECT_EQ(e[0], (Point{b.minX(), b.minY()}));
    EXPECT_EQ(e[2], (Point{b.maxX(), b.maxY()}));
    EXPECT_EQ(e[4], (Point{b.midX(), b.minY()}));
    EXPECT_EQ(e[5], (Point{b.midX(), b.maxY()}));
    EXPECT_EQ(lettering->frame(), b);
    // Blank letters (frames at the origin) do not stretch the bounds.
    auto spaced = makeLettering(QStringLiteral("  O  "));
    // The O is text index 2 of five, so it is child 5 - 1 - 2 = 2. The bounds equal its frame
    // alone.
    EXPECT_EQ(spaced->letterBounds(), spaced->letterAt(2)->frame());
}

TEST(LetteringLetters, TextIsCutAtTheLongestKept)
{
    // A thousand characters at size 12. Both the kept text and the built letters stop at
    // kMaxTextLength, so no letters are made past the cut.
    auto lettering = makeLettering(QString(1000, QChar(u'x')), 12);
    EXPECT_EQ(lettering->letteringText().size(), CSSFXElement::kMaxTextLength);
    EXPECT_EQ(lettering->childCount(), CSSFXElement::kMaxTextLength);
}

// --- Warp ---------------------------------------------------------------------------

TEST(LetteringWarp, TheCornersOfTheLetterBoundsLandOnTheirPoints)
{
    auto lettering = makeLettering(QStringLiteral("WARP"));
    // Four new corner positions in envelope index order: top-left, top-right, bottom-right,
    // bottom-left. Together they form a skewed quadrilateral.
    const Point moved[4] = {{-30, -70}, {260, -90}, {240, 40}, {-10, 20}};
    for (int i = 0; i < 4; ++i)
        lettering->movePoint(moved[i], i);
    const Rect b = lettering->letterBounds();
    const Point corners[4] = {{b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
    // The warp must send each corner of the letter bounds exactly to the envelope point with the
    // same index.
    for (int i = 0; i < 4; ++i)
        expectNear(lettering->warpPoint(corners[i]), moved[i]);
}

// A damaged file can drag one envelope point a million units away; drawing
// then asks for a flattening scale in the millions.
TEST(LetteringWarp, AnAbsurdEnvelopeIsNotFlattenedIntoMillionsOfPoints)
{
    auto lettering = makeLettering(QStringLiteral("POW!"));
    NSBezierPath letters;
    for (const CSElement* child : lettering->children())
        letters.appendPath(static_cast<const CSSFXChar*>(child)->outline());
    // Reference vertex count for all the letters at an ordinary flattening scale of 4.
    const int ordinary = lettering->warpPath(letters, 4.0).vertexCount();

    const Point p2 = lettering->envelope()[2];
    // Drags the bottom-right point (index 2) to y = 1e6. This is the damaged-file shape.
    lettering->movePoint(Point{p2.x, 1.0e6f}, 2);
    EXPECT_EQ(lettering->warpPath(letters, 4.0).vertexCount(), ordinary) << "ordinary scales are not limited";
    // The scale that drawing would ask for to fit the enlarged envelope: the new extent over the
    // letters' height, here times 48.
    const double enlargement = 1.0e6 / lettering->letterBounds().height();
    // Even at that scale, flattening must stay under 100000 vertices.
    EXPECT_LT(lettering->warpPath(letters, 48.0 * enlargement).vertexCount(), 100000);
}

TEST(LetteringWarp, RaisingTheTopBulgeArchesTheTopRowOnly)
{
    auto lettering = makeLettering(QStringLiteral("ARCH"));
    const Rect b = lettering->letterBounds();
    // An untouched copy with the same text serves as the unbent reference.
    auto straight = makeLettering(QStringLiteral("ARCH"));
    const Point p4 = lettering->envelope()[4];
    // Raises the top-middle point (index 4) by 20 units. y runs down, so subtracting lifts it.
    lettering->movePoint(Point{p4.x, p4.y - 20}, 4);

    const Point topMiddle{b.midX(), b.minY()};
    // The top row's middle rises 15, three quarters of the 20-unit lift given to the control
    // point.
    EXPECT_NEAR(lettering->warpPoint(topMiddle).y, straight->warpPoint(topMiddle).y - 15.0f, kTolerance);
    // Samples the bottom edge at both corners and at points between them.
    for (float u : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        const Point bottom{b.minX() + u * b.width(), b.maxY()};
        // The bottom row keeps its y and matches the unbent warp, so the top bulge has no effect
        // there.
        EXPECT_NEAR(lettering->warpPoint(bottom).y, b.maxY(), kTolerance) << u;
        expectNear(lettering->warpPoint(bottom), straight->warpPoint(bottom));
    }
}

TEST(LetteringWarp, StraightEdgesBendWithTheEnvelope)
{
    auto lettering = makeLettering(QStringLiteral("TT"));
    const Rect b = lettering->letterBounds();
    const Point p4 = lettering->envelope()[4];
    lettering->movePoint(Point{p4.x, p4.y - 20}, 4);
    // One straight line along the top row: warped, its middle rises.
    NSBezierPath line;
    line.moveTo(Point{b.minX(), b.minY()});
    line.lineTo(Point{b.maxX(), b.minY()});
    // Warps with the default scale. The single straight segment must come back bent.
    const NSBezierPath warped = lettering->warpPath(line);
    float highest = 1e9f;
    // Every vertex must be a plain point command. The bend is flattened into segments rather than
    // returned as curves.
    for (int i = 0; i < warped.vertexCount(); ++i) {
        const PathVertex v = warped.vertexAt(i);
        EXPECT_NE(v.command, std::uint32_t(kPathCurve3));
        EXPECT_NE(v.command, std::uint32_t(kPathCurve4));
        // Only commands that carry a point take part. The smallest y is the highest point because
        // y runs down.
        if (isPathPointCommand(v.command))
            highest = std::min(highest, float(v.y));
    }
    // The 0.2 slack allows for flattening: the segment ends may miss the exact peak at minY - 15.
    EXPECT_NEAR(highest, b.minY() - 15.0f, 0.2f);
}

TEST(LetteringWarp, ACollapsedEnvelopeCollapsesTheWordWithoutFailing)
{
    auto lettering = makeLettering(QStringLiteral("OK"));
    // Sends all six envelope points to the origin.
    for (int i = 0; i < CSSFXElement::kEnvelopePointCount; ++i)
        lettering->movePoint(Point{}, i);
    EXPECT_EQ(lettering->frame(), Rect());
    // shapePath is dereferenced directly, so it must still return a path when everything has
    // collapsed. That path has empty bounds.
    const NSBezierPath shape = *lettering->shapePath(nullptr);
    EXPECT_EQ(shape.bounds(), Rect());
}

// --- Envelope editing ------------------------------------------------------------------

TEST(LetteringEnvelope, AMovedCornerCarriesItsEdgesBulge)
{
    auto lettering = makeLettering(QStringLiteral("BULGE"));
    // A copy, not a reference, so the starting envelope survives the edits.
    const CSSFXElement::Envelope before = lettering->envelope();
    lettering->movePoint(Point{before[4].x + 3, before[4].y - 12}, 4);
    lettering->movePoint(Point{before[0].x - 10, before[0].y - 6}, 0);
    const CSSFXElement::Envelope& e = lettering->envelope();
    // The top middle keeps its own drag of (+3, -12) and gains half of the corner's (-10, -6)
    // move. That is (-5, -3), giving (-2, -15) from the start.
    expectNear(e[4], Point{before[4].x + 3 - 5, before[4].y - 12 - 3});
    // A top corner leaves the bottom middle where it was.
    EXPECT_EQ(e[5], before[5]);
    lettering->movePoint(Point{before[2].x + 8, before[2].y}, 2);
    // Moving the bottom-right corner 8 in x carries the bottom middle 4, half the move.
    expectNear(lettering->envelope()[5], Point{before[5].x + 4, before[5].y});
}

TEST(LetteringEnvelope, EditingARotatedEnvelopeKeepsACornerOnThePage)
{
    auto lettering = makeLettering(QStringLiteral("TURN"));
    // Rotates the whole lettering by 30 degrees before the edit.
    lettering->setAngle(30);
    const Rect f = lettering->frame();
    // The page position of handle 0, before the envelope changes.
    const Point topLeftOnPage = lettering->handlePosition(0);
    // Dragging the bottom-right corner out leaves the top-left corner in place.
    const Point p2 = lettering->envelope()[2];
    lettering->movePoint(Point{p2.x + 30, p2.y + 20}, 2);
    // The drag really resized the frame, so the fixed-corner check below is not trivial.
    EXPECT_NE(lettering->frame().size, f.size);
    expectNear(lettering->handlePosition(0), topLeftOnPage, 0.01f);
}

TEST(LetteringEnvelope, MovingResizingAndTransformingChangeOnlyTheEnvelope)
{
    auto lettering = makeLettering(QStringLiteral("MOVE"));
    // Keeps the letters' outlines so they can be compared after the edits.
    const CSSFXElement::Layout before = lettering->layout();
    const Rect f = lettering->frame();
    lettering->moveBy(Size{10, -4});
    EXPECT_EQ(lettering->frame().origin, (Point{f.x() + 10, f.y() - 4}));
    // With handle 7 the frame grows by exactly the drag: 20 in width, 10 in height.
    lettering->resizeByHandle(Size{20, 10}, 7);
    EXPECT_NEAR(lettering->frame().width(), f.width() + 20, kTolerance);
    EXPECT_NEAR(lettering->frame().height(), f.height() + 10, kTolerance);
    // Scaling by 2 doubles the already enlarged width, 2 * (w + 20).
    lettering->applyTransform(AffineTransform::scaling(2, 2));
    EXPECT_NEAR(lettering->frame().width(), 2 * (f.width() + 20), 0.01);
    // The first vertex of each letter's outline is unchanged. The moves, resize and transform
    // reach the envelope only.
    for (int i = 0; i < lettering->childCount(); ++i)
        EXPECT_EQ(lettering->letterAt(i)->outline().path().vertexAt(0), before.outlines[std::size_t(i)].path().vertexAt(0));
    // A resize below the minimum side keeps that side.
    lettering->resizeByHandle(Size{-10000, 0}, 4);
    EXPECT_NEAR(lettering->frame().width(), 2 * (f.width() + 20), 0.01);
}

TEST(LetteringEnvelope, HitTestIsTheEnvelopePolygon)
{
    auto lettering = emptyLettering();
    // Corners of a 100 x 50 box. The top-middle bulge is lifted to y = -30, and the bottom middle
    // sits on its edge.
    const Point points[6] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {50, -30}, {50, 50}};
    for (int i = 0; i < 6; ++i)
        lettering->movePoint(points[i], i);
    EXPECT_TRUE(lettering->hitTest(Point{50, -20}));   // inside the bulge, no letters at all
    EXPECT_TRUE(lettering->hitTest(Point{10, 40}));
    EXPECT_FALSE(lettering->hitTest(Point{5, -20}));   // above the top edge, beside the bulge
    EXPECT_FALSE(lettering->hitTest(Point{120, 20}));
    // The frame takes in the bulge: y runs from -30 down to 50, a height of 80.
    EXPECT_EQ(lettering->frame(), Rect(0, -30, 100, 80));
}

// --- Layout operations and locking ---------------------------------------------------------

TEST(LetteringLayout, StaggerMovesEvenLettersByTheOffsetAndOddOnesBack)
{
    auto lettering = makeLettering(QStringLiteral("ZAP"));
    // Child 0 is "P" and child 1 is "A", captured before staggering.
    const Rect first = lettering->letterAt(0)->frame();
    const Rect second = lettering->letterAt(1)->frame();
    const CSSFXElement::Envelope envelope = lettering->envelope();
    // An offset of one unit down.
    lettering->stagger(Size{0, 1});
    // Even child 0 moves by +1. The next line checks that odd child 1 moves by -1.
    EXPECT_EQ(lettering->letterAt(0)->frame().y(), first.y() + 1);   // the "P", at the back
    EXPECT_EQ(lettering->letterAt(1)->frame().y(), second.y() - 1);
    // Staggering moves letters only; the envelope compares equal to before.
    EXPECT_EQ(lettering->envelope(), envelope);
}

TEST(LetteringLayout, SpreadScalesTheLettersPlacesNotTheirShapes)
{
    auto lettering = makeLettering(QStringLiteral("WIDE"));
    const Point c = lettering->center();
    std::vector<Rect> before;
    for (int i = 0; i < lettering->childCount(); ++i)
        before.push_back(lettering->letterAt(i)->frame());
    // Spreads horizontally by 1.5 about the centre.
    lettering->spreadHorizontal(1.5f);
    for (int i = 0; i < lettering->childCount(); ++i) {
        const Rect after = lettering->letterAt(i)->frame();
        // The distance from the centre scales by 1.5: a letter starting 10 left of centre ends 15
        // left. Width and y stay the same.
        EXPECT_NEAR(after.x(), c.x + 1.5f * (before[std::size_t(i)].x() - c.x), 0.01);
        EXPECT_NEAR(after.width(), before[std::size_t(i)].width(), 0.01);
        EXPECT_EQ(after.y(), before[std::size_t(i)].y());
    }
    EXPECT_NEAR(lettering->center().x, c.x, 0.01);
}

TEST(LetteringLayout, TurningMovesLettersAboutTheCentreAndKeepsThemUpright)
{
    auto lettering = makeLettering(QStringLiteral("AB"));
    const Rect a = lettering->letterAt(1)->frame();
    const Point c = lettering->center();
    // A 90-degree turn about the lettering's centre.
    lettering->rotateLetters(90);
    const Rect turned = lettering->letterAt(1)->frame();
    // The letter's origin follows the rotation about the centre.
    expectNear(turned.origin, AffineTransform::rotationAbout(c, 90).transformPoint(a.origin), 0.01f);
    // The width is unchanged. Had the letter itself turned, its frame width would have become its
    // height.
    EXPECT_NEAR(turned.width(), a.width(), 0.01);
}

TEST(LetteringLayout, SpreadsByFactorsAtOrBelowZeroAreRefused)
{
    auto lettering = makeLettering(QStringLiteral("NO"));
    const QByteArray before = xmlOf(*lettering);
    // Zero, a negative, NaN and infinity are each rejected. 1.0 is accepted but changes nothing,
    // so the XML stays identical.
    for (float f : {0.0f, -1.0f, std::nanf(""), INFINITY, 1.0f}) {
        lettering->spreadHorizontal(f);
        lettering->spreadVertical(f);
    }
    // Any accepted bad factor would show up as a change in the written form.
    EXPECT_EQ(xmlOf(*lettering), before);
}

TEST(LetteringLayout, ALockedLetteringRefusesLayoutAndEnvelopeEditsButTakesNewText)
{
    auto lettering = makeLettering(QStringLiteral("LOCK"));
    lettering->setLocked(true);
    const QByteArray before = xmlOf(*lettering);
    // Every layout and envelope edit is tried on the locked lettering. The XML after them must
    // match the snapshot.
    lettering->spreadHorizontal(1.1f);
    lettering->spreadVertical(0.9f);
    lettering->rotateLetters(10);
    lettering->stagger(Size{1, 0});
    lettering->moveBy(Size{5, 5});
    lettering->movePoint(Point{1, 2}, 0);
    lettering->resizeByHandle(Size{10, 10}, 7);
    lettering->applyTransform(AffineTransform::scaling(2, 2));
    EXPECT_EQ(xmlOf(*lettering), before);

    const CSSFXElement::Envelope envelope = lettering->envelope();
    // New text and font are taken despite the lock. Five code units give five letters.
    lettering->setTextAndFont(QStringLiteral("OPEN!"), letteringFont(30));
    EXPECT_EQ(lettering->letteringText(), QStringLiteral("OPEN!"));
    EXPECT_EQ(lettering->childCount(), 5);
    // The envelope is kept, so the new letters are warped into the same shape.
    EXPECT_EQ(lettering->envelope(), envelope);
}

// --- XML -------------------------------------------------------------------------------------

TreePtr<CSSFXElement> sampleLettering()
{
    // Combines a style name, stagger, spread, a bent top middle, an angle and a float attribute.
    // One round trip then exercises each part of the form.
    auto lettering = makeLettering(QStringLiteral("KA-BOOM!"));
    lettering->setStyleName(QStringLiteral("Loud"));
    lettering->stagger(Size{0, 2});
    lettering->spreadHorizontal(1.1f);
    lettering->movePoint(Point{120, -80}, 4);
    lettering->setAngle(12);
    lettering->setFloatAttribute(4, QStringLiteral("FrameWidth"));
    return lettering;
}

TEST(LetteringXml, RoundTripsByteForByte)
{
    auto lettering = sampleLettering();
    const QByteArray xml = xmlOf(*lettering);
    auto read = readBack(xml);
    ASSERT_NE(asLettering(read), nullptr);
    EXPECT_EQ(xmlOf(*read), xml);
    // "KA-BOOM!" has eight code units, so eight letters are rebuilt on reading.
    EXPECT_EQ(asLettering(read)->childCount(), 8);
    // Compares font pointers, so reading must resolve to the same font object that letteringFont()
    // returns.
    EXPECT_EQ(asLettering(read)->letteringFont(), letteringFont());
}

TEST(LetteringXml, TheFormHasPointsAndCharsAndNoElements)
{
    auto lettering = makeLettering(QStringLiteral("HI"));
    TiXmlDocument document;
    // Writes the lettering into a fresh document and keeps its element.
    const TiXmlElement* element = lettering->toXml(&document);
    EXPECT_STREQ(element->Attribute("type"), "lettering");
    // The letters are not written as child elements; they are rebuilt from the text on reading.
    EXPECT_EQ(element->FirstChildElement("elements"), nullptr);
    int points = 0;
    for (const TiXmlElement* p = element->FirstChildElement("points")->FirstChildElement("point"); p;
         p = p->NextSiblingElement("point"))
        ++points;
    // Exactly the six envelope points are written.
    EXPECT_EQ(points, 6);
    // The "char" with index 0 holds the second character's place.
    const TiXmlElement* first = element->FirstChildElement("chars")->FirstChildElement("char");
    EXPECT_STREQ(first->Attribute("index"), "0");
    // Char 0 holds child 0's outline x, so chars are written in child order.
    EXPECT_NEAR(XmlSupport::realAttribute(first, "x"), lettering->letterAt(0)->outline().bounds().x(), 1e-5);
    // Child 0 is the later "I", which stands right of the "H" at child 1.
    EXPECT_GT(XmlSupport::realAttribute(first, "x"), lettering->letterAt(1)->outline().bounds().x());
}

// A value-parameterised fixture with no state of its own. Each text string becomes one instance.
class LetteringTextIsVerbatim : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LetteringTextIsVerbatim, InTheRoundTrip)
{
    const QString text = QString::fromUtf8(GetParam());
    auto lettering = makeLettering(text, 20);
    auto read = readBack(xmlOf(*lettering));
    ASSERT_NE(asLettering(read), nullptr);
    // The text comes back unchanged. Child count still matches its code units.
    EXPECT_EQ(asLettering(read)->letteringText(), text);
    EXPECT_EQ(asLettering(read)->childCount(), text.size());
}

// Strings that look like numbers, a boolean, bare punctuation, doubled or edge spaces, and XML
// specials. Each must survive without being parsed, trimmed or escaped differently.
INSTANTIATE_TEST_SUITE_P(Texts, LetteringTextIsVerbatim,
                         ::testing::Values("...", "007", "text", "a  b", " pow ", "1e5", "-", "true", "<&]]>\"'"));

// Builds a minimal 10 x 10 lettering element. The caller's settings go inside "attributes", and
// any further children follow it.
QByteArray letteringXml(const char* attributes, const char* rest = "")
{
    return QByteArray("<element type=\"lettering\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" angle=\"0\"><attributes>")
        + attributes + "</attributes>" + rest + "</element>";
}

// One font form with its expected family, size and weight. The name labels the test instance.
struct FontCase
{
    const char* name;
    const char* attributes;
    const char* family;
    int size;
    bool bold;
};

class LetteringFontSettings : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(LetteringFontSettings, GiveTheFontInTheReadersOrder)
{
    const FontCase& c = GetParam();
    auto read = readBack(letteringXml(c.attributes));
    ASSERT_NE(asLettering(read), nullptr);
    const PAFont* font = asLettering(read)->letteringFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family(), QString::fromLatin1(c.family));
    EXPECT_EQ(font->size(), c.size);
    EXPECT_EQ(font->isBold(), c.bold);
    // "POW" gives three letters in every form.
    EXPECT_EQ(asLettering(read)->childCount(), 3);
}

// Five forms to read: a font element; a face with a separate fontSize; a single description
// string; a size of 1e30, read as 2000; and an element size of -5, read as 1.
const FontCase kFontCases[] = {
    {"element", "<setting name=\"text\">POW</setting><setting name=\"font\"><font family=\"Comic Neue\" size=\"30\" weight=\"bold\"/></setting>",
     "Comic Neue", 30, true},
    {"faceAndSize", "<setting name=\"text\">POW</setting><setting name=\"font\">Comic Neue</setting><setting name=\"fontSize\">40</setting>",
     "Comic Neue", 40, false},
    {"description", "<setting name=\"text\">POW</setting><setting name=\"font\">24.000000 'Comic Neue' normal bold 'Comic Neue'</setting>",
     "Comic Neue", 24, true},
    {"hugeSize", "<setting name=\"text\">POW</setting><setting name=\"font\">Comic Neue</setting><setting name=\"fontSize\">1e30</setting>",
     "Comic Neue", 2000, false},
    {"hugeElementSize", "<setting name=\"text\">POW</setting><setting name=\"font\"><font family=\"Comic Neue\" size=\"-5\"/></setting>",
     "Comic Neue", 1, false},
};

// Names each instance after its case, so a failure shows which form broke.
INSTANTIATE_TEST_SUITE_P(Forms, LetteringFontSettings, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

TEST(LetteringXml, ALockedRotatedLetteringKeepsItsAngle)
{
    auto lettering = makeLettering(QStringLiteral("STILL"));
    lettering->setAngle(25);
    lettering->setLocked(true);
    auto read = readBack(xmlOf(*lettering));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isLocked());
    // The angle comes back exactly, even though the lettering is locked.
    EXPECT_EQ(read->angle(), 25.0f);
}

TEST(LetteringXml, ExtraPointsAndCharsNamingNoLetterAreIgnored)
{
    // Eight points are given: only the first six are used, and the two extras, including a NaN and
    // an overflowing value, are dropped. Of the three chars, index 2 is past the last letter and
    // -1 is negative; only index 1 applies.
    const QByteArray xml = letteringXml(
        "<setting name=\"text\">AB</setting><setting name=\"font\">Comic Neue</setting><setting name=\"fontSize\">30</setting>",
        "<points><point x=\"1\" y=\"2\"/><point x=\"3\" y=\"4\"/><point x=\"5\" y=\"6\"/><point x=\"7\" y=\"8\"/>"
        "<point x=\"9\" y=\"10\"/><point x=\"11\" y=\"12\"/><point x=\"99\" y=\"99\"/><point x=\"nan\" y=\"1e40\"/></points>"
        "<chars><char x=\"500\" y=\"500\" index=\"2\"/><char x=\"7\" y=\"-9\" index=\"-1\"/><char x=\"100\" y=\"-50\" index=\"1\"/></chars>");
    auto read = readBack(xml);
    CSSFXElement* lettering = asLettering(read);
    ASSERT_NE(lettering, nullptr);
    // Point 5 is the sixth point given, (11, 12).
    EXPECT_EQ(lettering->envelope()[5], (Point{11, 12}));
    ASSERT_EQ(lettering->childCount(), 2);
    // Char index 1 places child 1's outline at (100, -50).
    EXPECT_EQ(lettering->letterAt(1)->outline().bounds().origin, (Point{100, -50}));
    // Child 0 took neither the 500 of index 2 nor the 7 of index -1.
    EXPECT_LT(lettering->letterAt(0)->outline().bounds().x(), 100.0f);
}

TEST(LetteringXml, NoAttributesNoLettersAndNoPointsAZeroEnvelope)
{
    // No attributes, children or points: no letters and an all-default envelope.
    auto read = readBack("<element type=\"lettering\" x=\"5\" y=\"5\" w=\"50\" h=\"20\"/>");
    CSSFXElement* lettering = asLettering(read);
    ASSERT_NE(lettering, nullptr);
    EXPECT_EQ(lettering->childCount(), 0);
    EXPECT_EQ(lettering->envelope(), CSSFXElement::Envelope{});
    EXPECT_EQ(lettering->letterBounds(), Rect());
}

// --- Copy and archive --------------------------------------------------------------------------

TEST(LetteringCopies, CloneAndArchiveKeepEverything)
{
    // Registers both class sets so the archive can name and rebuild the objects. Each test repeats
    // this so it can run alone.
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    auto lettering = sampleLettering();
    const QByteArray xml = xmlOf(*lettering);

    // A clone writes the same XML as the original, byte for byte.
    TreePtr<CSElement> copy(lettering->clone());
    EXPECT_EQ(xmlOf(*copy), xml);

    ArchiveWriter writer;
    writer.writeObject(lettering.get());
    // The reader must read without failing and must consume exactly what the writer produced.
    ArchiveReader reader(writer.data());
    TreePtr<CSSFXElement> object(dynamic_cast<CSSFXElement*>(reader.readObject()));
    ASSERT_FALSE(reader.failed());
    EXPECT_TRUE(reader.atEnd());
    CSSFXElement* read = object.get();
    ASSERT_NE(read, nullptr);
    // The archive form carries no identifier: the copy gets its own.
    auto withoutIdentifier = [](QByteArray text) {
        // Removes the attribute from its leading space to its closing quote. For ` oid="x1"` the
        // length is the quote's index minus from, plus one; 6 is the length of ` oid="`.
        const qsizetype from = text.indexOf(" oid=\"");
        return text.remove(from, text.indexOf('"', from + 6) - from + 1);
    };
    // Apart from the identifier, the archived copy writes the same XML.
    EXPECT_EQ(withoutIdentifier(xmlOf(*read)), withoutIdentifier(xml));
    EXPECT_EQ(read->letteringFont(), lettering->letteringFont());
}

TEST(LetteringCopies, TheArchivedEnvelopeIsTwelveLittleEndianFloats)
{
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    auto lettering = emptyLettering();
    // Six distinct points. The first x, 1.5, has distinguishable bytes for the byte-order check.
    const Point points[6] = {{1.5f, -2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    for (int i = 0; i < 6; ++i)
        lettering->movePoint(points[i], i);
    ArchiveWriter base;
    // Writes only the base element part, to learn where the lettering's own data begins.
    lettering->CSElement::writeToArchive(base);
    ArchiveWriter whole;
    lettering->writeToArchive(whole);
    // The envelope directly follows the base part: 6 points x 2 floats x 4 bytes = 48 bytes.
    const QByteArray envelope = whole.data().mid(base.data().size(), 48);
    ArchiveReader floats(envelope);
    for (const Point& p : points) {
        EXPECT_EQ(floats.readFloat(), p.x);
        EXPECT_EQ(floats.readFloat(), p.y);
    }
    EXPECT_EQ(quint8(envelope[0]), 0x00);  // 1.5f = 0x3FC00000, low byte first
    EXPECT_EQ(quint8(envelope[3]), 0x3F);
}

TEST(LetteringCopies, TruncatedArchivesFailWithoutCrashing)
{
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    auto lettering = sampleLettering();
    ArchiveWriter writer;
    writer.writeObject(lettering.get());
    // Tries every 97th prefix from empty upward. Each one is shorter than the whole archive.
    for (qsizetype size = 0; size < writer.data().size(); size += 97) {
        ArchiveReader reader(writer.data().left(size));
        CRefCountObject* object = reader.readObject();
        // A cut archive must either report failure or give no object.
        EXPECT_TRUE(reader.failed() || !object) << size;
        // Elements are released through destroyTree with their trees; anything else by delete,
        // which also covers null.
        if (auto* element = dynamic_cast<CSElement*>(object))
            CSElement::destroyTree(element);
        else
            delete object;
    }
}

} // namespace
