/*
 * Checks each screen filter and the halftone against the plain reference code over several picture
 * sizes, with one and then two threads. A second test checks one full preset against its steps
 * written out. Each case pairs a factory for the fast filter with a reference call that is given
 * the values the filter stores. Inputs come from a generated test card, and outputs are compared
 * after the byte encoding, allowing one step of difference.
 */
#include "FilterTestSupport.h"
#include "ReferenceFilters.h"

#include "Filters.h"
#include "PaneloraFilter.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>

// The screens pick a tile column by rounding down a turned pixel position.
// Pixels on a period boundary must land in the same column as the plain
// per-pixel code, whatever the picture's size (odd sizes put pixel centres on
// whole positions about the centre) and however the rows are split.
namespace {

struct Size2
{
    int width, height;
};

// The sizes include single-pixel, odd-sided and single-row pictures; odd sides put pixel centres
// on whole turned positions.
const Size2 kSizes[] = {{1, 1}, {2, 3}, {97, 61}, {321, 241}, {1000, 1}};

// Angles the presets store, and one a hair below pi where the turn's sine
// term is smallest.
constexpr float kDigiVisionAngle = 1.570796f + 1.5707964f;
constexpr float kNearlyPi = 3.1415925f;

// Each case holds a display name, a factory that makes a fresh filter, and the reference that
// builds the expected image from the same input.
struct ScreenCase
{
    const char* name;
    std::function<std::unique_ptr<CIFilter>()> filter;
    std::function<WorkingImage(const WorkingImage&)> reference;
};

// The reference receives the values the filter stores rather than its constructor arguments: the
// quarter-turned angle, half the hatched width, and a whole period for the line screens.
const ScreenCase kScreens[] = {
    {"old line screen of Digi-Vision",
     [] { return std::make_unique<CILineScreenOldVersion>(1.570796f, Point{150, 150}, 0.8503185f, 3.375796f); },
     [](const WorkingImage& in) { return ReferenceFilters::lineScreenOldVersion(in, kDigiVisionAngle, 4); }},
    {"old line screen at a quarter turn",
     [] { return std::make_unique<CILineScreenOldVersion>(0.0f, Point{150, 150}, 1.0f, 5.0f); },
     [](const WorkingImage& in) { return ReferenceFilters::lineScreenOldVersion(in, 1.5707964f, 5); }},
    {"line screen of Gravure Greyscale",
     [] { return std::make_unique<CILineScreen>(2.411693f, Point{150, 150}, 1.0f, 4.904459f); },
     [](const WorkingImage& in) { return ReferenceFilters::lineScreen(in, 2.411693f, 5); }},
    {"line screen nearly at pi",
     [] { return std::make_unique<CILineScreen>(kNearlyPi, Point{150, 150}, 1.0f, 4.0f); },
     [](const WorkingImage& in) { return ReferenceFilters::lineScreen(in, kNearlyPi, 4); }},
    {"hatched screen of Hatched Greyscale",
     [] { return std::make_unique<CIHatchedScreen>(Point{150, 150}, 1.997424f, 8.585988f, 1.0f); },
     [](const WorkingImage& in) { return ReferenceFilters::hatchedScreen(in, 1.997424f, 8.585988f / 2.0f); }},
    {"hatched screen nearly at pi",
     [] { return std::make_unique<CIHatchedScreen>(Point{150, 150}, kNearlyPi, 6.0f, 1.0f); },
     [](const WorkingImage& in) { return ReferenceFilters::hatchedScreen(in, kNearlyPi, 3.0f); }},
    {"halftone of Pop Art '05",
     [] { return std::make_unique<CICMYKHalftone>(-3.141593f, 0.2070064f, 0.3f, 1.0f, 3.0f); },
     [](const WorkingImage& in) { return ReferenceFilters::halftone(in, -3.141593f, 0.2070064f, 0.3f, 1.0f, 3.0f); }},
};

// A failed conversion is reported, but the test goes on with the default image.
WorkingImage cardImage(int width, int height)
{
    WorkingImage image;
    EXPECT_TRUE(workingImageFromPicture(FilterTest::testCard(width, height), image));
    return image;
}

// The largest difference in output bytes over red, green and blue, and
// where it is.
struct ByteDifference
{
    int largest = 0;
    int x = -1, y = -1;
};

// Channels go through encode before subtracting, so differences below one output byte count as
// zero. Ties keep the first pixel in row order, and x and y stay -1 when nothing differs.
ByteDifference byteDifference(const WorkingImage& a, const WorkingImage& b)
{
    ByteDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(ReferenceFilters::encode(a.at(x, y)[c])
                                                - ReferenceFilters::encode(b.at(x, y)[c]));
                if (difference > d.largest)
                    d = {difference, x, y};
            }
    return d;
}

TEST(Screens, MatchThePlainCodeOnEverySize)
{
    for (const ScreenCase& screen : kScreens)
        for (const Size2 size : kSizes) {
            SCOPED_TRACE(testing::Message() << screen.name << ", " << size.width << "x" << size.height);
            const WorkingImage input = cardImage(size.width, size.height);
            // The expected image is built once per size and reused for both thread counts.
            const WorkingImage expected = screen.reference(input);
            const std::unique_ptr<CIFilter> filter = screen.filter();
            // The same filter object runs once with one thread and once with two, each time on a
            // fresh copy, since apply works in place.
            for (int threads : {1, 2}) {
                FilterTest::ExecutionScope scope(threads, true);
                WorkingImage result = FilterTest::copy(input);
                filter->apply(result.pixels(), size.width, size.height, nullptr);
                const ByteDifference d = byteDifference(result, expected);
                // One byte of slack lets float rounding move a value across an encode floor.
                EXPECT_LE(d.largest, 1) << threads << " threads, at " << d.x << "," << d.y;
            }
        }
}

// The whole Digi-Vision look as a user gets it, against its steps written
// out plainly: colour controls, the old line screen, the blur.
TEST(Screens, DigiVisionMatchesItsPlainSteps)
{
    for (const Size2 size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const QImage card = FilterTest::testCard(size.width, size.height);
        WorkingImage image = cardImage(size.width, size.height);
        for (std::size_t i = 0; i < image.pixelCount(); ++i) {
            Quad& q = image.pixels()[i];
            // The zero factors leave only the weighted luminance. Each channel becomes l stretched
            // about 0.5 by 2.411624 and raised by 0.6751592, so l = 0.5 gives 1.175 before the
            // screen.
            const float l = (0.2125f * q.r + 0.7154f * q.g + 0.0721f * q.b) * (1.0f - 0.0f);
            for (int c = 0; c < 3; ++c)
                q[c] = ((l + q[c] * 0.0f) - 0.5f) * 2.411624f + 0.5f + 0.6751592f;
        }
        // The screen runs before the blur, in the order the test's comment lists the preset's
        // steps.
        const WorkingImage expected =
            ReferenceFilters::blur(ReferenceFilters::lineScreenOldVersion(image, kDigiVisionAngle, 4), 0.9554141f);
        for (int threads : {1, 2}) {
            FilterTest::ExecutionScope scope(threads, true);
            // The preset takes and returns a QImage, so its bytes are compared directly with the
            // encoded reference.
            const QImage result = applyPreset(QStringLiteral("Digi-Vision"), card, false, false, kOpaqueBlack);
            ASSERT_EQ(result.size(), card.size());
            int largest = 0;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    const QRgb pixel = result.pixel(x, y);
                    const Quad& q = expected.at(x, y);
                    largest = std::max({largest, std::abs(qRed(pixel) - ReferenceFilters::encode(q.r)),
                                        std::abs(qGreen(pixel) - ReferenceFilters::encode(q.g)),
                                        std::abs(qBlue(pixel) - ReferenceFilters::encode(q.b))});
                }
            EXPECT_LE(largest, 1) << threads << " threads";
        }
    }
}

} // namespace
