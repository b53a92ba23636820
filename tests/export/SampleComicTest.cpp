// The sample comic as an export draws it, page by page, against reviewed
// reference pictures; and its comic data file written, read and written
// again gives the same bytes in any locale.

#include "CSComic.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "ReferenceImage.h"
#include "SampleComic.h"
#include "TestEnvironment.h"
#include "XmlSupport.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <memory>

namespace {

struct ComicDeleter
{
    // Lets unique_ptr release a comic through CSComic::destroy rather than plain delete.
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

// Serialises the comic into an XML document and prints it to bytes. The tests compare these bytes
// exactly.
QByteArray xmlOf(const CSComic& comic)
{
    TiXmlDocument document;
    comic.toXml(&document);
    return XmlSupport::printDocument(document);
}

class SampleComicTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The generated pictures are written once for the whole suite. The folder path is held by
        // pointer so it can be made here and freed in TearDownTestSuite.
        s_images = new QString(TestEnvironment::makeTempFolder(QStringLiteral("sample")) + QStringLiteral("/Images"));
        ASSERT_TRUE(SampleComic::writeGeneratedPictures(*s_images));
    }
    static void TearDownTestSuite()
    {
        delete s_images;
        s_images = nullptr;
    }
    // Each call builds a new comic from the shared pictures, so changes one test makes to its
    // comic never reach another test.
    ComicPtr build() const { return ComicPtr(SampleComic::build(*s_images)); }

    static QString* s_images;
};

QString* SampleComicTest::s_images = nullptr;

} // namespace

TEST_F(SampleComicTest, PagesMatchTheirReferences)
{
    ComicPtr comic = build();
    ASSERT_EQ(comic->pageCount(), 3);
    PageRenderer renderer(*comic);
    for (int index = 0; index < comic->pageCount(); ++index) {
        RefPtr<PAImage> page = renderer.renderPage(index, 72.0f, false);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->width(), 612);
        EXPECT_EQ(page->height(), 792);
        // Pages drawn at 72 dpi are 612 by 792 pixels. They are compared with their reference in
        // premultiplied ARGB with tolerance 24.
        EXPECT_TRUE(matchesReference(page->image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                     QStringLiteral("sample_page_%1").arg(index + 1), 24));
    }
}

TEST_F(SampleComicTest, WriteReadWriteGivesTheSameBytesInAnyLocale)
{
    ComicPtr comic = build();
    const QByteArray written = xmlOf(*comic);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // The German locale writes decimals with a comma, so reading must not depend on it. Both
        // the C library and Qt default locales are switched, then set back to C after each pass so
        // later passes and tests start in C.
        const char* previous = std::setlocale(LC_ALL, locale);
        ASSERT_NE(previous, nullptr) << "locale missing (scripts/install-deps generates it)";
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        ComicPtr read(CSComic::comicFromXmlText(written));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->readProblems().isEmpty()) << read->readProblems().join('\n').toStdString();
        EXPECT_EQ(xmlOf(*read), written);
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
}

TEST_F(SampleComicTest, UsesEveryElementKind)
{
    ComicPtr comic = build();
    const QByteArray written = xmlOf(*comic);
    for (const char* type : {"panel", "image", "balloon", "subballoon", "balloontail", "caption", "lettering"})
        EXPECT_NE(written.indexOf(QByteArray("type=\"") + type + '"'), -1) << type;
    EXPECT_NE(written.indexOf("name=\"irregular\""), -1);
}

// A seventh of the paper, shadows shrunk with the page (the panels' are
// turned on here): drawn at the same size without the device scale, the
// shadows stand seven times too far out and blur seven times as wide.
TEST_F(SampleComicTest, ThumbnailsMatchTheirReferences)
{
    ComicPtr comic = build();
    comic->stylesheet()->setBoolForKey(true, QStringLiteral("Cell.DrawShadow"));
    PageRenderer renderer(*comic);
    for (int index = 0; index < comic->pageCount(); ++index) {
        RefPtr<PAImage> thumbnail = renderer.renderThumbnail(index);
        ASSERT_TRUE(thumbnail);
        // A seventh of 612 by 792 is about 87.4 by 113.1, giving an 87 by 113 pixel thumbnail.
        EXPECT_EQ(thumbnail->width(), 87);
        EXPECT_EQ(thumbnail->height(), 113);
        EXPECT_TRUE(matchesReference(thumbnail->image(), QStringLiteral("sample_thumbnail_%1").arg(index + 1), 24));

        // Drawing at the thumbnail's scale without the device scale must give different pixels, or
        // the thumbnail's own scaling would go untested.
        RefPtr<PAImage> unscaled = renderer.renderPage(index, 72.0f * PageRenderer::kThumbnailScale, true);
        ASSERT_TRUE(unscaled);
        EXPECT_NE(unscaled->image(), thumbnail->image());
    }
    // updateThumbnail stores a thumbnail on the page. An index equal to the page count is out of
    // range and must return false.
    ASSERT_TRUE(renderer.updateThumbnail(1));
    ASSERT_TRUE(comic->pageAt(1)->thumbnail());
    EXPECT_EQ(comic->pageAt(1)->thumbnail()->width(), 87);
    EXPECT_FALSE(renderer.updateThumbnail(comic->pageCount()));
}
