// The drag forms: what is decoded, what is refused, which files are opened.

#include "DragForms.h"
#include "NSDictionary.h"
#include "NSObject.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Palette items travel as one 32-bit integer. Decoding accepts only exactly four bytes that name
// an item, so 13 passes while -7, 99 and other lengths give an empty result.
TEST(DragForms, PaletteItemsAreExactlyFourLittleEndianBytes)
{
    // 13 is written low byte first.
    EXPECT_EQ(DragForms::encodePaletteItem(13), QByteArray::fromHex("0d000000"));
    EXPECT_EQ(DragForms::decodePaletteItem(DragForms::encodePaletteItem(13)), 13);
    // Four bytes from another program that name no palette item.
    EXPECT_FALSE(DragForms::decodePaletteItem(DragForms::encodePaletteItem(-7)));
    EXPECT_FALSE(DragForms::decodePaletteItem(DragForms::encodePaletteItem(99)));
    // Three and five bytes are both refused, although the first four bytes of the longer one are
    // the encoding of 13.
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray::fromHex("0d0000")));
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray::fromHex("0d00000000")));
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray()));
}

// The layout is the document's 16-byte RFC 4122 identity, a four-byte count, then four bytes per
// index, so three pages make 16 + 4 + 12 = 32 bytes.
TEST(DragForms, PageNumbersRoundTripWithinTheirDocument)
{
    const QUuid document = QUuid::createUuid();
    const QByteArray bytes = DragForms::encodePageNumbers(document, {4, 0, 2});
    ASSERT_EQ(bytes.size(), 16 + 4 + 3 * 4);
    EXPECT_EQ(bytes.left(16), document.toRfc4122());
    // After the identity come the count 3 and the first index 4, each little-endian.
    EXPECT_EQ(bytes.mid(16, 8), QByteArray::fromHex("0300000004000000"));
    // In a comic of five pages all three indexes fit, and they come back in the order given, not
    // sorted.
    EXPECT_EQ(DragForms::decodePageNumbers(bytes, document, 5), (QList<int>{4, 0, 2}));

    QMimeData data;
    data.setData(QString::fromLatin1(DragForms::kPageNumbersForm), bytes);
    EXPECT_TRUE(DragForms::hasPageNumbers(data));
    // pageNumbersOf reads the same bytes from mime data stored under the page-numbers form; null
    // data gives an empty result.
    EXPECT_EQ(DragForms::pageNumbersOf(&data, document, 5), (QList<int>{4, 0, 2}));
    // Not a form the page view takes.
    EXPECT_EQ(DragForms::kindOf(data), DragForms::Kind::None);
    EXPECT_FALSE(DragForms::pageNumbersOf(nullptr, document, 5));
}

// Another window's pages, damaged or hostile bytes: nothing is moved.
TEST(DragForms, PageNumbersAreRefusedUnlessExactlyThisDocumentsAndInRange)
{
    const QUuid document = QUuid::createUuid();
    const QByteArray good = DragForms::encodePageNumbers(document, {1, 2});
    // Rewrites only the count after the identity and keeps the two indexes, so the count and the
    // byte length disagree.
    const auto withCount = [&](quint32 count) {
        QByteArray bytes = good;
        qToLittleEndian<quint32>(count, bytes.data() + 16);
        return bytes;
    };
    // Each case carries one fault. The wrapping count 0x40000001 times four bytes is 2^32 + 4,
    // which a 32-bit product would cut to 4. A null identity is refused even when null is the
    // expected identity.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QUuid expected;
        int pageCount;
    } cases[] = {
        {"another document's pages", DragForms::encodePageNumbers(QUuid::createUuid(), {1, 2}), document, 5},
        {"a document without identity", DragForms::encodePageNumbers(QUuid(), {1}), QUuid(), 5},
        {"nothing", QByteArray(), document, 5},
        {"only the identity", document.toRfc4122(), document, 5},
        {"no pages", DragForms::encodePageNumbers(document, {}), document, 5},
        {"a count past the bytes", withCount(3), document, 5},
        {"a count short of the bytes", withCount(1), document, 5},
        {"a count that wraps a 32-bit size", withCount(0x40000001u), document, 5},
        {"the largest count", withCount(0xFFFFFFFFu), document, 5},
        {"a cut index", good.left(good.size() - 1), document, 5},
        {"bytes after the last index", good + QByteArray(1, '\0'), document, 5},
        {"an index past the last page", DragForms::encodePageNumbers(document, {1, 5}), document, 5},
        {"a negative index", DragForms::encodePageNumbers(document, {-1}), document, 5},
        {"an index in an empty comic", DragForms::encodePageNumbers(document, {0}), document, 0},
        {"a page twice", DragForms::encodePageNumbers(document, {2, 2}), document, 5},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DragForms::decodePageNumbers(c.bytes, c.expected, c.pageCount)) << c.what;
    // The good pages 1 and 2 need at least three pages: with three both fit, and with two, index 2
    // is past the last page.
    EXPECT_TRUE(DragForms::decodePageNumbers(good, document, 3));
    EXPECT_FALSE(DragForms::decodePageNumbers(good, document, 2));
}

TEST(DragForms, TemplatesRoundTripAndBadTextIsRefused)
{
    NSDictionary pageTemplate;
    pageTemplate.setObjectForKey(NSObject(QStringLiteral("Grey")), QStringLiteral("Style"));
    // Encoding and decoding round-trip through plist text. Decoding refuses cut XML, no bytes at
    // all, and text one byte over kMaxTemplateBytes even when it is only spaces.
    const RefPtr<NSDictionary> back = DragForms::decodePageTemplate(DragForms::encodePageTemplate(pageTemplate));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->objectForKey(QStringLiteral("Style")).stringValue(), QStringLiteral("Grey"));
    EXPECT_FALSE(DragForms::decodePageTemplate("<plist><dict><key>a</key>"));
    EXPECT_FALSE(DragForms::decodePageTemplate(QByteArray()));
    EXPECT_FALSE(DragForms::decodePageTemplate(QByteArray(DragForms::kMaxTemplateBytes + 1, ' ')));
}

TEST(DragForms, TheFormTakenFromMixedData)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});
    files.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(1));
    // File URLs win over the element form when both are present.
    EXPECT_EQ(DragForms::kindOf(files), DragForms::Kind::Files);
    QMimeData item;
    item.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(1));
    // Without URLs, the element form is read as a palette item, and copyPayload carries its bytes
    // unchanged.
    EXPECT_EQ(DragForms::kindOf(item), DragForms::Kind::PaletteItem);
    EXPECT_EQ(DragForms::copyPayload(item).bytes, DragForms::encodePaletteItem(1));
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text is not a form the page takes.
    EXPECT_EQ(DragForms::kindOf(text), DragForms::Kind::None);
}

// A comic document or any other file that is no picture is not the page's:
// the window under the page opens documents.
TEST(DragForms, FilesAreTakenOnlyWhenOneIsNamedAsALocalPicture)
{
    struct Case
    {
        QList<QUrl> urls;
        DragForms::Kind kind;
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/story.comicdoc"))}, DragForms::Kind::None},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))}, DragForms::Kind::None},
        {{QUrl(QStringLiteral("https://example.org/a.png"))}, DragForms::Kind::None},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/story.comicdoc")), QUrl::fromLocalFile(QStringLiteral("/tmp/B.PNG"))},
         DragForms::Kind::Files},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpeg"))}, DragForms::Kind::Files},
    };
    // Only local files with a picture extension count, in any letter case, and one such file among
    // others is enough; a web URL is refused even with a .png name.
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(DragForms::kindOf(data), c.kind) << c.urls.constFirst().toString().toStdString();
    }
}

TEST(DragForms, OnlyLocalRegularFilesAreOpened)
{
    // Builds a regular file, a link to it, two links pointing at each other, a named pipe, a link
    // to nothing and the folder itself; all but the folder are named like pictures, so the
    // extension alone would let them pass.
    const QDir folder(TestEnvironment::makeTempFolder(QStringLiteral("drag-forms")));
    const QString picture = folder.filePath(QStringLiteral("photo.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QString link = folder.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(picture, link));
    const QString loopA = folder.filePath(QStringLiteral("a.jpg"));
    const QString loopB = folder.filePath(QStringLiteral("b.jpg"));
    // a.jpg and b.jpg point at each other, so following them never reaches a file.
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QString fifo = folder.filePath(QStringLiteral("x.jpg"));
    // mkfifo makes a named pipe that only the owner can read and write; opening it for reading
    // would wait for a writer.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString dangling = folder.filePath(QStringLiteral("gone.jpg"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("missing.jpg")), dangling));

    const QStringList opened = DragForms::localRegularFiles({
        QUrl::fromLocalFile(picture),
        QUrl(QStringLiteral("http://example.com/photo.jpg")),
        QUrl::fromLocalFile(link),
        QUrl::fromLocalFile(loopA),
        QUrl::fromLocalFile(fifo),
        QUrl::fromLocalFile(dangling),
        QUrl::fromLocalFile(folder.path()),
    });
    // canonicalFilePath resolves links, including linked parent folders, so the picture and the
    // link both compare equal to this path.
    const QString canonical = QFileInfo(picture).canonicalFilePath();
    // Only the picture and the link to it remain, both resolved to the same path and both kept, in
    // input order; the web URL, the loop, the pipe, the dangling link and the folder are dropped.
    EXPECT_EQ(opened, (QStringList{canonical, canonical}));
}

} // namespace
