/*
 * Tests the element well: the four-byte form in which a palette item travels in a drag, the layout
 * and hit-testing of its fifteen buttons, the hover picture and cursor, and whether its hint is
 * shown at a given strip width. A global test environment loads the interface resources once
 * before any test runs. The hover and hint tests show real widgets and grab their pixels, so they
 * need a display on which windows get exposed.
 */
#include "mainview/CSElementWellView.h"
#include "pageview/DragForms.h"

#include "Resources.h"

#include <QDir>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class InterfaceTexts : public ::testing::Environment
{
public:
    void SetUp() override { initializeResources(); }
};
// Registering at static initialisation makes gtest run SetUp once before the first test; gtest
// takes ownership of the environment.
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

TEST(PaletteItemForm, TheItemIsFourBytesLittleEndian)
{
    EXPECT_EQ(DragForms::encodePaletteItem(21), QByteArray("\x15\x00\x00\x00", 4));
    // A negative item encodes as its two's-complement bytes, yet the table below rejects those
    // same bytes on decoding.
    EXPECT_EQ(DragForms::encodePaletteItem(-1), QByteArray("\xff\xff\xff\xff", 4));

    const struct
    {
        QByteArray bytes;
        std::optional<int> item;
    } cases[] = {
        {QByteArray("\x00\x00\x00\x00", 4), 0},
        {QByteArray("\x03\x00\x00\x00", 4), 3},
        {QByteArray("\x0a\x00\x00\x00", 4), 10},
        {QByteArray("\x15\x00\x00\x00", 4), 21},
        {QByteArray("\x04\x00\x00\x00", 4), std::nullopt},  // between the groups
        {QByteArray("\x16\x00\x00\x00", 4), std::nullopt},  // past the last kind
        {QByteArray("\x0a\x00\x00\x01", 4), std::nullopt},  // big-endian reading would be 10
        {QByteArray("\xff\xff\xff\xff", 4), std::nullopt},
        {QByteArray("\x01\x00\x00", 3), std::nullopt},
        {QByteArray("\x01\x00\x00\x00\x00", 5), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragForms::decodePaletteItem(c.bytes), c.item) << c.bytes.toHex().toStdString();

    // The caller owns the returned mime data, so it is held in a unique_ptr.
    std::unique_ptr<QMimeData> mime(DragForms::paletteItemMimeData(12));
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("Panelora.CSElement")));
    EXPECT_EQ(DragForms::paletteItemOf(mime.get()), 12);
    // A null mime pointer yields no item instead of a crash.
    EXPECT_EQ(DragForms::paletteItemOf(nullptr), std::nullopt);
}

TEST(ElementWell, FifteenButtonsEachADistinctItemWithoutOverlap)
{
    CSElementWellView well;
    ASSERT_EQ(well.buttons().size(), 15u);
    std::set<int> items;
    for (std::size_t i = 0; i < well.buttons().size(); ++i) {
        const int item = well.buttons()[i].item;
        EXPECT_TRUE(DragForms::isPaletteItem(item));
        // The panel item is a palette item but has no button in the well.
        EXPECT_NE(item, DragForms::kPanelItem);
        items.insert(item);
        const QRect rect = well.buttonRect(int(i));
        EXPECT_FALSE(rect.isEmpty());
        // Each button lies wholly inside the area the well asks for.
        EXPECT_TRUE(QRect(QPoint(0, 0), well.sizeHint()).contains(rect)) << i;
        // Hit-testing a button's centre must lead back to the same button.
        EXPECT_EQ(well.buttonAt(rect.center()), int(i));
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rect.intersects(well.buttonRect(int(j)))) << i << " and " << j;
    }
    EXPECT_EQ(items.size(), 15u);
    // Near the top-left corner there is no button, and buttonAt reports -1.
    EXPECT_EQ(well.buttonAt(QPoint(2, 2)), -1);
}

TEST(ElementWell, TheButtonUnderTheMouseShowsItsDownPicture)
{
    CSElementWellView well;
    well.resize(well.sizeHint());
    well.show();
    // Grabbing before the window is exposed could capture nothing painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    const QImage before = well.grab().toImage();

    const int speech = 2;
    const QRect rect = well.buttonRect(speech);
    QTest::mouseMove(&well, rect.center());
    // Mouse moves are delivered through the event loop, so the check is retried for up to 5000 ms
    // until the hover is registered.
    QTRY_COMPARE_WITH_TIMEOUT(well.hoveredButton(), speech, 5000);
    EXPECT_EQ(well.cursor().shape(), Qt::PointingHandCursor);
    const QImage after = well.grab().toImage();
    // Only the pixels inside the hovered button's rect are compared.
    EXPECT_NE(before.copy(rect), after.copy(rect));
    // Only the hovered button changed.
    const QRect other = well.buttonRect(0);
    EXPECT_EQ(before.copy(other), after.copy(other));

    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/mainview");
    QDir().mkpath(folder);
    // Saved for a person to look at; the result of save is not checked.
    after.save(folder + QStringLiteral("/well-hover-speech.png"));

    QTest::mouseMove(&well, QPoint(2, 2));
    // Moving onto a spot with no button clears the hover and gives the cursor back.
    QTRY_COMPARE_WITH_TIMEOUT(well.hoveredButton(), -1, 5000);
    EXPECT_NE(well.cursor().shape(), Qt::PointingHandCursor);
}

// In a strip narrower than the well (the smallest window), the hint goes
// rather than showing a cut-off piece; the buttons stay.
TEST(ElementWell, TheHintShowsOnlyWhereItFitsWhole)
{
    struct Case { int stripWidth; bool shown; };
    // At 607 the hint is expected to be hidden; at 758 and 1200 it is expected to be shown.
    for (const Case c : {Case{607, false}, Case{758, true}, Case{1200, true}}) {
        QWidget strip;
        strip.resize(c.stripWidth, 130);
        auto* well = new CSElementWellView(&strip);
        well->setGeometry(0, 5, well->sizeHint().width(), well->sizeHint().height());
        // The hint decision is checked before the strip is shown, right after the well's geometry
        // is set.
        EXPECT_EQ(well->isHintShown(), c.shown) << c.stripWidth;
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        const QImage picture = strip.grab().toImage();
        // Button 14 is the last of the fifteen; its rect is moved from well to strip coordinates.
        const QRect lastButton = well->buttonRect(14).translated(well->pos());
        EXPECT_NE(picture.copy(lastButton), QImage(lastButton.size(), picture.format())) << "the buttons stay";
        if (!c.shown) {
            // Nothing right of the buttons: one colour from there to the edge.
            const QImage rest = picture.copy(QRect(lastButton.right() + 30, 0, c.stripWidth - lastButton.right() - 30, 130));
            const QRgb ground = rest.pixel(0, 0);
            bool plain = true;
            for (int y = 0; y < rest.height() && plain; ++y)
                for (int x = 0; x < rest.width() && plain; ++x)
                    plain = rest.pixel(x, y) == ground;
            EXPECT_TRUE(plain) << c.stripWidth;
        }
    }
}

} // namespace
