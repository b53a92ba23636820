#include "FilterTestSupport.h"
#include "ReferenceFilters.h"

#include "FilterExecution.h"
#include "Filters.h"
#include "GaussianBlur.h"
#include "PaneloraFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Size2
{
    int width, height;
};

// The blur's vector code and thread bands compute every sum with the same
// operations in the same order: the same bits as the plain code, and the
// plain code stays within float noise of the tap-by-tap reference.
TEST(FastPaths, BlurMatchesThePlainCode)
{
    const Size2 sizes[] = {{1, 1}, {3, 17}, {37, 9}, {64, 40}, {101, 23}};
    for (const Size2 size : sizes)
        for (float radius : {0.0f, 0.3184713f, 1.0f, 2.7f, 9.5f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " r " << radius);
            const WorkingImage input = FilterTest::noiseImage(size.width, size.height, 17);
            WorkingImage plain = FilterTest::copy(input), fast = FilterTest::copy(input), banded = FilterTest::copy(input);
            {
                FilterTest::ExecutionScope scope(1, false);
                gaussianBlurImage(plain.pixels(), size.width, size.height, radius);
            }
            {
                FilterTest::ExecutionScope scope(1, true);
                gaussianBlurImage(fast.pixels(), size.width, size.height, radius);
            }
            {
                FilterTest::ExecutionScope scope(3, true);
                gaussianBlurImage(banded.pixels(), size.width, size.height, radius);
            }
            EXPECT_TRUE(FilterTest::sameBits(plain, fast));
            EXPECT_TRUE(FilterTest::sameBits(plain, banded));
            // In place, the same bits as the rows pass and the columns pass
            // through a transposed temporary.
            for (bool vector : {false, true}) {
                FilterTest::ExecutionScope scope(2, vector);
                WorkingImage transposed = WorkingImage::create(size.height, size.width);
                WorkingImage twoPasses = FilterTest::copy(input);
                gaussianBlur(input.pixels(), transposed.pixels(), size.width, size.height, radius);
                gaussianBlur(transposed.pixels(), twoPasses.pixels(), size.height, size.width, radius);
                EXPECT_TRUE(FilterTest::sameBits(plain, twoPasses)) << "vector code " << vector;
            }
            EXPECT_LT(FilterTest::largestDifference(plain, ReferenceFilters::blur(input, radius)), 2e-6f);
        }
}

// Gloom and the unsharp mask, bit for bit as their definition: each colour
// channel combined with the same channel of a blurred copy (the blur's own
// bits, at the radius scaled to the reference), alpha untouched, on any
// thread count, with and without the vector code. Whatever memory they learn
// to save must keep these bits.
TEST(FastPaths, BlurCombiningFiltersGiveTheBitsOfTheirDefinition)
{
    // Tall pictures hold only the rows around the current ones, in one band
    // or three; short ones, or wide blurs, work on a blurred copy.
    const Size2 sizes[] = {{1, 1}, {5, 33}, {37, 9}, {64, 40}, {23, 300}, {40, 200}};
    const FilterReference reference{48, 30};
    for (const Size2 size : sizes)
        for (float radius : {0.9554141f, 7.324841f, 26.43312f}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " r " << radius);
            const WorkingImage input = FilterTest::noiseImage(size.width, size.height, 23);
            const float sy = float(reference.height) / float(size.height);
            const float sx = float(reference.width) / float(size.width);
            WorkingImage blurred = FilterTest::copy(input);
            {
                FilterTest::ExecutionScope scope(1, false);
                gaussianBlurImage(blurred.pixels(), size.width, size.height, radius * std::sqrt(sy * sy + sx * sx));
            }
            const auto expected = [&](auto combine) {
                WorkingImage result = FilterTest::copy(input);
                for (std::size_t i = 0; i < result.pixelCount(); ++i)
                    for (int c = 0; c < 3; ++c)
                        result.pixels()[i][c] = combine(result.pixels()[i][c], blurred.pixels()[i][c]);
                return result;
            };
            const float gloomIntensity = 0.75f, unsharpIntensity = 0.9904459f;
            const WorkingImage gloom =
                expected([&](float x, float b) { return x + (std::min(x, b) - x) * gloomIntensity; });
            const WorkingImage unsharp = expected([&](float x, float b) { return x + (x - b) * unsharpIntensity; });
            for (const auto& [threads, vector] : {std::pair{1, false}, std::pair{1, true}, std::pair{3, true}}) {
                FilterTest::ExecutionScope scope(threads, vector);
                WorkingImage image = FilterTest::copy(input);
                CIGloom(radius, gloomIntensity).apply(image.pixels(), size.width, size.height, &reference);
                EXPECT_TRUE(FilterTest::sameBits(image, gloom)) << "gloom, threads " << threads;
                image = FilterTest::copy(input);
                CIUnsharpMask(unsharpIntensity, radius).apply(image.pixels(), size.width, size.height, &reference);
                EXPECT_TRUE(FilterTest::sameBits(image, unsharp)) << "unsharp mask, threads " << threads;
            }
        }
}

// Noise reduction writes over the picture as it goes, reading the rows it
// still needs from copies: bands of one or two rows, and more bands than
// rows, see the same neighbours as a single band does.
TEST(FastPaths, NoiseReductionGivesTheSameBitsInAnyBands)
{
    const Size2 sizes[] = {{7, 1}, {5, 2}, {9, 3}, {6, 5}, {40, 29}};
    for (const Size2 size : sizes)
        for (float level : {0.0f, 0.05f, 10.0f}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " level " << level);
            const WorkingImage input = FilterTest::noiseImage(size.width, size.height, 31);
            WorkingImage single = FilterTest::copy(input);
            {
                FilterTest::ExecutionScope scope(1, false);
                CINoiseReduction(level, 2.0f).apply(single.pixels(), size.width, size.height, nullptr);
            }
            for (int threads : {2, 3, 7}) {
                FilterTest::ExecutionScope scope(threads, true);
                WorkingImage banded = FilterTest::copy(input);
                CINoiseReduction(level, 2.0f).apply(banded.pixels(), size.width, size.height, nullptr);
                EXPECT_TRUE(FilterTest::sameBits(single, banded)) << threads << " threads";
            }
        }
}

TEST(FastPaths, HalftoneVisitingOnlyTouchingCellsGivesTheSameBits)
{
    // The tall ones span several bands of rows, drawn one after the other.
    const Size2 sizes[] = {{30, 20}, {17, 45}, {64, 64}, {23, 530}, {41, 777}};
    struct Screen
    {
        float angle, blackGeneration, sharpness, underColorRemoval, spacing;
    };
    const Screen screens[] = {{-3.141593f, 0.2070064f, 0.3f, 1.0f, 3.0f},
                              {1.328957f, 0.0f, 0.321656f, 1.0f, 3.0f},
                              {0.0f, 1.0f, 0.4235669f, 0.843949f, 3.56051f},
                              {0.7f, 0.5f, 1.0f, 0.2f, 7.25f}};
    for (const Size2 size : sizes)
        for (const Screen& s : screens) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " spacing " << s.spacing);
            const WorkingImage input = FilterTest::noiseImage(size.width, size.height, 23);
            const CICMYKHalftone filter(s.angle, s.blackGeneration, s.sharpness, s.underColorRemoval, s.spacing);
            WorkingImage everyCell = FilterTest::copy(input);
            filter.applyVisitingEveryCell(everyCell.pixels(), size.width, size.height);
            for (int threads : {1, 2, 5}) {
                FilterTest::ExecutionScope scope(threads, true);
                WorkingImage fast = FilterTest::copy(input);
                filter.apply(fast.pixels(), size.width, size.height, nullptr);
                EXPECT_TRUE(FilterTest::sameBits(everyCell, fast)) << threads << " threads";
            }
            // The inks are worked out in the picture's own memory; its alpha
            // comes out as it went in.
            for (std::size_t i = 0; i < input.pixelCount(); ++i)
                ASSERT_EQ(everyCell.pixels()[i].a, input.pixels()[i].a) << "pixel " << i;
            const WorkingImage reference = ReferenceFilters::halftone(input, s.angle, s.blackGeneration, s.sharpness,
                                                                      s.underColorRemoval, s.spacing);
            EXPECT_LT(FilterTest::largestDifference(everyCell, reference), 1e-3f);
        }
}

// Whole presets on a picture large enough to be split into bands: the same
// bytes on one thread without vector code as on several with it.
TEST(FastPaths, PresetsGiveTheSameBytesOnAnyThreadCount)
{
    const QImage card = FilterTest::testCard(160, 120);
    for (const QString& name : presetNames()) {
        QImage plain;
        {
            FilterTest::ExecutionScope scope(1, false);
            plain = applyPreset(name, card, true, true, packColor(200, 120, 40, 100));
        }
        FilterTest::ExecutionScope scope(3, true);
        EXPECT_EQ(applyPreset(name, card, true, true, packColor(200, 120, 40, 100)), plain) << name.toStdString();
    }
}

TEST(FastPaths, RowBandsCoverEveryRowOnce)
{
    for (int threads : {1, 2, 3, 8})
        for (int rows : {0, 1, 2, 7, 1000}) {
            FilterTest::ExecutionScope scope(threads, true);
            std::vector<int> seen(std::size_t(rows), 0);
            FilterExecution::forEachRowBand(rows, 1 << 20, [&](int first, int end) {
                for (int y = first; y < end; ++y)
                    ++seen[std::size_t(y)];
            });
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(seen[std::size_t(y)], 1) << threads << " threads, row " << y;
        }
    FilterTest::ExecutionScope scope(4, true);
    EXPECT_THROW(FilterExecution::forEachRowBand(100, 1 << 20,
                                                 [](int first, int) {
                                                     if (first > 0)
                                                         throw std::bad_alloc();
                                                 }),
                 std::bad_alloc);
}

} // namespace

// The bytes the halftone screen has always given, pinned for pictures tall
// enough for several bands of rows, on one thread and on two.
TEST(FastPaths, HalftoneKeepsItsBytes)
{
    struct Case
    {
        Size2 size;
        unsigned long long hash; // FNV-1a of both screens' floats
    };
    const Case cases[] = {{{300, 1000}, 0xedeb4ee3982ceb42ull}, {{64, 2000}, 0xecb2300d43a7a4c9ull}};
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << ", " << threads << " threads");
            FilterTest::ExecutionScope scope(threads, true);
            WorkingImage first = FilterTest::noiseImage(c.size.width, c.size.height, 7);
            CICMYKHalftone(1.328957f, 0.0f, 0.321656f, 1.0f, 3.0f).apply(first.pixels(), c.size.width, c.size.height, nullptr);
            WorkingImage second = FilterTest::noiseImage(c.size.width, c.size.height, 9);
            CICMYKHalftone(0.0f, 1.0f, 0.4235669f, 0.843949f, 3.56051f)
                .apply(second.pixels(), c.size.width, c.size.height, nullptr);
            unsigned long long hash = 1469598103934665603ull;
            for (const WorkingImage* image : {&first, &second}) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(image->pixels());
                for (std::size_t i = 0; i < image->pixelCount() * sizeof(Quad); ++i)
                    hash = (hash ^ bytes[i]) * 1099511628211ull;
            }
            EXPECT_EQ(hash, c.hash);
        }
}
