/*
 * Checks how PAImage decodes, names, unloads, reloads, saves and edits pictures, and how the
 * shared resource-picture lookup falls back to a placeholder. Small helpers build GIF files byte
 * by byte, write bytes into per-test temporary folders and read a picture's stored 32-bit words
 * directly, so the tests compare what is actually kept in memory rather than a converted copy. The
 * resource tests change a process-wide root with setResourceRoot and set it back to an empty
 * string when they finish, so later tests start from the built-in resources again.
 */
#include "CAGGraphics.h"
#include "GifTransparencyScanner.h"
#include "PAImage.h"
#include "Resources.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <cstring>
#include <vector>

namespace {

// A minimal GIF writer: a 4-colour global palette, optional graphic control
// blocks, LZW data with a clear code every two pixels so all codes stay 3 bits.
struct GifFrame
{
    int transparentIndex = -1;  // -1: no graphic control block
    // Palette indices in row-major order, one per pixel, width × height of them; each must be 0–3
    // for the 4-entry palette.
    std::vector<int> indices;
};

// Builds the GIF image data as LZW codes packed least-significant bit first, then split into
// length-prefixed sub-blocks of at most 255 bytes. For example, indices {0, 1, 2, 3} give codes 4,
// 0, 1, 4, 2, 3, 5: seven 3-bit codes, 21 bits, so 3 bytes in one sub-block followed by the zero
// terminator.
QByteArray lzwData(const std::vector<int>& indices)
{
    std::vector<int> codes;
    // Putting a clear code before every pair of pixels keeps the decoder's table too small to need
    // 4-bit codes, so the fixed 3-bit width below stays valid.
    for (size_t i = 0; i < indices.size(); i += 2) {
        codes.push_back(4);  // clear
        codes.push_back(indices[i]);
        // An odd count leaves the last pair with a single pixel.
        if (i + 1 < indices.size())
            codes.push_back(indices[i + 1]);
    }
    codes.push_back(5);  // end of information
    QByteArray bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (int code : codes) {
        // Codes are added above the bits still waiting in the buffer; whole bytes are taken from
        // the bottom as soon as 8 or more bits are pending.
        buffer |= unsigned(code) << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.append(char(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    // Flushes the remaining 1–7 bits; the unused high bits stay zero.
    if (bits > 0)
        bytes.append(char(buffer & 0xFF));
    QByteArray blocks;
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const QByteArray part = bytes.mid(i, 255);
        blocks.append(char(part.size()));
        blocks.append(part);
    }
    // A zero-length sub-block ends the image data.
    blocks.append(char(0));
    return blocks;
}

// Writes one GIF89a file in which every frame covers the whole screen and uses the global palette.
// The palette must have at least four entries, because exactly four are written.
QByteArray makeGif(int width, int height, const QList<QRgb>& palette, const std::vector<GifFrame>& frames)
{
    QByteArray gif("GIF89a");
    // GIF stores 16-bit fields little-endian; the value is assumed to fit in 16 bits.
    const auto le16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8));
    };
    le16(width);
    le16(height);
    gif.append(char(0x91));  // global table of 4 entries
    // Background colour index and pixel aspect ratio, both zero.
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 4; ++i) {
        gif.append(char(qRed(palette[i])));
        gif.append(char(qGreen(palette[i])));
        gif.append(char(qBlue(palette[i])));
    }
    for (const GifFrame& frame : frames) {
        // The graphic control block is a fixed prefix followed by the frame's transparent index
        // and a zero block terminator; it comes before the image descriptor of the frame it
        // applies to.
        if (frame.transparentIndex >= 0)
            gif.append(QByteArray::fromHex("21f904010000") + char(frame.transparentIndex) + char(0));
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(width);
        le16(height);
        // No local colour table and no interlacing, so the decoder uses the global palette.
        gif.append(char(0));
        gif.append(char(2));  // minimum code size
        gif.append(lzwData(frame.indices));
    }
    // The trailer byte ends the file.
    gif.append(char(0x3B));
    return gif;
}

// The test continues even if the file cannot be opened. The QFile closes when the function
// returns, so the bytes are on disk before the caller reads the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Reads the 4 bytes of pixel x in row y as one native-order word. This is only meaningful for
// 32-bit pictures. memcpy avoids reading an unaligned or differently typed pointer directly.
quint32 storedPixel(const PAImage& picture, int x, int y)
{
    quint32 value = 0;
    std::memcpy(&value, picture.scanLine(y) + x * 4, 4);
    return value;
}

// A picture with every kind of pixel: opaque, translucent and transparent.
QImage translucentPicture()
{
    // Row 0 is fully opaque. The other rows take alpha from (x * 8 + y) % 256; for example x = 3,
    // y = 2 gives 26.
    QImage image(32, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba((x * 37) % 256, (y * 61 + x) % 256, (x * y * 7) % 256,
                                       y == 0 ? 255 : (x * 8 + y) % 256));
    return image;
}

// Index 0 is pure red, which the GIF tests check as the first pixel. Index 3, the near-white
// entry, is the one marked transparent.
const QList<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(250, 250, 250)};

} // namespace

TEST(PictureFiles, SupportedExtensions)
{
    struct Case
    {
        const char* name;
        bool supported;
    };
    // Matching ignores case and looks only at the last extension, so "photo.bmp.txt" is refused. A
    // bare "png" with no dot and the empty name are refused too.
    const Case cases[] = {{"photo.JPG", true}, {"photo.jpg", true}, {"a.jpeg", true}, {"a.Jpe", true},
                          {"a.jfif", true},    {"a.gif", true},     {"a.TIFF", true}, {"a.tif", true},
                          {"a.png", true},     {"a.bmp", true},     {"photo.bmp.txt", false},
                          {"a.webp", false},   {"png", false},      {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PAImage::isSupportedPictureFile(QString::fromLatin1(c.name)), c.supported) << c.name;
}

TEST(PictureNames, MemoryFileAndCopiedNames)
{
    // A picture not backed by a file gets a generated name ending in ".tif".
    const PAImage memory;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Image_\\d+\\.tif$")).match(memory.cacheName()).hasMatch())
        << memory.cacheName().toStdString();
    // A copied file gets a generated name but keeps the source extension in its own case, and
    // still remembers where it came from.
    const PAImage copied(QStringLiteral("/somewhere/Holiday.JPG"), true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Image_\\d+\\.JPG$")).match(copied.cacheName()).hasMatch())
        << copied.cacheName().toStdString();
    EXPECT_EQ(copied.sourcePath(), QStringLiteral("/somewhere/Holiday.JPG"));
    // A referenced file keeps its own file name and is not decoded when constructed.
    const PAImage referenced(QStringLiteral("/somewhere/Holiday.JPG"), false);
    EXPECT_EQ(referenced.cacheName(), QStringLiteral("Holiday.JPG"));
    EXPECT_FALSE(referenced.isLoaded());
}

TEST(PictureDecoding, PngIsPremultipliedOnLoad)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("png-"));
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(200, 100, 50, 255));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/p.png")));
    PAImage picture;
    ASSERT_TRUE(PAImage::ok(picture.loadFromFile(folder + QStringLiteral("/p.png"))));
    EXPECT_EQ(picture.bitsPerPixel(), 32);
    EXPECT_TRUE(picture.hasAlpha());
    // Each colour channel is multiplied by alpha / 255 on load. For example, red 200 × 128 / 255 ≈
    // 100.4 is stored as 100 (0x64); green 100 → 50 and blue 50 → 25 the same way.
    EXPECT_EQ(storedPixel(picture, 0, 0), 0x80643219u);  // (100, 50, 25, 128)
    // With alpha 255 the colour is stored unchanged.
    EXPECT_EQ(storedPixel(picture, 1, 0), 0xFFC86432u);
    EXPECT_EQ(picture.cacheName(), QStringLiteral("p.png"));
}

TEST(PictureDecoding, SaveAndLoadCyclesDoNotDrift)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("cycle-"));
    const QImage original = translucentPicture();
    for (const char* name : {"c.png", "c.tif"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        // Starts from a straight-alpha QImage, so the first save already un-premultiplies the
        // stored pixels.
        PAImage memory(original);
        ASSERT_TRUE(PAImage::ok(memory.saveToFile(path, 72.0f, 90)));
        const QByteArray firstBytes = readFile(path);

        PAImage loaded;
        ASSERT_TRUE(PAImage::ok(loaded.loadFromFile(path)));
        // Reloading must give exactly the stored words that were saved; if premultiplying and
        // un-premultiplying rounded differently, pixels would drift on every cycle.
        ASSERT_EQ(loaded.size(), memory.size());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(storedPixel(loaded, x, y), storedPixel(memory, x, y)) << x << ", " << y;
        ASSERT_TRUE(PAImage::ok(loaded.saveToFile(path, 72.0f, 90)));
        // A second save of the reloaded pixels must give the same bytes, which proves the cycle
        // has settled after one round.
        EXPECT_EQ(readFile(path), firstBytes);

        // What other programs read: alpha and opaque pixels exact, colours within the rounding.
        const QImage file = QImage(path).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb a = original.pixel(x, y), b = file.pixel(x, y);
                ASSERT_EQ(qAlpha(a), qAlpha(b));
                // A fully transparent pixel has no defined colour, so only its alpha is checked.
                if (qAlpha(a) == 0)
                    continue;
                // Premultiplying loses up to about 255 / alpha levels of colour. For example,
                // alpha 26 allows 255 / 26 + 1 = 10 levels; opaque pixels must match exactly.
                const int slack = qAlpha(a) == 255 ? 0 : 255 / qAlpha(a) + 1;
                ASSERT_LE(std::abs(qRed(a) - qRed(b)), slack) << x << ", " << y;
                ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), slack) << x << ", " << y;
            }
    }
}

TEST(PictureDecoding, GifTransparencyFromTheFirstFrame)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("gif-"));
    const std::vector<int> indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3, 1, 1, 2, 2};
    const QString path = writeFile(folder, QStringLiteral("t.gif"),
                                   makeGif(4, 4, kPalette, {{3, indices}, {1, indices}}));
    PAImage picture;
    ASSERT_TRUE(PAImage::ok(picture.loadFromFile(path)));
    EXPECT_EQ(picture.bitsPerPixel(), 32);
    ASSERT_TRUE(picture.hasAlpha());
    for (int i = 0; i < 16; ++i) {
        const quint32 pixel = storedPixel(picture, i % 4, i / 4);
        // Index-1 pixels must stay opaque, which shows the second frame's transparent index was
        // ignored.
        if (indices[size_t(i)] == 3)
            EXPECT_EQ(pixel, 0u) << i;  // transparent, and no stray colour
        else
            EXPECT_EQ(pixel >> 24, 255u) << i;
    }
    // The first pixel is index 0, the palette's red, stored as an opaque word.
    EXPECT_EQ(storedPixel(picture, 0, 0), 0xFFFF0000u);
}

TEST(PictureDecoding, GifWithoutTransparencyIsDrawableAndOpaque)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("gif-"));
    // The upper-case extension checks that decoding does not depend on case. With -1 no graphic
    // control block is written, so the file has no transparency.
    const QString path = writeFile(folder, QStringLiteral("o.GIF"),
                                   makeGif(2, 2, kPalette, {{-1, {0, 1, 2, 3}}}));
    PAImage picture;
    ASSERT_TRUE(PAImage::ok(picture.loadFromFile(path)));
    // Either 24 or 32 bits is accepted, but there must be no alpha channel.
    EXPECT_GE(picture.bitsPerPixel(), 24);
    EXPECT_FALSE(picture.hasAlpha());
    EXPECT_EQ(picture.scanLine(0)[2], 255);  // red of the first pixel
    // Drawing into a 2 × 2 context shows that a picture decoded without alpha still renders with
    // the palette's red.
    auto context = CreateGraphicsContext(GraphicsParams{2, 2, 1, 1, 32, 0});
    context->DrawImage(picture, Rect(0, 0, 2, 2));
    EXPECT_EQ(context->copyImage().pixel(0, 0), 0xFFFF0000u);
}

TEST(PictureDecoding, GifScanRefusesOtherDataAndStopsAtTheEnd)
{
    const QByteArray gif = makeGif(2, 2, kPalette, {{2, {0, 1, 2, 3}}});
    // The scanner reads the transparent index from the raw GIF bytes without decoding the image.
    EXPECT_EQ(GifTransparencyScanner::transparentIndex(gif), 2);
    // Each truncated prefix is scanned only so that no call reads past the data; the results are
    // not checked.
    for (qsizetype length = 0; length < gif.size(); ++length)
        GifTransparencyScanner::transparentIndex(gif.left(length));  // no overrun
    // Replacing the "GIF89a" signature with a PNG signature must make the scanner refuse the data.
    EXPECT_EQ(GifTransparencyScanner::transparentIndex(QByteArray("\x89PNG\r\n\x1a\n") + gif.mid(6)), -1);
    // A sub-block length running past the end stops the scan.
    QByteArray broken = gif.left(6 + 7 + 12) + QByteArray::fromHex("21fe" "ff" "0102");
    // 6 + 7 + 12 covers the signature, the screen descriptor (two le16 fields and three bytes) and
    // the 4 × 3-byte palette, so the appended bytes sit where the first block would start.
    EXPECT_EQ(GifTransparencyScanner::transparentIndex(broken), -1);
}

TEST(PictureDecoding, HugePictureIsRefusedBeforeDecoding)
{
    // A PNG header announcing 60000 x 60000 RGBA pixels, with no data behind it.
    const auto chunk = [](const char* type, const QByteArray& data) {
        // A PNG chunk is a big-endian length of the data alone, the type and data, then a CRC-32
        // over the type and data.
        QByteArray body = QByteArray(type) + data;
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : body) {
            crc ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        QByteArray out;
        const quint32 length = quint32(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((length >> shift) & 0xFF));
        out.append(body);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((crc >> shift) & 0xFF));
        return out;
    };
    const QByteArray header = QByteArray::fromHex("0000ea600000ea60" "0806000000");
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header)
        + chunk("IDAT", QByteArray::fromHex("789c030000000001")) + chunk("IEND", QByteArray());
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("huge-"));
    const QString path = writeFile(folder, QStringLiteral("huge.png"), png);
    // Confirms that Qt reads the announced size from the header, so the refusal below is based on
    // that size.
    ASSERT_EQ(QImageReader(path).size(), QSize(60000, 60000));
    PAImage picture;
    EXPECT_EQ(picture.loadFromFile(path), PAImage::Result::OutOfMemory);
    EXPECT_FALSE(picture.isLoaded());
    // After the refusal the picture must hold nothing: not loaded and zero width.
    EXPECT_EQ(picture.width(), 0);
}

TEST(PictureDecoding, HundredMegapixelPhotographLoads)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("big-"));
    const QString path = folder + QStringLiteral("/big.png");
    {
        // 10000 × 10000 is 100 million pixels, 300,000,000 bytes at 24 bits, which must stay under
        // the limit that refuses the 60000 × 60000 file.
        QImage big(10000, 10000, QImage::Format_Grayscale8);
        big.fill(90);
        QImageWriter writer(path);
        // Low compression keeps writing the large uniform file fast.
        writer.setCompression(1);
        ASSERT_TRUE(writer.write(big));
    }
    PAImage picture;
    ASSERT_TRUE(PAImage::ok(picture.loadFromFile(path)));
    EXPECT_EQ(picture.size(), (Size{10000, 10000}));
    // A grey-only file is widened to 24 bits, and the last row still holds the fill value.
    EXPECT_EQ(picture.bitsPerPixel(), 24);
    EXPECT_EQ(picture.scanLine(9999)[0], 90);
}

TEST(PictureDecoding, FailedDecodeLeavesThePictureUnloaded)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("bad-"));
    const QString path = writeFile(folder, QStringLiteral("bad.jpg"), QByteArray("not a picture"));
    PAImage picture;
    // Undecodable bytes are reported as a generic failure, not as running out of memory, and leave
    // nothing loaded.
    EXPECT_EQ(picture.loadFromFile(path), PAImage::Result::GenericFailure);
    EXPECT_FALSE(picture.isLoaded());
    EXPECT_EQ(picture.bitsPerPixel(), 0);
    // A file that does not exist fails the same way.
    EXPECT_EQ(picture.loadFromFile(folder + QStringLiteral("/missing.png")), PAImage::Result::GenericFailure);
}

TEST(PictureLifecycle, UnloadAndReloadKeepNamesAndPixels)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("reload-"));
    const QString path = folder + QStringLiteral("/r.png");
    ASSERT_TRUE(translucentPicture().save(path));
    PAImage picture;
    ASSERT_TRUE(PAImage::ok(picture.loadFromFile(path)));
    const QImage before = picture.image().copy();
    // unload returns true only when it actually released pixels, so calling it a second time
    // returns false.
    EXPECT_TRUE(picture.unload());
    EXPECT_FALSE(picture.isLoaded());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_FALSE(picture.unload());
    // reload decodes the same file again and must give identical pixels and the same name.
    EXPECT_TRUE(PAImage::ok(picture.reload()));
    EXPECT_EQ(picture.image(), before);
    EXPECT_EQ(picture.cacheName(), QStringLiteral("r.png"));

    // A pinned picture refuses to unload.
    picture.setPinned(true);
    EXPECT_FALSE(picture.unload());
    // A picture with no file behind it cannot be unloaded, because its pixels could not be
    // recovered; reload still reports success.
    PAImage memory(translucentPicture());
    EXPECT_FALSE(memory.unload());
    EXPECT_TRUE(PAImage::ok(memory.reload()));
}

// A package may hold two files called "photo.png" under names of their own:
// decoding one again must not give it back the file's name.
TEST(PictureLifecycle, ReloadKeepsANameGivenBefore)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("reload-named-"));
    const QString path = folder + QStringLiteral("/photo.png");
    ASSERT_TRUE(translucentPicture().save(path));
    PAImage copied(path, true);
    const QString packageName = copied.cacheName();
    // A copied file's generated name must differ from the file name, otherwise the checks below
    // would prove nothing.
    ASSERT_NE(packageName, QStringLiteral("photo.png"));
    // Reloading twice, before and after an unload, must both keep the generated name.
    ASSERT_TRUE(PAImage::ok(copied.reload()));
    EXPECT_TRUE(copied.unload());
    ASSERT_TRUE(PAImage::ok(copied.reload()));
    EXPECT_EQ(copied.cacheName(), packageName);

    PAImage renamed(path, false);
    // A name set by hand on a referenced file also survives reload.
    renamed.setCacheName(QStringLiteral("photo-2.png"));
    ASSERT_TRUE(PAImage::ok(renamed.reload()));
    EXPECT_EQ(renamed.cacheName(), QStringLiteral("photo-2.png"));
}

TEST(PictureLifecycle, LoadReducedSizes)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("reduced-"));
    struct Case
    {
        int width, height, reducedWidth, reducedHeight;
        const char* name;
    };
    // Both cases keep the aspect ratio: 2000 × 1000 becomes 450 × 225 (2:1), and 300 × 200 becomes
    // 192 × 128 (3:2).
    for (const Case c : {Case{2000, 1000, 450, 225, "wide.jpg"}, Case{300, 200, 192, 128, "small.png"}}) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(image.save(path));
        PAImage picture(path, false);
        ASSERT_TRUE(PAImage::ok(picture.loadReduced()));
        EXPECT_EQ(picture.width(), c.reducedWidth) << c.name;
        EXPECT_EQ(picture.height(), c.reducedHeight) << c.name;
    }
}

TEST(PictureSaving, QualityOnlyForDotJpgAndResolution)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("save-"));
    // Noisy pixels make the JPEG size depend strongly on quality, so a difference in quality shows
    // up in the file size.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 13) % 256, (x * y) % 256, (x * 7 + y * 31) % 256));
    const PAImage picture(noise);
    const auto sizeOf = [&](const QString& name, int quality) {
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(PAImage::ok(picture.saveToFile(path, 150.0f, quality)));
        return readFile(path).size();
    };
    EXPECT_LT(sizeOf(QStringLiteral("low.jpg"), 5), sizeOf(QStringLiteral("high.jpg"), 95));
    // Files ending in ".jpeg" are written the same whatever quality is asked for; only ".jpg"
    // honours it.
    EXPECT_EQ(sizeOf(QStringLiteral("low.jpeg"), 5), sizeOf(QStringLiteral("high.jpeg"), 95));

    ASSERT_TRUE(PAImage::ok(picture.saveToFile(folder + QStringLiteral("/dpi.png"), 300.0f, 0)));
    const QImage read(folder + QStringLiteral("/dpi.png"));
    // Dots per metre × 0.0254 gives dots per inch. 300 dpi is about 11811.02 dots per metre, and
    // rounding to a whole number gives the 0.5 tolerance.
    EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, 300.0, 0.5);
}

// The program's own PNG writer against Qt's, which wrote these files before:
// the same pixels, colour type and resolution read back, for each stored
// format, translucent and opaque.
TEST(PictureSaving, PngFilesReadBackAsQtsWriterWroteThem)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("png-"));
    QImage photo(67, 41, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 97 + y * 13) % 256, (x * y) % 256, (x * 7 + y * 31) % 256));
    QImage opaqueAlpha = photo.convertToFormat(QImage::Format_ARGB32);
    const struct
    {
        const char* name;
        QImage image;
    } cases[] = {
        {"translucent", translucentPicture()},
        {"opaque with alpha", opaqueAlpha},
        {"RGB32", photo},
        {"BGR888", photo.convertToFormat(QImage::Format_BGR888)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case covers a different in-memory format; the file written from it must be the same
        // as Qt's.
        const PAImage picture(c.image);
        const QString ours = folder + QStringLiteral("/ours.png");
        const QString theirs = folder + QStringLiteral("/theirs.png");
        ASSERT_TRUE(PAImage::ok(picture.saveToFile(ours, 300.0f, 0)));
        // Qt is given the un-premultiplied pixels and 11811 dots per metre (about 300 dpi), the
        // same input the program's writer gets from saveToFile(…, 300.0f, 0).
        QImage straight = picture.toStraightImage();
        straight.setDotsPerMeterX(11811);
        straight.setDotsPerMeterY(11811);
        ASSERT_TRUE(straight.save(theirs, "png"));
        const QImage read(ours), expected(theirs);
        ASSERT_FALSE(read.isNull());
        // Matching formats shows that the same PNG colour type was chosen, for example no alpha
        // channel for opaque input.
        EXPECT_EQ(read.format(), expected.format());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.dotsPerMeterX(), 11811);
        EXPECT_EQ(read.dotsPerMeterY(), 11811);
    }
}

TEST(PictureSaving, FailedSaveKeepsTheExistingFile)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("keep-"));
    const PAImage picture(translucentPicture());
    // An extension that cannot be written, or one that is not recognised, must fail before the
    // existing file is touched.
    for (const char* name : {"old.gif", "old.xyz"}) {
        const QString path = writeFile(folder, QString::fromLatin1(name), QByteArray("precious"));
        EXPECT_FALSE(PAImage::ok(picture.saveToFile(path, 72.0f, 80)));
        EXPECT_EQ(readFile(path), QByteArray("precious"));
    }
    PAImage unloaded;
    // Saving a picture with no pixels must fail.
    EXPECT_FALSE(PAImage::ok(unloaded.save(folder + QStringLiteral("/none.png"))));
}

TEST(PicturePixels, CopiesAndScaledCopies)
{
    PAImage grey;
    // Creates a 3 × 2, 8-bit picture without alpha and fills every byte with 200.
    ASSERT_TRUE(grey.create(3, 2, 8, false));
    grey.image().fill(200);
    // A depth of -1 keeps the source depth, while 0 turns an 8-bit grey picture into 24 bits.
    EXPECT_EQ(grey.copy(-1)->bitsPerPixel(), 8);
    EXPECT_EQ(grey.copy(0)->bitsPerPixel(), 24);
    // Scaling a grey picture also gives 24 bits. Byte 3 of row 2 is the first channel of the
    // second pixel, and it stays 200 because the fill is uniform.
    const RefPtr<PAImage> greyScaled = grey.scaledCopy(6, 4);
    ASSERT_TRUE(greyScaled);
    EXPECT_EQ(greyScaled->bitsPerPixel(), 24);
    EXPECT_EQ(greyScaled->scanLine(2)[3], 200);

    const PAImage picture(translucentPicture());
    // With depth 0, a 32-bit picture with alpha keeps its alpha and its exact pixels.
    const RefPtr<PAImage> same = picture.copy(0);
    EXPECT_TRUE(same->hasAlpha());
    EXPECT_EQ(same->image(), picture.image());
    EXPECT_EQ(picture.copy(24)->bitsPerPixel(), 24);

    const RefPtr<PAImage> half = picture.scaledCopy(16, 4);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), (Size{16, 4}));
    EXPECT_TRUE(half->hasAlpha());
    // A width of zero or less gives a null copy instead of an empty picture.
    EXPECT_FALSE(picture.scaledCopy(0, 4));
    EXPECT_FALSE(picture.scaledCopy(-5, 4));
}

TEST(PicturePixels, FlipFillClearAndKeying)
{
    PAImage picture;
    ASSERT_TRUE(picture.create(2, 3, 24, false));
    // Byte 0 of a pixel holds 30, the third component given to packColor, so the first stored byte
    // is that component.
    picture.fill(packColor(10, 20, 30));
    EXPECT_EQ(picture.scanLine(2)[0], 30);
    picture.scanLine(0)[0] = 99;
    picture.flipVertically();
    // flipVertically swaps rows 0 and 2, so the byte changed in row 0 moves to row 2.
    EXPECT_EQ(picture.scanLine(2)[0], 99);
    EXPECT_EQ(picture.scanLine(0)[0], 30);

    // Only pixels whose colour exactly matches the key get the given alpha. The pixel changed to
    // 99 no longer matches, so it stays opaque.
    picture.setAlphaForColor(packColor(10, 20, 30), 0);
    ASSERT_TRUE(picture.hasAlpha());
    // A keyed pixel is stored premultiplied, so alpha 0 leaves all four bytes zero.
    EXPECT_EQ(storedPixel(picture, 1, 1), 0u);            // keyed out: no stray colour
    EXPECT_EQ(storedPixel(picture, 0, 2) >> 24, 255u);    // the changed pixel stays opaque
    EXPECT_EQ(storedPixel(picture, 0, 2) & 0xFF, 99u);

    PAImage alpha;
    ASSERT_TRUE(alpha.create(2, 2, 32, true));
    // clear takes a grey level and an alpha: 200 × 128 / 255 ≈ 100 (0x64) in each colour channel.
    alpha.clear(200, 128);
    EXPECT_EQ(storedPixel(alpha, 0, 0), 0x80646464u);
    // fill premultiplies too: red 255 at alpha 128 becomes 0x80.
    alpha.fill(0x80FF0000u);
    EXPECT_EQ(storedPixel(alpha, 1, 1), 0x80800000u);

    PAImage opaque;
    ASSERT_TRUE(opaque.create(2, 2, 32, false));
    // A new 32-bit picture without alpha starts as opaque black.
    EXPECT_EQ(storedPixel(opaque, 0, 0), 0xFF000000u);
    // A width of zero fails and leaves the picture unloaded, even though it was created
    // successfully before.
    EXPECT_FALSE(opaque.create(0, 2, 32, false));
    EXPECT_FALSE(opaque.isLoaded());
}

TEST(PicturePixels, SurfacePairsNest)
{
    PAImage picture;
    ASSERT_TRUE(picture.create(4, 4, 32, true));
    QPainter* first = picture.acquireSurface();
    // Surfaces are counted: a second acquire returns the same painter instead of opening another
    // one.
    QPainter* second = picture.acquireSurface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    first->fillRect(0, 0, 4, 4, Qt::red);
    picture.releaseSurface();
    picture.releaseSurface();
    // Once the count has reached zero, the extra release has no effect; the red fill is then
    // visible in the stored pixels.
    picture.releaseSurface();  // one too many: ignored
    EXPECT_EQ(storedPixel(picture, 2, 2), 0xFFFF0000u);
}

TEST(ResourcePictures, SharedPinnedAndThePlaceholder)
{
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("resources-"));
    QDir(root).mkpath(QStringLiteral("Images"));
    QImage icon(8, 6, QImage::Format_ARGB32);
    icon.fill(QColor(0, 200, 0, 100));
    ASSERT_TRUE(icon.save(root + QStringLiteral("/Images/icon.png")));
    setResourceRoot(root);

    // Resource pictures are cached by name: asking again returns the same object, pinned so it
    // cannot be unloaded.
    PAImage* found = PAImage::resourcePicture(u"icon.png"_pic);
    EXPECT_EQ(found, PAImage::resourcePicture(u"icon.png"_pic));
    EXPECT_TRUE(found->isPinned());
    EXPECT_EQ(found->size(), (Size{8, 6}));
    EXPECT_FALSE(found->unload());

    PAImage* missing = PAImage::resourcePicture(u"missing.png"_pic);
    // Every missing name maps to the one shared placeholder, a 128 × 128, 24-bit picture whose
    // centre byte is 0.
    EXPECT_EQ(missing, PAImage::resourcePicture(u"other-missing.png"_pic));
    EXPECT_EQ(missing, PAImage::placeholderPicture());
    EXPECT_EQ(missing->size(), (Size{128, 128}));
    EXPECT_EQ(missing->bitsPerPixel(), 24);
    EXPECT_TRUE(missing->isPinned());
    EXPECT_EQ(missing->scanLine(64)[64], 0);

    // A missing name is tried again: once the file exists it is found.
    ASSERT_TRUE(icon.save(root + QStringLiteral("/Images/missing.png")));
    // A missing name is not remembered, so the lookup finds the file once it exists.
    EXPECT_NE(PAImage::resourcePicture(u"missing.png"_pic), missing);

    // An absent or undecodable picture warns once, however often it is asked for.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    writeFile(root + QStringLiteral("/Images/Broken-Up.png"), "not a picture");
    for (int i = 0; i < 3; ++i) {
        // The _btn name with up() resolves to the file "Broken-Up.png", as the warning check below
        // shows.
        EXPECT_EQ(PAImage::resourcePicture(u"Broken-"_btn.up()), PAImage::placeholderPicture());
        PAImage::resourcePicture(u"never-there.png"_pic);
    }
    // The previous handler is put back before the assertions, so a failure does not leave this
    // handler installed.
    qInstallMessageHandler(previous);
    // Three rounds ask for two bad names, and each name may warn only once, so exactly two
    // warnings are expected.
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Broken-Up.png")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("never-there.png")));
    // Resets the process-wide root for the tests that follow.
    setResourceRoot(QString());
}

TEST(ResourcePictures, TwiceScaleFileWhenThereIsOne)
{
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("resources-"));
    QDir(root).mkpath(QStringLiteral("Images"));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(200, 0, 0, 255));
    ASSERT_TRUE(picture.save(root + QStringLiteral("/Images/pair.png")));
    ASSERT_TRUE(picture.scaled(16, 12).save(root + QStringLiteral("/Images/pair@2x.png")));
    ASSERT_TRUE(picture.save(root + QStringLiteral("/Images/single.png")));
    setResourceRoot(root);

    PAImage* pairOne = PAImage::resourcePicture(u"pair.png"_pic);
    // At scale 2 the "@2x" file is used and cached separately from the 1x picture, and it reports
    // scale 2.
    PAImage* pairTwo = PAImage::resourcePicture(u"pair.png"_pic, 2);
    EXPECT_EQ(pairOne->size(), (Size{8, 6}));
    EXPECT_EQ(pairOne->resourceScale(), 1);
    EXPECT_EQ(pairTwo->size(), (Size{16, 12}));
    EXPECT_EQ(pairTwo->resourceScale(), 2);
    EXPECT_TRUE(pairTwo->isPinned());
    EXPECT_EQ(pairTwo, PAImage::resourcePicture(u"pair.png"_pic, 2));

    // Without an "@2x" file the 1x picture stands in and says so.
    PAImage* singleTwo = PAImage::resourcePicture(u"single.png"_pic, 2);
    // Without an "@2x" file, the scale-2 request returns the very same object as the 1x request.
    EXPECT_EQ(singleTwo, PAImage::resourcePicture(u"single.png"_pic));
    EXPECT_EQ(singleTwo->resourceScale(), 1);

    // An absent name falls back to the placeholder at any scale, and the placeholder reports scale
    // 1.
    EXPECT_EQ(PAImage::resourcePicture(u"absent.png"_pic, 2), PAImage::placeholderPicture());
    EXPECT_EQ(PAImage::placeholderPicture()->resourceScale(), 1);
    setResourceRoot(QString());
}

TEST(ResourcePictures, UnsupportedFormatArtworkShips)
{
    // With no resource root set, this picture must come from the resources built into the program,
    // not from a folder.
    setResourceRoot(QString());
    PAImage* picture = PAImage::resourcePicture(u"exclamation_mark_unsupported_format.png"_pic);
    ASSERT_NE(picture, PAImage::placeholderPicture());
    EXPECT_EQ(picture->size(), (Size{128, 128}));
    EXPECT_TRUE(picture->hasAlpha());
    // The corner is fully transparent and the centre area is opaque, which shows the file's alpha
    // was kept.
    EXPECT_EQ(storedPixel(*picture, 0, 0) >> 24, 0u);     // transparent margin
    EXPECT_EQ(storedPixel(*picture, 64, 70) >> 24, 255u);  // the mark
}
