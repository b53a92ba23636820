// The picture element: the frame rules of a user's resize, its undo actions
// on XML snapshots, the XML and archive forms, and the caches that keep
// filtering off the repaint path.

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CAGGraphics.h"
#include "CSElementBlock.h"
#include "CSImageElement.h"
#include "CSStylesheet.h"
#include "CUndoManager.h"
#include "ElementTestKinds.h"
#include "GraphicsTestSupport.h"
#include "ModelArchiveClasses.h"
#include "NotificationNames.h"
#include "PictureTestSupport.h"
#include "Preferences.h"
#include "Resources.h"
#include "StringTable.h"
#include "TextCodecs.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Every colour channel of inverted lies on the other side of mid grey than
// that of original (the filters invert in linear light, so 255 - c is not
// exact).
::testing::AssertionResult isInverseOf(quint32 inverted, quint32 original)
{
    // Only the blue, green and red bytes (shifts 0, 8, 16) are checked; alpha is ignored. A
    // channel fails when both values lie on the same side of 128 or one of them is exactly 128.
    // For example, 40 against 200 gives (-88) * 72 < 0, which passes.
    for (int shift : {0, 8, 16}) {
        const int a = int((inverted >> shift) & 0xFF), b = int((original >> shift) & 0xFF);
        if ((a - 128) * (b - 128) >= 0)
            return ::testing::AssertionFailure() << std::hex << inverted << " is not the inverse of " << original;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult nearRect(const Rect& actual, const Rect& expected, float tolerance = 0.01f)
{
    // Every coordinate and side must lie within the tolerance; the default of 0.01 covers the
    // five-digit values written in the case tables, such as 133.333 for 400 / 3.
    const bool near = std::fabs(actual.x() - expected.x()) <= tolerance
        && std::fabs(actual.y() - expected.y()) <= tolerance
        && std::fabs(actual.width() - expected.width()) <= tolerance
        && std::fabs(actual.height() - expected.height()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << ", " << actual.width()
                                         << ", " << actual.height() << "), expected (" << expected.x() << ", "
                                         << expected.y() << ", " << expected.width() << ", " << expected.height()
                                         << ")";
}

// Draws the element on a white canvas at zoom 1.
std::unique_ptr<CAGGraphics> drawOn(CSImageElement& element, const CSStylesheet* sheet, int width, int height,
                                    bool output = false)
{
    // The returned context keeps the drawn image, so callers can read pixels from it after the
    // pop.
    auto context = makeContext(width, height);
    PushCurrentContext(context.get());
    element.draw(sheet, output, 1.0f);
    PopCurrentContext();
    return context;
}

// --- Showing a picture ---------------------------------------------------------------

struct SetPictureCase
{
    const char* name;
    int pictureWidth, pictureHeight;
    Rect frame;
    Rect expected;
    float ratio;
};

class PictureSetting : public ::testing::TestWithParam<SetPictureCase>
{
};

// The new frame is the smallest frame of the picture's shape that covers the old one, centred on
// the old centre. For Wide, the 100 x 100 frame with ratio 4/3 becomes 133.333 x 100 at x = 50 -
// 66.667 = -16.667. For WideIntoWiderFrame, 300 x 100 with ratio 2 becomes 300 x 150 at y = 60 -
// 75 = -15.
TEST_P(PictureSetting, TheFrameTakesThePicturesShape)
{
    const SetPictureCase& c = GetParam();
    CSImageElement element(c.frame);
    RefPtr<PAImage> picture = memoryPicture(c.pictureWidth, c.pictureHeight);
    element.setPicture(picture.get());
    EXPECT_TRUE(nearRect(element.frame(), c.expected));
    EXPECT_FLOAT_EQ(element.aspectRatio(), c.ratio);
    EXPECT_EQ(element.imageName(), picture->cacheName());
    EXPECT_EQ(element.pictureRect(), Rect(0, 0, float(c.pictureWidth), float(c.pictureHeight)));
    // A newly set picture has no working or filtered form yet, so both rebuild flags start set.
    EXPECT_TRUE(element.needsResample());
    EXPECT_TRUE(element.needsRefilter());
    EXPECT_TRUE(element.usesPicture(picture->cacheName()));
    EXPECT_EQ(element.picture(), picture.get());
}

const SetPictureCase kPictureCases[] = {
    {"Wide", 400, 300, Rect(0, 0, 100, 100), Rect(-16.6667f, 0, 133.333f, 100), 4.0f / 3.0f},
    {"Tall", 300, 400, Rect(0, 0, 100, 100), Rect(0, -16.6667f, 100, 133.333f), 0.75f},
    {"WideIntoWiderFrame", 200, 100, Rect(10, 10, 300, 100), Rect(10, -15, 300, 150), 2.0f},
    {"SameShape", 200, 100, Rect(10, 10, 100, 50), Rect(10, 10, 100, 50), 2.0f},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PictureSetting, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<SetPictureCase>& info) { return std::string(info.param.name); });

// --- A user's frame ------------------------------------------------------------------

struct FrameCase
{
    const char* name;
    bool maintain;
    float ratio;
    Rect current;
    Rect requested;
    Rect expected;
};

class PictureFrameRules : public ::testing::TestWithParam<FrameCase>
{
};

// In the locked cases the result is centred on the request and then nudged one unit left and one
// down, except for a pure move. For example, LockedOnlyWider: the height follows, 150 / (4/3) =
// 112.5; y = 37.5 - 56.25 = -18.75 becomes -17.75, and x = 0 becomes -1.
TEST_P(PictureFrameRules, SetFrameAppliesMinimumRatioAndCentring)
{
    const FrameCase& c = GetParam();
    CSImageElement element(c.current);
    element.setMaintainAspectRatio(c.maintain);
    element.setAspectRatio(c.ratio);
    element.setFrame(c.requested);
    EXPECT_TRUE(nearRect(element.frame(), c.expected));
    EXPECT_GE(element.frame().width(), CSImageElement::kMinSide);
    EXPECT_GE(element.frame().height(), CSImageElement::kMinSide);
}

// Every request here starts from the current frame, and whether the width or the height changed
// decides which side follows the ratio.
const FrameCase kFrameCases[] = {
    // The height changed, so the width follows (r = 2 alone would let the
    // height follow); centred on the request, one unit left and down.
    {"LockedWiderAndTaller", true, 4.0f / 3.0f, Rect(0, 0, 100, 75), Rect(0, 0, 200, 100),
     Rect(32.3333f, 1, 133.333f, 100)},
    {"LockedOnlyWider", true, 4.0f / 3.0f, Rect(0, 0, 100, 75), Rect(0, 0, 150, 75), Rect(-1, -17.75f, 150, 112.5f)},
    {"LockedNarrowRequest", true, 4.0f / 3.0f, Rect(0, 0, 100, 75), Rect(0, 0, 80, 90), Rect(-21, 1, 120, 90)},
    // A move keeps the size: it lands exactly where asked.
    {"LockedMove", true, 4.0f / 3.0f, Rect(0, 0, 100, 75), Rect(10, 20, 100, 75), Rect(10, 20, 100, 75)},
    {"TooSmallUnlocked", false, 0, Rect(0, 0, 100, 100), Rect(0, 0, 10, 10), Rect(-5, -5, 20, 20)},
    // The ratio would give 10 x 20: both sides grow to keep the minimum.
    {"TooSmallLockedTall", true, 0.5f, Rect(0, 0, 40, 80), Rect(0, 0, 20, 20), Rect(-1, -9, 20, 40)},
    {"UnknownRatioIsNotApplied", true, 0, Rect(0, 0, 100, 75), Rect(0, 0, 200, 100), Rect(0, 0, 200, 100)},
};

INSTANTIATE_TEST_SUITE_P(Requests, PictureFrameRules, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(PictureFrame, ALockedElementRefusesFramesAndResizes)
{
    // A locked element ignores both ways of changing its frame.
    CSImageElement element(Rect(0, 0, 100, 75));
    element.setLocked(true);
    element.setFrame(Rect(5, 5, 50, 50));
    element.resizeByHandle(Size{30, 30}, 7);
    EXPECT_EQ(element.frame(), Rect(0, 0, 100, 75));
}

TEST(PictureFrame, TheAspectRatioIsLearntFromTheFrameOnce)
{
    // The constructor learns 90 / 30 = 3 from the frame; a later setFrame leaves the ratio alone,
    // and a frame with zero height yields 1 in place of a division by zero.
    CSImageElement element(Rect(0, 0, 90, 30));
    EXPECT_FLOAT_EQ(element.aspectRatio(), 3.0f);
    element.setFrame(Rect(0, 0, 60, 60));
    EXPECT_FLOAT_EQ(element.aspectRatio(), 3.0f);
    CSImageElement flat(Rect(0, 0, 90, 0));
    EXPECT_FLOAT_EQ(flat.aspectRatio(), 1.0f);
    // Hostile ratios are not kept: the ratio is unknown again, and the
    // frame's (now 180 x 60) is learnt.
    element.setAspectRatio(std::nanf(""));
    EXPECT_FLOAT_EQ(element.aspectRatio(), 3.0f);
    element.setAspectRatio(-2);
    EXPECT_FLOAT_EQ(element.aspectRatio(), 3.0f);
}

struct ResizeCase
{
    const char* name;
    Size delta;
    int handle;
    Rect expected;
};

class PictureResize : public ::testing::TestWithParam<ResizeCase>
{
};

// A 100 x 75 picture keeping 4:3.
TEST_P(PictureResize, TheDraggedSideLeadsAndTheAnchorStays)
{
    // In these cases handle 7 grows the frame right and down from a fixed origin, 6 moves only the
    // bottom edge, 3 only the left edge and 0 the top-left corner. The larger relative change
    // leads: (20, 5) gives a width of 120 and a height of 120 / (4/3) = 90; (5, 15) gives a height
    // of 90 and a width of 120.
    const ResizeCase& c = GetParam();
    CSImageElement element(Rect(0, 0, 100, 75));
    element.setAspectRatio(4.0f / 3.0f);
    element.resizeByHandle(c.delta, c.handle);
    EXPECT_TRUE(nearRect(element.frame(), c.expected));
}

const ResizeCase kResizeCases[] = {
    {"CornerMostlySideways", Size{20, 5}, 7, Rect(0, 0, 120, 90)},
    {"CornerMostlyDown", Size{5, 15}, 7, Rect(0, 0, 120, 90)},
    {"BottomEdge", Size{0, 15}, 6, Rect(-10, 0, 120, 90)},
    {"LeftEdge", Size{-20, 0}, 3, Rect(-20, -7.5f, 120, 90)},
    {"TopLeftPastTheOppositeCorner", Size{200, 200}, 0, Rect(73.3333f, 55, 26.6667f, 20)},
};

INSTANTIATE_TEST_SUITE_P(Handles, PictureResize, ::testing::ValuesIn(kResizeCases),
                         [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

TEST(PictureFrame, ARotatedResizeKeepsTheOppositeHandleOnThePage)
{
    CSImageElement element(Rect(50, 50, 100, 75));
    element.setAspectRatio(4.0f / 3.0f);
    element.setAngle(30);
    // The opposite handle is compared in page coordinates, because for a turned frame the origin
    // alone moves even when the corner on the page stays put.
    const Point anchor = element.handlePosition(0);
    element.resizeByHandle(Size{40, 10}, 7);
    const Point after = element.handlePosition(0);
    EXPECT_NEAR(after.x, anchor.x, 1e-3f);
    EXPECT_NEAR(after.y, anchor.y, 1e-3f);
    EXPECT_NEAR(element.frame().width() / element.frame().height(), 4.0f / 3.0f, 1e-4f);
}

TEST(PictureFrame, WithoutTheLockTheBaseResizeAppliesWithTheMinimum)
{
    CSImageElement element(Rect(0, 0, 100, 75));
    element.setMaintainAspectRatio(false);
    // The unlocked base resize keeps the origin: the width, 100 - 95 = 5, is raised to 20 without
    // centring, unlike setFrame's minimum, and the height becomes 75 + 10 = 85.
    element.resizeByHandle(Size{-95, 10}, 7);
    EXPECT_TRUE(nearRect(element.frame(), Rect(0, 0, 20, 85)));
}

// --- Undo ------------------------------------------------------------------------------

struct Scene
{
    // Declared first, so it is destroyed after the other members; the destructor body destroys the
    // tree while this manager still exists.
    CUndoManager undo;
    TestKind* page = new TestKind(Rect(0, 0, 600, 400));
    TestPanel* panel = new TestPanel(Rect(10, 10, 300, 200));
    CSImageElement* image = new CSImageElement(Rect(20, 20, 100, 75));
    RefPtr<PAImage> picture = memoryPicture(40, 30);

    Scene()
    {
        // Children are added and the picture is set before the undo manager is attached, so the
        // setup records nothing; the check that canUndo is false after one undo relies on this.
        page->addChild(panel);
        page->addChild(image);
        image->setClipSource(panel);
        image->setPicture(picture.get());
        page->setUndoManager(&undo);
    }
    ~Scene() { CSElement::destroyTree(page); }
    // Snapshots serialise the whole page, so undo must restore every element's XML byte for byte,
    // not just the edited property.
    QByteArray snapshot() const { return xmlOf(*page); }
};

struct EditCase
{
    const char* name;
    std::function<void(Scene&)> edit;
};

class PictureUndo : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(PictureUndo, UndoAndRedoGiveBackTheSnapshots)
{
    Scene scene;
    const QByteArray before = scene.snapshot();
    // The group makes a multi-step edit, such as rotating and then resizing, a single undo step.
    scene.undo.beginGroup();
    GetParam().edit(scene);
    scene.undo.endGroup();
    const QByteArray after = scene.snapshot();
    // An edit that changes nothing would make the undo checks below pass trivially.
    ASSERT_NE(after, before) << "the edit changed nothing";

    scene.undo.undo();
    EXPECT_EQ(scene.snapshot(), before);
    EXPECT_FALSE(scene.undo.canUndo());
    scene.undo.redo();
    EXPECT_EQ(scene.snapshot(), after);
    // A second undo after the redo proves the redone step can itself be undone.
    scene.undo.undo();
    EXPECT_EQ(scene.snapshot(), before);
}

const EditCase kEdits[] = {
    {"SetMaintainAspectRatio", [](Scene& s) { s.image->setMaintainAspectRatio(false); }},
    {"SetAspectRatio", [](Scene& s) { s.image->setAspectRatio(2.5f); }},
    {"SetFlipVertical", [](Scene& s) { s.image->setFlipVertical(true); }},
    {"SetFlipHorizontal", [](Scene& s) { s.image->setFlipHorizontal(true); }},
    {"SetFrameWithRatioAndNudge", [](Scene& s) { s.image->setFrame(Rect(0, 0, 200, 100)); }},
    {"SetFrameBelowMinimum", [](Scene& s) { s.image->setFrame(Rect(30, 30, 5, 5)); }},
    {"ResizeKeepingRatio", [](Scene& s) { s.image->resizeByHandle(Size{33, 7}, 7); }},
    {"ResizePastMinimum", [](Scene& s) { s.image->resizeByHandle(Size{-300, -300}, 7); }},
    {"ResizeRotated",
     [](Scene& s) {
         s.image->setAngle(25);
         s.image->resizeByHandle(Size{-12, 30}, 2);
     }},
    {"ResizeUnlocked",
     [](Scene& s) {
         s.image->setMaintainAspectRatio(false);
         s.image->resizeByHandle(Size{-90, 4}, 4);
     }},
    {"SetStyle", [](Scene& s) { s.image->setStyleName(QStringLiteral("Sepia")); }},
    {"SetInvert", [](Scene& s) { s.image->setBoolAttribute(true, QStringLiteral("Invert")); }},
};

INSTANTIATE_TEST_SUITE_P(Actions, PictureUndo, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The frames undo puts back are the saved ones, even those no user could
// ask for now: below the minimum, off the kept ratio.
TEST(PictureUndoFrames, UndoRestoresTheSavedFrameExactly)
{
    CUndoManager undo;
    // The saved frame, 12 x 90, is narrower than the minimum and does not follow the ratio set
    // below; undo must still bring it back exactly.
    auto* image = new CSImageElement(Rect(3.25f, 4.5f, 12, 90));
    image->setAspectRatio(2);
    image->setUndoManager(&undo);
    image->setFrame(Rect(0, 0, 200, 100));
    const Rect edited = image->frame();
    image->resizeByHandle(Size{17, 3}, 7);
    const Rect resized = image->frame();

    undo.undo();
    EXPECT_EQ(image->frame(), edited);
    undo.undo();
    EXPECT_EQ(image->frame(), Rect(3.25f, 4.5f, 12, 90));
    undo.redo();
    EXPECT_EQ(image->frame(), edited);
    undo.redo();
    EXPECT_EQ(image->frame(), resized);
    CSElement::destroyTree(image);
}

TEST(PictureUndoFrames, FlipsRecordOnlyChanges)
{
    CUndoManager undo;
    auto* image = new CSImageElement(Rect(0, 0, 50, 50));
    image->setUndoManager(&undo);
    image->setFlipHorizontal(true);
    image->setFlipHorizontal(false);
    // Only the two real changes are recorded; setting a flip or the ratio lock to the value it
    // already has records nothing.
    EXPECT_EQ(undo.undoCount(), 2);
    image->setFlipHorizontal(false);
    image->setFlipVertical(false);
    image->setMaintainAspectRatio(true);
    EXPECT_EQ(undo.undoCount(), 2);
    // Undoes the last recorded change (back to no flip), leaving the first one in force.
    undo.undo();
    EXPECT_TRUE(image->flipsHorizontally());
    CSElement::destroyTree(image);
}

// --- XML and archive ---------------------------------------------------------------------

TEST(PictureXml, WritesItsSettingsAndReadsThemBack)
{
    CSImageElement image(Rect(10.5f, 20, 133.25f, 100));
    image.setFlipVertical(true);
    image.setMaintainAspectRatio(false);
    image.setAspectRatio(1.5f);
    RefPtr<PAImage> picture = memoryPicture(30, 20);
    // The name contains a non-ASCII letter and a space, so the test checks that the name is
    // encoded in the XML and read back unchanged.
    picture->setCacheName(QStringLiteral("Küste 1.jpg"));
    image.setPicture(picture.get());
    image.setFrame(Rect(10.5f, 20, 133.25f, 100));
    image.setAngle(12);
    image.setStyleName(QStringLiteral("Sepia"));
    const QByteArray written = xmlOf(image);
    const QString text = QString::fromUtf8(written);
    for (const char* setting : {"flipVertical", "flipHorizontal", "maintainAspectRatio", "aspectRatio", "imageName"})
        EXPECT_TRUE(text.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(setting)))) << setting;
    EXPECT_TRUE(text.contains(QStringLiteral("type=\"image\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Küste 1.jpg")));

    TiXmlDocument document;
    document.Parse(written.constData());
    std::unique_ptr<CSElement> read(CSElement::elementFromXml(document.FirstChildElement("element")));
    ASSERT_NE(read, nullptr);
    auto* readImage = dynamic_cast<CSImageElement*>(read.get());
    ASSERT_NE(readImage, nullptr);
    // Writing the read element again must give the same bytes, so every setting survives one full
    // round trip.
    EXPECT_EQ(xmlOf(*read), written);
    EXPECT_EQ(readImage->imageName(), QStringLiteral("Küste 1.jpg"));
    EXPECT_TRUE(readImage->flipsVertically());
    EXPECT_FALSE(readImage->maintainsAspectRatio());
    // The picture is not in the element: the document attaches it.
    EXPECT_EQ(readImage->picture(), nullptr);
}

TEST(PictureXml, HostileSettingsAreSanitisedAndUnknownOnesIgnored)
{
    // Malformed input: a NaN x, a huge y, a negative width, an infinite ratio, a flag of 7, an
    // unknown setting, a setting without a name, and a second imageName that differs only in case.
    const char* xml = R"(<element type="image" x="nan" y="1e30" w="-5" h="40">
        <attributes>
          <setting name="aspectRatio">inf</setting>
          <setting name="flipHorizontal">7</setting>
          <setting name="imageName">a.png</setting>
          <setting name="ImageName">b.png</setting>
          <setting name="colour">12</setting>
          <setting>1</setting>
        </attributes></element>)";
    TiXmlDocument document;
    document.Parse(xml);
    std::unique_ptr<CSElement> read(CSElement::elementFromXml(document.FirstChildElement("element")));
    auto* image = dynamic_cast<CSImageElement*>(read.get());
    ASSERT_NE(image, nullptr);
    // Only the exact name "imageName" is read; the "ImageName" variant does not replace it.
    EXPECT_EQ(image->imageName(), QStringLiteral("a.png"));
    // A nonzero value such as 7 reads as true.
    EXPECT_TRUE(image->flipsHorizontally());
    const Rect f = image->frame();
    EXPECT_TRUE(std::isfinite(f.x()) && std::isfinite(f.y()));
    // A y of 1e30 ends up no larger than kMaxCoordinate.
    EXPECT_LE(f.y(), CSElement::kMaxCoordinate);
    EXPECT_TRUE(std::isfinite(image->aspectRatio()));
    EXPECT_GT(image->aspectRatio(), 0.0f);
}

TEST(PictureArchive, RoundTripsAndSurvivesCutData)
{
    registerModelArchiveClasses();
    CSImageElement image(Rect(5, 6, 80, 60));
    RefPtr<PAImage> picture = memoryPicture(40, 30);
    image.setPicture(picture.get());
    image.setFlipHorizontal(true);
    image.setMaintainAspectRatio(false);

    ArchiveWriter writer;
    writer.writeObject(&image);
    ArchiveReader reader(writer.data());
    std::unique_ptr<CSElement> read(dynamic_cast<CSElement*>(reader.readObject()));
    auto* copy = dynamic_cast<CSImageElement*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(reader.failed());
    // The archive carries the picture's size and ratio even without the picture's pixels: 40 x 30
    // gives 4/3.
    EXPECT_EQ(copy->imageName(), image.imageName());
    EXPECT_EQ(copy->pictureRect(), Rect(0, 0, 40, 30));
    EXPECT_FLOAT_EQ(copy->aspectRatio(), 4.0f / 3.0f);
    EXPECT_TRUE(copy->flipsHorizontally());
    EXPECT_FALSE(copy->maintainsAspectRatio());
    EXPECT_EQ(copy->frame(), image.frame());

    // Reads every cut of the data in steps of five bytes, from empty upward. Whatever comes back
    // is freed according to its type, so a cut that still yields an element frees its whole tree.
    for (int size = 0; size < writer.data().size(); size += 5) {
        ArchiveReader cut(writer.data().left(size));
        CRefCountObject* object = cut.readObject();
        if (auto* element = dynamic_cast<CSElement*>(object))
            CSElement::destroyTree(element);
        else
            delete object;
    }
    // Called after all the cut reads, so nothing recorded about destroyed objects during this test
    // is left over for later tests.
    UndoableObject::clearDestructionRecord();
}

// Copy and paste go through the element block: a copy must land exactly where
// the original was, however many digits its coordinates take.
TEST(PictureArchive, TheElementBlockCarriesFramesExactly)
{
    registerModelArchiveClasses();
    // Values that need many digits, including 1/3 and 1e-05, must come back with exactly the same
    // bits.
    const Rect frames[] = {
        Rect(180.8125f, 92.4375f, 200.0625f, 150.5f),
        Rect(0.1f, 1.0f / 3.0f, 123456.79f, 1e-05f),
        Rect(-17.000002f, 4096.0005f, 7.1234565f, 33.333332f),
    };
    for (const Rect& frame : frames) {
        CSImageElement image(frame);
        // The margin also holds values, 1/7 and 8/3, that no short decimal can carry exactly.
        image.setMargin(Size{1.0f / 7.0f, 2.6666667f});
        const std::vector<const CSElement*> originals{&image};
        std::vector<CSElement*> pasted = CSElementBlock::read(CSElementBlock::write(originals));
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted[0]->frame(), image.frame()) << stringFromRect(frame).toStdString();
        EXPECT_EQ(pasted[0]->margin(), image.margin());
        CSElementBlock::destroy(pasted);
    }
}

// Blocks written before numbers were exact carry "%g" text; they still read.
TEST(PictureArchive, ABlockWithSixDigitNumbersStillReads)
{
    registerModelArchiveClasses();
    CSImageElement image(Rect(180.8125f, 10.0f, 50.0f, 40.0f));
    QByteArray block = CSElementBlock::write({&image});
    ArchiveWriter exact, sixDigits;
    // The frame is written with writeString as it appears inside the block, so the old six-digit
    // form can replace it byte for byte.
    exact.writeString(exactStringFromRect(image.frame()));
    sixDigits.writeString(QStringLiteral("{{180.812, 10}, {50, 40}}"));
    ASSERT_TRUE(block.contains(exact.data()));
    block.replace(exact.data(), sixDigits.data());

    std::vector<CSElement*> pasted = CSElementBlock::read(block);
    ASSERT_EQ(pasted.size(), 1u);
    // The six-digit text reads as written: 180.812, not the original 180.8125.
    EXPECT_EQ(pasted[0]->frame(), Rect(180.812f, 10.0f, 50.0f, 40.0f));
    CSElementBlock::destroy(pasted);
}

TEST(PictureCopy, SharesThePictureAndStartsWithoutCaches)
{
    CSImageElement image(Rect(0, 0, 40, 30));
    RefPtr<PAImage> picture = memoryPicture(40, 30);
    image.setPicture(picture.get());
    image.setFlipVertical(true);
    // Drawing once creates the filtered cache, so the check that the copy has no caches means
    // something.
    drawOn(image, nullptr, 60, 60);
    ASSERT_NE(image.filteredPicture(), nullptr);
    std::unique_ptr<CSElement> copied(image.clone());
    auto* copy = dynamic_cast<CSImageElement*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->picture(), picture.get());
    EXPECT_EQ(copy->imageName(), image.imageName());
    EXPECT_TRUE(copy->flipsVertically());
    EXPECT_EQ(copy->filteredPicture(), nullptr);
    EXPECT_EQ(copy->workingPicture(), nullptr);
}

// --- Caches ------------------------------------------------------------------------------

struct CacheFixture : ::testing::Test
{
    RefPtr<CSStylesheet> sheet{CSStylesheet::newStylesheet()};
    RefPtr<PAImage> picture = memoryPicture(80, 60);
    CSImageElement image{Rect(10, 10, 80, 60)};

    // The picture is set in the constructor so every test starts from the same 80 x 60 picture in
    // an 80 x 60 frame.
    CacheFixture() { image.setPicture(picture.get()); }
    void draw() { drawOn(image, sheet.get(), 120, 100); }
    // Fast drawing is set through a static call, so it is switched off again here to keep one
    // test's setting out of the next.
    ~CacheFixture() override { CSImageElement::setFastDrawing(false); }
};

TEST_F(CacheFixture, RepaintsReuseTheFilteredPicture)
{
    draw();
    ASSERT_EQ(image.filterRunCount(), 1);
    for (int i = 0; i < 5; ++i)
        draw();
    // Five more repaints run no filter, and the working picture keeps the frame's 80 x 60 size.
    EXPECT_EQ(image.filterRunCount(), 1);
    EXPECT_EQ(image.workingRect(), Rect(0, 0, 80, 60));
    EXPECT_FALSE(image.needsRefilter());
    EXPECT_FALSE(image.needsResample());
}

TEST_F(CacheFixture, ASizeChangeRebuildsOnceAndAMoveNotAtAll)
{
    draw();
    image.setFrame(Rect(20, 20, 80, 60));
    draw();
    EXPECT_EQ(image.filterRunCount(), 1);
    // The ratio lock is turned off first so that the 50 x 60 request is taken as asked instead of
    // being reshaped.
    image.setMaintainAspectRatio(false);
    image.setFrame(Rect(20, 20, 50, 60));
    EXPECT_TRUE(image.needsResample());
    draw();
    draw();
    // Two draws after the size change run the filter once, not twice.
    EXPECT_EQ(image.filterRunCount(), 2);
    EXPECT_EQ(image.workingRect(), Rect(0, 0, 50, 60));
}

// A refilter asked for by a style change survives a frame change that keeps
// the size.
TEST_F(CacheFixture, AFrameChangeNeverClearsAPendingRefilter)
{
    draw();
    // The pending refilter must outlast setFrame, even when the size stays the same and no
    // resample is needed.
    image.markForRefilter();
    image.setFrame(Rect(30, 30, 80, 60));
    EXPECT_TRUE(image.needsRefilter());
    draw();
    EXPECT_EQ(image.filterRunCount(), 2);
}

TEST_F(CacheFixture, AnyChangeOfTheFilterStyleRefiltersOnce)
{
    draw();
    // The pixel (40, 15) lies 30 units in and 5 down from the frame's origin (10, 10), in the
    // picture's upper part.
    const quint32 before = pixelAt(*drawOn(image, sheet.get(), 120, 100), 40, 15);
    image.setBoolAttribute(true, QStringLiteral("Invert"));
    auto context = drawOn(image, sheet.get(), 120, 100);
    EXPECT_EQ(image.filterRunCount(), 2);
    EXPECT_TRUE(isInverseOf(pixelAt(*context, 40, 15), before));
    // A change of the style itself (no local value) is seen too.
    image.removeAttribute(QStringLiteral("Invert"));
    sheet->setBoolForKey(true, QStringLiteral("Image.Colorize"));
    draw();
    draw();
    EXPECT_EQ(image.filterRunCount(), 3);
}

TEST_F(CacheFixture, TheFilterNotificationOfItsStyleMarksARefilter)
{
    CUndoManager undo;
    image.setUndoManager(&undo);
    draw();
    // Notifications name a document, by its undo manager, and a style; only a notification that
    // matches both the element's manager and its style marks a refilter.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QString other = QStringLiteral("Sepia");
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &undo, &other);
    EXPECT_FALSE(image.needsRefilter());
    // The default style's name is localized, so the matching notification has to use the localized
    // string.
    QString defaultStyle = localizedString(u"Default"_key);
    CUndoManager otherDocument;
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &otherDocument, &defaultStyle);
    EXPECT_FALSE(image.needsRefilter());
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &undo, &defaultStyle);
    EXPECT_TRUE(image.needsRefilter());

    draw();
    // After the style changes to Sepia, the notification for the default style no longer applies
    // and the Sepia one does.
    image.setStyleName(QStringLiteral("Sepia"));
    draw();
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &undo, &defaultStyle);
    EXPECT_FALSE(image.needsRefilter());
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &undo, &other);
    EXPECT_TRUE(image.needsRefilter());
    center.postNotification(NotificationNames::StylesheetFilterChangedNotification, &undo, nullptr);
    // The element belongs to the fixture and outlives this local undo manager, so it is detached
    // before the test body ends.
    image.setUndoManager(nullptr);
}

// During a live resize the stale filtered picture is drawn scaled to the
// new frame; the rebuild waits for the end of the gesture.
TEST_F(CacheFixture, FastDrawingDrawsTheStalePictureScaled)
{
    image.setBoolAttribute(true, QStringLiteral("Invert"));
    draw();
    CSImageElement::setFastDrawing(true);
    image.setMaintainAspectRatio(false);
    // The 80 x 60 frame grows to 100 x 80 without a rebuild while fast drawing is on.
    image.setFrame(Rect(10, 10, 100, 80));
    image.setBoolAttribute(false, QStringLiteral("Invert"));
    auto context = drawOn(image, sheet.get(), 120, 100);
    EXPECT_EQ(image.filterRunCount(), 1);
    EXPECT_EQ(image.workingRect(), Rect(0, 0, 80, 60));
    // The stale (inverted) picture covers the new frame: its bottom-right
    // quadrant (blue, inverted) reaches the new corner.
    const quint32 corner = pixelAt(*context, 105, 85);
    // (76, 56) in the stale 80 x 60 picture and (105, 85) on the canvas are both near the
    // bottom-right corner of their frames (10..110 by 10..90 on the canvas), so they should match
    // within 3 per channel.
    const quint32 stale = image.filteredPicture()->image().pixel(76, 56);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((corner >> shift) & 0xFF), int((stale >> shift) & 0xFF), 3);

    CSImageElement::setFastDrawing(false);
    context = drawOn(image, sheet.get(), 120, 100);
    EXPECT_EQ(image.filterRunCount(), 2);
    EXPECT_EQ(image.workingRect(), Rect(0, 0, 100, 80));
    const quint32 fresh = pixelAt(*context, 105, 85);
    // The rebuilt picture is no longer inverted, so the bottom-right corner shows strong blue
    // again.
    EXPECT_GT(qBlue(fresh), 150);
}

TEST_F(CacheFixture, UpdateCachesRebuildsOnlyWhatExists)
{
    // Before any draw, there is no working picture to rebuild, and updateCaches creates none.
    image.updateCaches(sheet.get());
    EXPECT_EQ(image.workingPicture(), nullptr);
    draw();
    image.setMaintainAspectRatio(false);
    image.setFrame(Rect(10, 10, 40, 60));
    image.updateCaches(sheet.get());
    EXPECT_EQ(image.workingRect(), Rect(0, 0, 40, 60));
    // A single updateCaches call does the resample and the refilter that a draw would have done,
    // and clears both flags.
    EXPECT_EQ(image.filterRunCount(), 2);
    EXPECT_FALSE(image.needsResample());
    EXPECT_FALSE(image.needsRefilter());
}

// --- Filtering -----------------------------------------------------------------------------

TEST_F(CacheFixture, NoneWithInvertIsFiltered)
{
    image.setStringAttribute(QStringLiteral("None"), QStringLiteral("Filter"));
    EXPECT_FALSE(image.needsFiltering(sheet.get()));
    // Even without filtering, filteredPictureOf returns a picture, here with the same pixels as
    // the original.
    RefPtr<PAImage> copy = image.filteredPictureOf(*picture, sheet.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->image().pixel(30, 5), picture->image().pixel(30, 5));
    image.setBoolAttribute(true, QStringLiteral("Invert"));
    EXPECT_TRUE(image.needsFiltering(sheet.get()));
    RefPtr<PAImage> inverted = image.filteredPictureOf(*picture, sheet.get());
    ASSERT_TRUE(inverted);
    EXPECT_TRUE(isInverseOf(inverted->image().pixel(30, 5), picture->image().pixel(30, 5)));
    // The stylesheet's default ("no filter" in the user's language) and a
    // preset name.
    image.removeAttribute(QStringLiteral("Invert"));
    image.removeAttribute(QStringLiteral("Filter"));
    EXPECT_FALSE(image.needsFiltering(sheet.get()));
    image.setStringAttribute(QStringLiteral("Comicify!"), QStringLiteral("Filter"));
    EXPECT_TRUE(image.needsFiltering(sheet.get()));
}

// A comic saved under another language stores that language's "FilterNone"
// as the stylesheet's filter: opened here it is no filter, not a preset name.
TEST_F(CacheFixture, EveryShippedLanguagesNoFilterIsNoFilter)
{
    // An empty root followed by initializeResources sets up the resource folder that the German
    // strings file is read from.
    setResourceRoot(QString());
    initializeResources();
    QFile germanFile(resourceRoot() + QStringLiteral("German/Localizable.strings"));
    ASSERT_TRUE(germanFile.open(QIODevice::ReadOnly));
    StringTable german;
    german.readLocalizableStrings(germanFile.readAll());
    const QString germanNone = german.localizedString(QStringLiteral("FilterNone"));
    // The check only means something if the German string differs from the string of the language
    // in use.
    ASSERT_NE(germanNone, localizedString(u"FilterNone"_key));

    sheet->setStringForKey(germanNone, QStringLiteral("Image.Filter"));
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("filter-none")) + QStringLiteral("/German.comicstl");
    ASSERT_TRUE(sheet->saveToFile(path));
    RefPtr<CSStylesheet> opened(CSStylesheet::stylesheetFromFile(path));
    ASSERT_TRUE(opened);
    // The stylesheet keeps the foreign string as written; it is only read as no filter.
    ASSERT_EQ(opened->stringForKey(QStringLiteral("Image.Filter")), germanNone);  // what is written stays
    EXPECT_FALSE(image.needsFiltering(opened.get()));
    RefPtr<PAImage> shown = image.filteredPictureOf(*picture, opened.get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image().pixel(30, 5), picture->image().pixel(30, 5));

    for (const QString& none : localizedStringInEveryLanguage(u"FilterNone"_key))
        EXPECT_TRUE(CSImageElement::isNoFilter(none)) << none.toStdString();
    // Six shipped languages are expected, so adding a language means updating this count.
    EXPECT_EQ(localizedStringInEveryLanguage(u"FilterNone"_key).size(), 6);
    EXPECT_FALSE(CSImageElement::isNoFilter(QStringLiteral("Comicify!")));
}

struct OutputSizeCase
{
    const char* name;
    int pictureSide;
    int dpi;
    QSize expected;
};

class PictureOutputSize : public ::testing::TestWithParam<OutputSizeCase>
{
};

// A 100 x 100 frame.
TEST_P(PictureOutputSize, OutputFiltersNoMorePixelsThanArePrinted)
{
    // The output size is the frame's size at the output resolution, 100 * dpi / 72, rounded down,
    // and never larger than the picture. For example, 100 * 300 / 72 = 416.67 gives 416; 144 dpi
    // gives 200; 0 dpi uses the screen's 100; a 200-pixel picture stays 200 at 300 dpi.
    const OutputSizeCase& c = GetParam();
    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    sheet->setOutputDPI(c.dpi);
    CSImageElement image(Rect(0, 0, 100, 100));
    RefPtr<PAImage> picture = memoryPicture(c.pictureSide, c.pictureSide);
    image.setPicture(picture.get());
    EXPECT_EQ(image.outputPictureSize(sheet.get()), c.expected);
}

const OutputSizeCase kOutputSizes[] = {
    {"LargePhotoAt300", 4000, 300, QSize(416, 416)},
    {"SmallPictureKeepsItsSize", 200, 300, QSize(200, 200)},
    {"NoResolutionIsTheScreens", 4000, 0, QSize(100, 100)},
    {"At144", 4000, 144, QSize(200, 200)},
};

INSTANTIATE_TEST_SUITE_P(Resolutions, PictureOutputSize, ::testing::ValuesIn(kOutputSizes),
                         [](const ::testing::TestParamInfo<OutputSizeCase>& info) { return std::string(info.param.name); });

// --- Pictures attached later, and pictures that cannot be read ----------------------------

// A reopened document: the element is read without its picture, which is
// attached afterwards; output must show it.
TEST(PictureAttaching, AnAttachedPictureIsDrawnForOutput)
{
    CSImageElement written(Rect(0, 0, 60, 45));
    RefPtr<PAImage> picture = memoryPicture(60, 45);
    written.setPicture(picture.get());
    TiXmlDocument document;
    document.Parse(xmlOf(written).constData());
    std::unique_ptr<CSElement> read(CSElement::elementFromXml(document.FirstChildElement("element")));
    auto* image = dynamic_cast<CSImageElement*>(read.get());
    ASSERT_NE(image, nullptr);

    NSDictionary table;
    // The picture is keyed by its cache name, which is the name the XML stored.
    table.setObjectValueForKey(picture.get(), picture->cacheName());
    NSDictionary unrelated;
    RefPtr<PAImage> other = memoryPicture(5, 5);
    unrelated.setObjectValueForKey(other.get(), QStringLiteral("other.png"));
    // A table without that name leaves the element without a picture.
    image->attachPictures(&unrelated);
    EXPECT_EQ(image->picture(), nullptr);
    image->attachPictures(&table);
    EXPECT_EQ(image->picture(), picture.get());
    EXPECT_EQ(image->pictureRect(), Rect(0, 0, 60, 45));

    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    sheet->setOutputDPI(144);
    auto context = makeContext(120, 90);
    PushCurrentContext(context.get());
    // Output at 144 dpi is drawn at twice the page size: 60 x 45 units on a 120 x 90 canvas.
    context->ScaleTransform(2, 2);
    image->draw(sheet.get(), true, 2);
    PopCurrentContext();
    // Canvas (50, 10) is page point (25, 5), in the picture's upper left, where the check expects
    // strong red and little green.
    const quint32 red = pixelAt(*context, 50, 10);
    EXPECT_GT(qRed(red), 180);
    EXPECT_LT(qGreen(red), 80);
}

// Output reduces and filters a picture once per resolution and filter
// style; drawing the page again (a second copy, a preview) reuses it.
TEST_F(CacheFixture, OutputPicturesAreMadeOncePerResolutionAndFilter)
{
    const auto drawForOutput = [&](int dpi) {
        sheet->setOutputDPI(dpi);
        // 36 dpi gives a scale of 0.5, so the 80 x 60 frame becomes a 40 x 30 output picture; 18
        // dpi gives 0.25.
        const float scale = float(dpi) / 72.0f;
        auto context = makeContext(int(120 * scale), int(100 * scale));
        PushCurrentContext(context.get());
        context->ScaleTransform(scale, scale);
        image.draw(sheet.get(), true, scale);
        PopCurrentContext();
        return context;
    };
    image.setBoolAttribute(true, QStringLiteral("Invert"));
    const auto first = drawForOutput(36);
    ASSERT_EQ(image.outputRunCount(), 1);
    ASSERT_NE(image.outputPicture(), nullptr);
    EXPECT_EQ(image.outputPicture()->image().size(), QSize(40, 30));
    const auto again = drawForOutput(36);
    EXPECT_EQ(image.outputRunCount(), 1);
    // The second output drawing reuses the picture and gives the same pixels.
    EXPECT_EQ(again->copyImage(), first->copyImage());

    drawForOutput(18);
    EXPECT_EQ(image.outputRunCount(), 2);
    image.removeAttribute(QStringLiteral("Invert"));
    drawForOutput(18);
    EXPECT_EQ(image.outputRunCount(), 3);
    // A move to the same 80 x 60 size keeps the output picture; a new picture, below, does not.
    image.setFrame(Rect(30, 20, 80, 60));  // moved, same size
    drawForOutput(18);
    EXPECT_EQ(image.outputRunCount(), 3);
    image.setPicture(memoryPicture(80, 60).get());
    drawForOutput(18);
    EXPECT_EQ(image.outputRunCount(), 4);
    // Screen drawing keeps its own cache.
    draw();
    EXPECT_EQ(image.outputRunCount(), 4);
}

struct FileFixture : ::testing::Test
{
    QString folder = TestEnvironment::makeTempFolder(QStringLiteral("pictures"));
    QString path = folder + QStringLiteral("/photo.png");
    // The fixture writes the picture to a temporary folder before each test, so a test may replace
    // or corrupt the file without affecting the others.
    FileFixture() { quadrantPicture(40, 30).save(path); }
};

// Two files of the same name become two pictures of different names in a
// package; drawing reloads and unloads them and must keep those names.
TEST_F(FileFixture, ReloadingKeepsThePicturesName)
{
    // Created with true as the second argument, and the next check confirms that the cache name
    // then differs from the file name.
    RefPtr<PAImage> picture(new PAImage(path, true));
    const QString packageName = picture->cacheName();
    ASSERT_NE(packageName, QStringLiteral("photo.png"));
    CSImageElement image(Rect(0, 0, 40, 30));
    image.setPicture(picture.get());
    EXPECT_FALSE(picture->isLoaded()); // unloaded again after use
    drawOn(image, nullptr, 50, 50);
    EXPECT_EQ(picture->cacheName(), packageName);
    EXPECT_EQ(image.imageName(), packageName);
    // PAImage::ok accepts the result of reload, and the name set up before must survive the
    // reload.
    ASSERT_TRUE(PAImage::ok(picture->reload()));
    EXPECT_EQ(picture->cacheName(), packageName);
}

TEST_F(FileFixture, AnUnreadablePictureDrawsThePlaceholderAndKeepsItsName)
{
    RefPtr<PAImage> picture(new PAImage(path, false));
    CSImageElement image(Rect(0, 0, 60, 60));
    image.setPicture(picture.get());
    // The first draw loads the file while it can still be read.
    drawOn(image, nullptr, 80, 80);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)); // an empty file: not a picture
    image.setMaintainAspectRatio(false);
    // The size change (60 to 64) forces a resample, which reloads the now-empty file; without it,
    // the draw could reuse the cached picture.
    image.setFrame(Rect(0, 0, 64, 64));
    auto context = drawOn(image, nullptr, 80, 80);
    EXPECT_EQ(image.displayPicture(),
              PAImage::resourcePicture(u"exclamation_mark_unsupported_format.png"_pic));
    EXPECT_EQ(image.imageName(), QStringLiteral("photo.png"));
    EXPECT_EQ(image.picture(), picture.get());
    // The warning triangle's orange in the middle.
    const quint32 middle = pixelAt(*context, 24, 45);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_GT(qGreen(middle), 120);
    EXPECT_LT(qBlue(middle), 80);

    // Once the file can be read again, the real picture returns.
    quadrantPicture(40, 30).save(path);
    // Going back to 60 x 60 forces another resample, which reads the restored file.
    image.setFrame(Rect(0, 0, 60, 60));
    drawOn(image, nullptr, 80, 80);
    EXPECT_EQ(image.displayPicture(), picture.get());
}

// A picture the element names but its comic does not hold (a document that
// lost one) is not drawn as an empty frame: the sign of a picture that
// cannot be shown marks the gap, and the name stays for a later save.
TEST(PictureWithout, AnElementWhosePictureIsMissingDrawsTheSign)
{
    CSImageElement image(Rect(0, 0, 64, 64));
    // Only a name is set; attaching from an empty table leaves the picture null, so the draw shows
    // the sign, and the name is kept.
    image.renamePicture(QStringLiteral("gone.png"));
    NSDictionary noPictures;
    image.attachPictures(&noPictures);
    ASSERT_EQ(image.picture(), nullptr);
    auto context = drawOn(image, nullptr, 80, 80);
    // The warning triangle's orange in the middle.
    const quint32 middle = pixelAt(*context, 24, 45);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_GT(qGreen(middle), 120);
    EXPECT_LT(qBlue(middle), 80);
    EXPECT_EQ(image.imageName(), QStringLiteral("gone.png"));
    // The sign is drawn without running the filter.
    EXPECT_EQ(image.filterRunCount(), 0);
}

TEST(PictureWithout, AnElementWithoutPictureDrawsOnlyItsFrame)
{
    CSImageElement image(Rect(10, 10, 40, 40));
    image.setBoolAttribute(true, QStringLiteral("DrawFrame"));
    auto context = drawOn(image, nullptr, 60, 60);
    // With no picture and no name, the inside stays white; (9, 30) lies just left of the frame's
    // edge at x = 10, where the frame line is drawn.
    EXPECT_EQ(pixelAt(*context, 30, 30), 0xFFFFFFFFu);
    EXPECT_LT(qGreen(pixelAt(*context, 9, 30)), 40); // the black frame
    EXPECT_EQ(image.filterRunCount(), 0);
}

} // namespace
