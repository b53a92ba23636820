// The document package: what a save stores and leaves out, what an open
// brings back, and that no failure on the way harms the file on disk or the
// document that is open.

#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "FailingDevice.h"
#include "PAImage.h"
#include "SaveFaultPlan.h"
#include "TarArchive.h"
#include "TemporaryRoot.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// A small PNG of one colour; its bytes are what the package must carry.
QString writePicture(const QString& path, QColor colour, int width = 24, int height = 16)
{
    // The EXPECT records a failed save without stopping the caller, which still gets the path;
    // mkpath makes the parent folders first.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// A thumbnail whose top half is red and bottom half blue, so a flip shows.
RefPtr<PAImage> twoToneThumbnail()
{
    // 8 by 10 pixels: rows 0 to 4 are red, rows 5 to 9 blue.
    QImage image(8, 10, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return RefPtr<PAImage>(new PAImage(image));
}

bool topIsRed(const PAImage& picture)
{
    // Reads the top-left pixel for red and the bottom-left pixel for blue, so an upside-down copy
    // fails.
    return qRed(picture.image().pixel(0, 0)) > 200 && qBlue(picture.image().pixel(0, picture.height() - 1)) > 200;
}

QStringList filesIn(const QString& folder)
{
    // Hidden files count too, so a leftover dot file would show; the names come sorted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class DocumentPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own folder, with the TemporaryRoot inside it, so the working folders
        // of different tests do not mix.
        place = TestEnvironment::makeTempFolder(QStringLiteral("documents"));
        root.reset(TemporaryRoot::makeForTesting(place + QStringLiteral("/temp")));
        // A fatal failure here keeps the test body from running when the root could not be made.
        ASSERT_TRUE(root->isValid());
    }

    // A comic of two pages; the first shows two pictures of files, a third
    // picture is in the table without being used. Page 1 has a thumbnail.
    std::unique_ptr<DocumentPackage> makeDocument()
    {
        // The package works in the fixture's root; the comic is 300 by 200, with two empty pages
        // before any picture is placed.
        auto document = std::make_unique<DocumentPackage>(*root);
        auto* comic = new CSComic(Size{300, 200});
        comic->addPage(new CSPage);
        comic->addPage(new CSPage);
        document->setComic(comic);
        // red and green keep the source paths, so tests can compare stored bytes with them; unused
        // is imported into the picture table but never placed on a page.
        red = writePicture(place + QStringLiteral("/sources/red.png"), Qt::red);
        green = writePicture(place + QStringLiteral("/sources/green.png"), Qt::green);
        const QString unused = writePicture(place + QStringLiteral("/sources/unused.png"), Qt::gray);
        redImage = showPicture(*document, red);
        greenImage = showPicture(*document, green);
        // Only its cache name is kept, so tests can later look for its file in the working folder.
        unusedName = document->importPicture(unused)->cacheName();
        // Only page 1 gets a thumbnail; page 2 has none.
        comic->pageAt(0)->setThumbnail(twoToneThumbnail().get());
        return document;
    }

    CSImageElement* showPicture(DocumentPackage& document, const QString& path)
    {
        // A null picture is recorded as a failure but still handed to the element, so the test
        // goes on.
        PAImage* picture = document.importPicture(path);
        EXPECT_NE(picture, nullptr);
        // The element is 60 by 40 at (10, 10) on the first page; both pictures land there, red
        // first.
        auto* element = new CSImageElement(Rect(10, 10, 60, 40));
        element->setPicture(picture);
        document.comic()->pageAt(0)->addChild(element);
        return element;
    }

    // The archive's files, unpacked afresh.
    QString unpacked(const QString& documentPath)
    {
        // Unpacks into a folder made for this call.
        const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("unpacked"));
        EXPECT_TRUE(TarArchive::unpackArchive(documentPath, folder));
        return folder;
    }

    QString place;
    std::unique_ptr<TemporaryRoot> root;
    // red and green are source paths and unusedName the cache name of the picture no page shows;
    // makeDocument sets all three.
    QString red, green, unusedName;
    CSImageElement* redImage = nullptr;
    CSImageElement* greenImage = nullptr;
};

TEST_F(DocumentPackageTest, SavingStoresTheUsedPicturesAndThumbnailsAndLeavesNoTemporaryFile)
{
    auto document = makeDocument();
    // Marked modified first, so the check after the save shows that saving clears the flag.
    document->setModified(true);
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path)) << document->lastError().toStdString();
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".comictmp")));
    EXPECT_TRUE(readFile(path).startsWith("pXnA0001"));

    const QString contents = unpacked(path);
    EXPECT_TRUE(QFileInfo(contents + QStringLiteral("/ComicData.pac")).isFile());
    // filesIn sorts, so the expected names are sorted too; the unused picture must not be among
    // them.
    const QStringList images = filesIn(contents + QStringLiteral("/Images"));
    QStringList expected{redImage->imageName(), greenImage->imageName()};
    expected.sort();
    EXPECT_EQ(images, expected);
    EXPECT_EQ(readFile(contents + QStringLiteral("/Images/") + redImage->imageName()), readFile(red));
    // Thumbnail files are numbered from 1, so the first page's file is Page_1.tif.
    EXPECT_EQ(filesIn(contents + QStringLiteral("/Thumbnails")), QStringList{QStringLiteral("Page_1.tif")});
    // The unused picture stays in the working folder for an undo.
    EXPECT_TRUE(QFileInfo::exists(document->workingFolder() + QStringLiteral("/Images/") + unusedName));
    EXPECT_TRUE(topIsRed(*document->comic()->pageAt(0)->thumbnail())) << "the page's thumbnail is not flipped";

    // A second package on the same root reads the file back.
    DocumentPackage reopened(*root);
    ASSERT_TRUE(reopened.openDocument(path)) << reopened.lastError().toStdString();
    const CSComic& comic = *reopened.comic();
    ASSERT_EQ(comic.pageCount(), 2);
    // The picture table read back holds the two used pictures, not the unused one.
    EXPECT_EQ(comic.pictures().size(), 2u);
    const CSElement* shown = comic.pageAt(0)->children().at(0);
    ASSERT_NE(shown->picture(), nullptr);
    EXPECT_FALSE(shown->picture()->isLoaded()) << "opening decodes no picture";
    EXPECT_TRUE(shown->picture()->isStoredInPackage());
    ASSERT_NE(comic.pageAt(0)->thumbnail(), nullptr);
    EXPECT_TRUE(topIsRed(*comic.pageAt(0)->thumbnail()));
    EXPECT_EQ(comic.pageAt(1)->thumbnail(), nullptr);
    EXPECT_FALSE(reopened.isModified());
}

TEST_F(DocumentPackageTest, ADeletedPictureLeavesTheArchiveAndReturnsAfterUndo)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    const QString name = redImage->imageName();

    // Removing the red element drops its picture from the next archive. Undo brings the element
    // back, and the save after it must find the picture again for the reopened element to load.
    document->comic()->pageAt(0)->removeChild(redImage);
    ASSERT_TRUE(document->saveDocument(path));
    EXPECT_FALSE(filesIn(unpacked(path) + QStringLiteral("/Images")).contains(name));

    document->undoManager().undo();
    ASSERT_TRUE(document->saveDocument(path));
    DocumentPackage reopened(*root);
    ASSERT_TRUE(reopened.openDocument(path));
    const CSElement* element = reopened.comic()->pageAt(0)->children().at(0);
    EXPECT_EQ(element->pictureName(), name);
    ASSERT_NE(element->picture(), nullptr);
    EXPECT_TRUE(PAImage::ok(element->picture()->reload()));
    // 24 is writePicture's default width, so the reload gave a real decoded picture.
    EXPECT_EQ(element->picture()->width(), 24);
}

TEST_F(DocumentPackageTest, AThumbnailThatIsGoneIsRemovedFromThePackage)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    // Page 1 loses its thumbnail and page 2 gains one, so the resave must delete Page_1.tif as
    // well as write Page_2.tif.
    document->comic()->pageAt(0)->setThumbnail(nullptr);
    document->comic()->pageAt(1)->setThumbnail(twoToneThumbnail().get());
    ASSERT_TRUE(document->saveDocument(path));
    EXPECT_EQ(filesIn(unpacked(path) + QStringLiteral("/Thumbnails")), QStringList{QStringLiteral("Page_2.tif")});
}

// A resave keeps the file of every thumbnail that has not changed (not even
// rewritten with the same bytes); a page with a new thumbnail, or a page
// that moved to another number, gets its file written.
TEST_F(DocumentPackageTest, UnchangedThumbnailsKeepTheirFilesAndChangedOnesAreWritten)
{
    auto document = makeDocument();
    document->comic()->pageAt(1)->setThumbnail(twoToneThumbnail().get());
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));

    DocumentPackage reopened(*root);
    ASSERT_TRUE(reopened.openDocument(path)) << reopened.lastError().toStdString();
    const QString thumbnails = reopened.workingFolder() + QStringLiteral("/Thumbnails/");
    // Returns the inode and the modification time in nanoseconds. A file written again gets a new
    // time and one replaced gets a new inode, so an unchanged pair shows it was left alone.
    const auto identity = [&](const char* name) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(thumbnails + QLatin1String(name)).constData(), &status), 0);
        return std::make_pair(status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
    };
    // A stored thumbnail file whose bytes no encoder would write: a rewrite shows.
    const QByteArray page1 = readFile(thumbnails + QStringLiteral("Page_1.tif")) + QByteArray("kept as it was");
    writeFile(thumbnails + QStringLiteral("Page_1.tif"), page1);
    const auto page1Before = identity("Page_1.tif");
    const QByteArray page2Before = readFile(thumbnails + QStringLiteral("Page_2.tif"));

    ASSERT_TRUE(reopened.saveDocument(path));
    // Same inode and time after the resave, and the archive carries the appended bytes, so the
    // file was reused, not re-encoded.
    EXPECT_EQ(identity("Page_1.tif"), page1Before);
    EXPECT_EQ(readFile(unpacked(path) + QStringLiteral("/Thumbnails/Page_1.tif")), page1);
    EXPECT_EQ(readFile(unpacked(path) + QStringLiteral("/Thumbnails/Page_2.tif")), page2Before);

    // Page 2 gets a new thumbnail: only its file changes.
    QImage green(8, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    // A green 8 by 10 picture replaces page 2's thumbnail; page 1's file must keep its identity.
    reopened.comic()->pageAt(1)->setThumbnail(RefPtr<PAImage>(new PAImage(green)).get());
    ASSERT_TRUE(reopened.saveDocument(path));
    EXPECT_EQ(identity("Page_1.tif"), page1Before);
    const QString contents = unpacked(path);
    EXPECT_EQ(readFile(contents + QStringLiteral("/Thumbnails/Page_1.tif")), page1);
    // Uniform green reads the same either way up, so no mirroring is needed here.
    EXPECT_EQ(QImage(contents + QStringLiteral("/Thumbnails/Page_2.tif")).pixel(2, 2), qRgb(0, 255, 0));

    // The thumbnails swap pages (as when pages move): both files are written
    // under their new numbers.
    const RefPtr<PAImage> first = reopened.comic()->pageAt(0)->thumbnail();
    reopened.comic()->pageAt(0)->setThumbnail(reopened.comic()->pageAt(1)->thumbnail());
    reopened.comic()->pageAt(1)->setThumbnail(first.get());
    ASSERT_TRUE(reopened.saveDocument(path));
    const QString swapped = unpacked(path);
    EXPECT_EQ(QImage(swapped + QStringLiteral("/Thumbnails/Page_1.tif")).pixel(2, 2), qRgb(0, 255, 0));
    // The test expects QImage to read the stored rows in reverse order, so mirrored() restores the
    // picture before topIsRed; page 2 now has page 1's red-over-blue thumbnail.
    EXPECT_TRUE(topIsRed(PAImage(QImage(swapped + QStringLiteral("/Thumbnails/Page_2.tif")).mirrored())));
}

// --- Thumbnails decoded only when asked for ---------------------------------------------

// Top half of the colour, bottom half black: the colour tells the page, the
// black half shows a flip.
RefPtr<PAImage> markedThumbnail(QColor colour)
{
    // 8 by 10 pixels: rows 0 to 4 in the colour, rows 5 to 9 black.
    QImage image(8, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, colour.rgb());
    return RefPtr<PAImage>(new PAImage(image));
}

// False for a null thumbnail. Checks (1, 1) for the colour and the second-last row for black, so a
// flipped picture fails.
bool showsMark(PAImage* thumbnail, QColor colour)
{
    return thumbnail && thumbnail->image().pixel(1, 1) == colour.rgb()
        && thumbnail->image().pixel(1, thumbnail->height() - 2) == qRgb(0, 0, 0);
}

// Each case runs with the thumbnails unpacked into the working folder and
// with them left in the document file.
class LazyThumbnailTest : public DocumentPackageTest, public ::testing::WithParamInterface<bool>
{
protected:
    // A saved comic of three pages marked red, green and blue; its
    // thumbnail files' bytes as stored.
    void SetUp() override
    {
        // The base SetUp makes place and root, which this setup needs before it can save.
        DocumentPackageTest::SetUp();
        DocumentPackage document(*root);
        auto* comic = new CSComic(Size{300, 200});
        document.setComic(comic);
        for (const QColor& colour : colours) {
            comic->addPage(new CSPage);
            // The page just added is the last one, so pageAt(pageCount() - 1) marks it.
            comic->pageAt(comic->pageCount() - 1)->setThumbnail(markedThumbnail(colour).get());
        }
        path = place + QStringLiteral("/Marked.comicdoc");
        ASSERT_TRUE(document.saveDocument(path)) << document.lastError().toStdString();
        const QString contents = unpacked(path);
        // stored[0], [1] and [2] are the stored bytes of the red, green and blue pages, Page_1 to
        // Page_3.
        for (int n = 1; n <= 3; ++n)
            stored.push_back(readFile(contents + QStringLiteral("/Thumbnails/Page_%1.tif").arg(n)));
    }

    QByteArray savedThumbnail(const QString& contents, int pageNumber)
    {
        return readFile(contents + QStringLiteral("/Thumbnails/Page_%1.tif").arg(pageNumber));
    }

    // colours[i] is the mark of page i + 1, in the order SetUp adds them.
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue};
    QString path;
    std::vector<QByteArray> stored;
};

TEST_P(LazyThumbnailTest, OpeningAndSavingDecodeNoThumbnailAndKeepTheirBytes)
{
    DocumentPackage reopened(*root);
    // true keeps the thumbnails in the document file and false unpacks them into the working
    // folder, as the instantiation's names say.
    reopened.setThumbnailsStayInFile(GetParam());
    ASSERT_TRUE(reopened.openDocument(path)) << reopened.lastError().toStdString();
    const QString resaved = place + QStringLiteral("/Resaved.comicdoc");
    ASSERT_TRUE(reopened.saveDocument(resaved));
    const QString contents = unpacked(resaved);
    for (int index = 0; index < 3; ++index) {
        const CSPage& page = *reopened.comic()->pageAt(index);
        ASSERT_NE(page.storedThumbnail(), nullptr);
        // Neither opening nor the resave decoded the thumbnail, and its bytes went out unchanged.
        EXPECT_FALSE(page.storedThumbnail()->isLoaded()) << "page " << index + 1;
        EXPECT_EQ(savedThumbnail(contents, index + 1), stored[size_t(index)]);
    }
    // Asked for, each comes with its pixels, top row first.
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(showsMark(reopened.comic()->pageAt(index)->thumbnail(), colours[size_t(index)]))
            << "page " << index + 1;
}

// Pages inserted, moved and removed: each thumbnail that only changed its
// page number goes to its new file as the bytes it had, undecoded, and
// still decodes to its own picture afterwards.
TEST_P(LazyThumbnailTest, ThumbnailsOfMovedPagesTakeTheirBytesAlong)
{
    DocumentPackage reopened(*root);
    reopened.setThumbnailsStayInFile(GetParam());
    ASSERT_TRUE(reopened.openDocument(path));
    CSComic& comic = *reopened.comic();
    comic.insertPageAtIndex(new CSPage, 0); // new, red, green, blue
    comic.movePage(3, 1);                   // new, blue, red, green
    ASSERT_TRUE(reopened.saveDocument(path));
    QString contents = unpacked(path);
    // Traced from the moves: the new page has no thumbnail, so Page_1 is absent; blue is page 2,
    // red page 3 and green page 4.
    EXPECT_FALSE(QFileInfo::exists(contents + QStringLiteral("/Thumbnails/Page_1.tif")));
    EXPECT_EQ(savedThumbnail(contents, 2), stored[2]);
    EXPECT_EQ(savedThumbnail(contents, 3), stored[0]);
    EXPECT_EQ(savedThumbnail(contents, 4), stored[1]);
    // Left in the file, the working folder holds no thumbnail files; unpacked, it holds the three.
    EXPECT_EQ(filesIn(reopened.workingFolder() + QStringLiteral("/Thumbnails")).size(), GetParam() ? 0 : 3)
        << "nothing is left beside the thumbnails";
    for (int index = 1; index < 4; ++index)
        EXPECT_FALSE(comic.pageAt(index)->storedThumbnail()->isLoaded());

    // The page of the red thumbnail is removed; its file now holds another
    // page's, yet the page an undo brings back still shows red.
    comic.removePageAtIndex(2); // new, blue, green
    // After removing red the pages are new, blue, green. Page_3.tif, which held red, now holds
    // green's bytes, and Page_4.tif is gone.
    ASSERT_TRUE(reopened.saveDocument(path));
    contents = unpacked(path);
    EXPECT_EQ(savedThumbnail(contents, 2), stored[2]);
    EXPECT_EQ(savedThumbnail(contents, 3), stored[1]);
    EXPECT_FALSE(QFileInfo::exists(contents + QStringLiteral("/Thumbnails/Page_4.tif")));
    // Undo puts the red page back at index 2; its thumbnail must still decode as red though its
    // old file was overwritten.
    reopened.undoManager().undo();
    ASSERT_EQ(comic.pageCount(), 4);
    EXPECT_TRUE(showsMark(comic.pageAt(1)->thumbnail(), Qt::blue));
    EXPECT_TRUE(showsMark(comic.pageAt(2)->thumbnail(), Qt::red));
    EXPECT_TRUE(showsMark(comic.pageAt(3)->thumbnail(), Qt::green));

    ASSERT_TRUE(reopened.saveDocument(path));
    // After the undo the pages are new, blue, red, green, so (index + 1) % 3 picks colours 2, 0
    // and 1 for indices 1 to 3.
    DocumentPackage again(*root);
    again.setThumbnailsStayInFile(GetParam());
    ASSERT_TRUE(again.openDocument(path));
    for (int index = 1; index < 4; ++index)
        EXPECT_TRUE(showsMark(again.comic()->pageAt(index)->thumbnail(), colours[size_t((index + 1) % 3)]))
            << "page " << index + 1;
}

// A thumbnail file that does not decode never stops the document opening;
// the page simply has no thumbnail once something asks, and the next save
// stores none for it.
TEST_P(LazyThumbnailTest, ADamagedThumbnailLeavesItsPageWithoutOne)
{
    const QString contents = unpacked(path);
    // Page 2's stored thumbnail is replaced by bytes that do not decode, and the folder is packed
    // again as a new document.
    writeFile(contents + QStringLiteral("/Thumbnails/Page_2.tif"), QByteArray("II*\0 not a thumbnail"));
    const QString damaged = place + QStringLiteral("/Damaged.comicdoc");
    ASSERT_TRUE(TarArchive::packFolder(contents, damaged));

    DocumentPackage open(*root);
    open.setThumbnailsStayInFile(GetParam());
    // The open must succeed; the damage shows only when page 2's thumbnail is asked for.
    ASSERT_TRUE(open.openDocument(damaged)) << open.lastError().toStdString();
    EXPECT_TRUE(showsMark(open.comic()->pageAt(0)->thumbnail(), Qt::red));
    EXPECT_EQ(open.comic()->pageAt(1)->thumbnail(), nullptr);
    // Once asked, the page drops the stored thumbnail too, so the save after it has nothing to
    // write for page 2.
    EXPECT_EQ(open.comic()->pageAt(1)->storedThumbnail(), nullptr);
    EXPECT_TRUE(showsMark(open.comic()->pageAt(2)->thumbnail(), Qt::blue));
    ASSERT_TRUE(open.saveDocument(damaged));
    EXPECT_EQ(filesIn(unpacked(damaged) + QStringLiteral("/Thumbnails")),
              (QStringList{QStringLiteral("Page_1.tif"), QStringLiteral("Page_3.tif")}));
}

// A page copied from an opened document carries a decoded copy of its thumbnail.
TEST_P(LazyThumbnailTest, ACopiedPageHasItsThumbnailDecoded)
{
    DocumentPackage open(*root);
    open.setThumbnailsStayInFile(GetParam());
    ASSERT_TRUE(open.openDocument(path));
    // Lets unique_ptr free the clone with CSElement::destroyTree instead of delete.
    struct TreeDeleter
    {
        void operator()(CSElement* element) const { CSElement::destroyTree(element); }
    };
    const std::unique_ptr<CSElement, TreeDeleter> copy(open.comic()->pageAt(2)->clone());
    // clone() returns a CSElement pointer; the cast checks that it is a page.
    auto* page = dynamic_cast<CSPage*>(copy.get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->storedThumbnail(), nullptr);
    // The copy's thumbnail is already decoded, though page 3 of the open document was never asked
    // for its own.
    EXPECT_TRUE(page->storedThumbnail()->isLoaded());
    EXPECT_TRUE(showsMark(page->thumbnail(), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Modes, LazyThumbnailTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the cases LeftInTheFile and Unpacked after the parameter.
                             return info.param ? "LeftInTheFile" : "Unpacked";
                         });

using ThumbnailsLeftInTheFileTest = LazyThumbnailTest;

// Saved over itself and elsewhere, the document keeps its thumbnails' bytes
// without one ever reaching the working folder, and each decodes from
// wherever the last save put it (the comic data grows with every save, so
// the thumbnails move within the file).
TEST_F(ThumbnailsLeftInTheFileTest, FollowTheDocumentFromFileToFile)
{
    // The TEST_F cases here share LazyThumbnailTest's SetUp but run once, with the thumbnails left
    // in the file.
    DocumentPackage open(*root);
    open.setThumbnailsStayInFile(true);
    ASSERT_TRUE(open.openDocument(path));
    const QString thumbnails = open.workingFolder() + QStringLiteral("/Thumbnails");
    // The Thumbnails folder exists, but the loop's check requires it to stay empty.
    EXPECT_TRUE(QFileInfo(thumbnails).isDir());
    // Saves over itself, then elsewhere, then back. A page is added each time, so the comic data,
    // and with it the thumbnails' place in the file, changes.
    for (const QString& target : {path, place + QStringLiteral("/Elsewhere.comicdoc"), path}) {
        SCOPED_TRACE(target.toStdString());
        open.comic()->addPage(new CSPage);
        ASSERT_TRUE(open.saveDocument(target)) << open.lastError().toStdString();
        EXPECT_TRUE(filesIn(thumbnails).isEmpty());
        const QString contents = unpacked(target);
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(savedThumbnail(contents, index + 1), stored[size_t(index)]) << "page " << index + 1;
            PAImage* thumbnail = open.comic()->pageAt(index)->thumbnail();
            EXPECT_TRUE(showsMark(thumbnail, colours[size_t(index)])) << "page " << index + 1;
            if (thumbnail) {
                // Unloading lets the next round decode again, from wherever that save put the
                // bytes.
                EXPECT_TRUE(thumbnail->unload());
            }
        }
    }
}

// Another program writing into the open document's file spoils the bytes
// left there: the next save leaves those thumbnails out (they are drawn
// again) rather than carry whatever the file holds now.
TEST_F(ThumbnailsLeftInTheFileTest, AreLeftOutWhenTheFileWasWrittenMeanwhile)
{
    DocumentPackage open(*root);
    open.setThumbnailsStayInFile(true);
    ASSERT_TRUE(open.openDocument(path));
    // Page 1's pixels are in memory before the file changes.
    EXPECT_TRUE(showsMark(open.comic()->pageAt(0)->thumbnail(), Qt::red));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Writes one zero byte over the file's last byte: the length stays, but the file has been
        // written since the open.
        ASSERT_TRUE(file.seek(file.size() - 1));
        ASSERT_EQ(file.write("\0", 1), 1);
    }
    const QString resaved = place + QStringLiteral("/Resaved.comicdoc");
    ASSERT_TRUE(open.saveDocument(resaved)) << open.lastError().toStdString();
    const QString contents = unpacked(resaved);
    // Only page 1, decoded before the write, is saved; pages 2 and 3 are left out.
    EXPECT_EQ(filesIn(contents + QStringLiteral("/Thumbnails")), QStringList{QStringLiteral("Page_1.tif")});
    // Read back mirrored because the stored rows come in reverse order, so showsMark sees red on
    // top.
    const RefPtr<PAImage> saved(new PAImage(QImage(contents + QStringLiteral("/Thumbnails/Page_1.tif")).mirrored()));
    EXPECT_TRUE(showsMark(saved.get(), Qt::red));
    // In memory too, the pages whose bytes were spoiled now have no thumbnail.
    EXPECT_EQ(open.comic()->pageAt(1)->thumbnail(), nullptr);
    EXPECT_EQ(open.comic()->pageAt(2)->thumbnail(), nullptr);
}

// A picture whose source is its own stored file, spelled another way, must
// not be deleted before it is copied onto itself.
TEST_F(DocumentPackageTest, APictureAlreadyInThePackageIsRecognisedByFileIdentity)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    DocumentPackage reopened(*root);
    ASSERT_TRUE(reopened.openDocument(path));
    PAImage* picture = reopened.comic()->pictureNamed(redImage->imageName());
    ASSERT_NE(picture, nullptr);
    // Marks the picture as not stored and points its source at its own stored file through
    // Images/../Images//. The two paths then differ as text, so only comparing file identity shows
    // they are one file.
    picture->setStoredInPackage(false);
    picture->setSourcePath(reopened.workingFolder() + QStringLiteral("/Images/../Images//") + picture->cacheName());
    ASSERT_TRUE(reopened.saveDocument(path)) << reopened.lastError().toStdString();
    // The stored file still holds the red source's bytes, so it was not deleted before being
    // copied onto itself.
    EXPECT_EQ(readFile(unpacked(path) + QStringLiteral("/Images/") + picture->cacheName()), readFile(red));
}

// --- Failures ---------------------------------------------------------------------------

// Fails the archive's n-th write, as a full disk or a lost share would.
class FailingDocument : public DocumentPackage
{
public:
    using DocumentPackage::DocumentPackage;
    // At -1 the writes of one archive are counted before it is written for real; at 0 or more,
    // that write fails.
    int failAtWrite = -1;
    int writesSeen = 0;

protected:
    bool writeArchive(QIODevice& out, const QSet<QString>& leaveOut) override
    {
        if (failAtWrite < 0) {
            // A counting pass into a device that does not fail learns how many writes an archive
            // takes. The real pass follows, so in this mode each save builds the archive twice.
            FailingDevice counter(1 << 30);
            DocumentPackage::writeArchive(counter, leaveOut);
            // writesSeen comes from the counting pass, before the real write starts.
            writesSeen = counter.writesSeen();
            return DocumentPackage::writeArchive(out, leaveOut);
        }
        // From then on, the n-th write of each save fails.
        FailingDevice failing(failAtWrite);
        return DocumentPackage::writeArchive(failing, leaveOut);
    }
};

// Writes through /dev/full: every write of the archive meets a full disk.
class DiskFullDocument : public DocumentPackage
{
public:
    using DocumentPackage::DocumentPackage;

protected:
    bool writeArchive(QIODevice& out, const QSet<QString>& leaveOut) override
    {
        // /dev/full takes no byte: each write fails with ENOSPC. If it cannot be opened, the
        // archive goes to out as usual.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return DocumentPackage::writeArchive(out, leaveOut);
        return DocumentPackage::writeArchive(full, leaveOut);
    }
};

TEST_F(DocumentPackageTest, AFailedWriteLeavesTheFileAsItWasAndTheDocumentModified)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    const QByteArray before = readFile(path);

    FailingDocument failing(*root);
    // takeComic moves the comic over, and the extra page makes this archive differ from the one
    // saved before.
    failing.setComic(document->takeComic());
    failing.comic()->addPage(new CSPage);
    // With failAtWrite at -1 this save succeeds and sets writesSeen.
    ASSERT_TRUE(failing.saveDocument(place + QStringLiteral("/Other.comicdoc")));
    ASSERT_GT(failing.writesSeen, 5);
    for (int n = 0; n < failing.writesSeen; ++n) {
        failing.failAtWrite = n;
        // Marked modified before each try, so a failed save shows that it leaves the flag set.
        failing.setModified(true);
        EXPECT_FALSE(failing.saveDocument(path)) << "failure at write " << n;
        EXPECT_TRUE(failing.isModified());
        // The file must still hold the bytes of the first good save, whichever write failed.
        EXPECT_EQ(readFile(path), before) << "failure at write " << n;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".comictmp")));
    }

    DiskFullDocument full(*root);
    // The comic moves on again, to a package whose every write fails.
    full.setComic(failing.takeComic());
    full.setModified(true);
    EXPECT_FALSE(full.saveDocument(path));
    EXPECT_FALSE(full.lastError().isEmpty());
    EXPECT_TRUE(full.isModified());
    EXPECT_EQ(readFile(path), before);

    // A first save that fails leaves nothing behind.
    const QString fresh = place + QStringLiteral("/Fresh.comicdoc");
    // No earlier file exists at this path: a failed first save must leave neither it nor its
    // temporary.
    EXPECT_FALSE(full.saveDocument(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral(".comictmp")));
}

TEST_F(DocumentPackageTest, APictureThatCannotBeCopiedFailsTheSaveOnlyWhenAPageUsesIt)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    writeFile(path, "the old document");
    // The unused picture's source is removed; since no page shows it, the save must not need it.
    QFile::remove(place + QStringLiteral("/sources/unused.png"));
    ASSERT_TRUE(document->saveDocument(path)) << "an unused picture's missing file does not matter";

    const QByteArray saved = readFile(path);
    const QString missing = place + QStringLiteral("/sources/blue.png");
    writePicture(missing, Qt::blue);
    // The picture is placed on page 1, then its source is deleted before any save stored it. Now
    // the save must fail, name that path, and leave the earlier save's bytes.
    showPicture(*document, missing);
    QFile::remove(missing);
    EXPECT_FALSE(document->saveDocument(path));
    EXPECT_TRUE(document->lastError().contains(missing)) << document->lastError().toStdString();
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(DocumentPackageTest, AFailedOpenKeepsTheDocumentThatIsOpen)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    DocumentPackage open(*root);
    // The open package whose state each failed open below must keep.
    ASSERT_TRUE(open.openDocument(path));
    const CSComic* comic = open.comic();
    const QString folder = open.workingFolder();

    const QString garbage = place + QStringLiteral("/garbage.comicdoc");
    // 3000 bytes of x: not an archive at all.
    writeFile(garbage, QByteArray(3000, 'x'));
    const QString noComic = place + QStringLiteral("/nocomic.comicdoc");
    writeFile(place + QStringLiteral("/nocomic/readme.txt"), "no comic here");
    ASSERT_TRUE(TarArchive::packFolder(place + QStringLiteral("/nocomic"), noComic));
    for (const QString& bad : {garbage, noComic, place + QStringLiteral("/missing.comicdoc")}) {
        SCOPED_TRACE(bad.toStdString());
        // The callback would accept salvage, yet none of these three files opens.
        EXPECT_FALSE(open.openDocument(bad, [] { return true; }));
        EXPECT_FALSE(open.lastError().isEmpty());
        EXPECT_EQ(open.comic(), comic);
        EXPECT_EQ(open.workingFolder(), folder);
        // The package keeps its comic, working folder and file path exactly as before each
        // failure.
        EXPECT_EQ(open.filePath(), path);
    }
    // The pictures still read from the folder that was kept.
    EXPECT_TRUE(PAImage::ok(comic->pageAt(0)->children().at(0)->picture()->reload()));
}

TEST_F(DocumentPackageTest, ADamagedFileOpensOnlyWhenTheUserAgrees)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    QByteArray bytes = readFile(path);
    // Cut inside the pictures: the comic data, packed first, is whole.
    const QString cut = place + QStringLiteral("/Cut.comicdoc");
    writeFile(cut, bytes.left(bytes.size() - 1024 - 600));

    int asked = 0;
    DocumentPackage refused(*root);
    // The refusing callback is asked exactly once, and the refusal leaves the package without a
    // comic.
    EXPECT_FALSE(refused.openDocument(cut, [&] { ++asked; return false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refused.comic(), nullptr);
    EXPECT_FALSE(refused.openDocument(cut)) << "without a question a damaged file is refused";

    DocumentPackage salvaged(*root);
    EXPECT_TRUE(salvaged.openDocument(cut, [&] { ++asked; return true; }));
    EXPECT_EQ(asked, 2);
    ASSERT_NE(salvaged.comic(), nullptr);
    // Salvage keeps both pages of the comic data.
    EXPECT_EQ(salvaged.comic()->pageCount(), 2);
}

// A damaged file is offered for salvage only when its comic data reads;
// from anything else nothing usable comes, and it is refused at once with
// what is wrong with it.
TEST_F(DocumentPackageTest, ABadFileIsRefusedWithItsProblemAndAskedAboutOnlyWhenSomethingCanBeShown)
{
    auto document = makeDocument();
    const QString good = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(good));
    const QByteArray bytes = readFile(good);
    // Writes content to a file under place and returns its path, for the cases below.
    const auto file = [this](const char* name, const QByteArray& content) {
        const QString path = place + u'/' + QLatin1String(name);
        writeFile(path, content);
        return path;
    };
    writeFile(place + QStringLiteral("/nocomic/readme.txt"), "no comic here");
    const QString noComic = place + QStringLiteral("/nocomic.comicdoc");
    ASSERT_TRUE(TarArchive::packFolder(place + QStringLiteral("/nocomic"), noComic));
    const QString folder = place + QStringLiteral("/folder.comicdoc");
    ASSERT_TRUE(QDir().mkpath(folder));

    using Problem = DocumentPackage::OpenProblem;
    struct Case
    {
        const char* what;
        QString path;
        bool answer;
        Problem problem;
        bool asked;
    };
    // The comic data is packed first: its bytes start after the signature and one header.
    const int comicData = 8 + TarArchive::kBlockSize;
    // The rows run in order, and the last reuses cut.comicdoc, written by the row before it. Only
    // the two cut-in-the-pictures rows are asked, and only the one answering yes opens; comicData
    // + 40 keeps 40 bytes of the comic data.
    const Case cases[] = {
        {"missing", place + QStringLiteral("/missing.comicdoc"), true, Problem::Missing, false},
        {"a folder", folder, true, Problem::Folder, false},
        {"zero bytes", file("empty.comicdoc", ""), true, Problem::Empty, false},
        {"the signature only", file("signature.comicdoc", bytes.left(8)), true, Problem::NotADocument, false},
        {"cut in the first header", file("header.comicdoc", bytes.left(300)), true, Problem::NotADocument, false},
        {"a picture", file("picture.comicdoc", readFile(red)), true, Problem::NotADocument, false},
        {"text", file("text.comicdoc", "not a comic\n"), true, Problem::NotADocument, false},
        {"cut in the comic data", file("cutdata.comicdoc", bytes.left(comicData + 40)), true, Problem::NoComicData, false},
        {"a package without comic data", noComic, true, Problem::NoComicData, false},
        {"cut in the pictures, declined", file("cut.comicdoc", bytes.left(bytes.size() - 1024 - 600)), false,
         Problem::Damaged, true},
        {"cut in the pictures, taken", place + QStringLiteral("/cut.comicdoc"), true, Problem::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentPackage open(*root);
        int asked = 0;
        // The callback counts its calls and gives the row's answer.
        const bool opened = open.openDocument(c.path, [&] { ++asked; return c.answer; });
        EXPECT_EQ(open.lastOpenProblem(), c.problem) << open.lastError().toStdString();
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        // A file opens exactly when its row expects no problem, and only then does the package
        // hold a comic.
        EXPECT_EQ(opened, c.problem == Problem::None);
        EXPECT_EQ(open.comic() != nullptr, opened);
        // An opened row must show both pages; a failed one must give a reason.
        if (opened)
            EXPECT_EQ(open.comic()->pageCount(), 2);
        else
            EXPECT_FALSE(open.lastError().isEmpty());
        // Without a question the problem is the same, and a damaged file is refused.
        DocumentPackage unasked(*root);
        EXPECT_FALSE(unasked.openDocument(c.path));
        // Without a callback, the row that opened with a yes reports Damaged instead; every other
        // row keeps its problem.
        EXPECT_EQ(unasked.lastOpenProblem(), c.problem == Problem::None ? Problem::Damaged : c.problem);
    }
}

// A working folder that takes no more (a full disk) is not the document's
// damage: no question, no salvage, the file and reason in the error, and the
// open document stays.
TEST_F(DocumentPackageTest, AnOpenThatCannotWriteItsWorkingFolderIsNotDamage)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    DocumentPackage open(*root);
    ASSERT_TRUE(open.openDocument(path));
    const CSComic* comic = open.comic();
    // Each round has SaveFaultPlan fail a write of the open at a different n.
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        int asked = 0;
        {
            // The plan exists only inside this block, around the open.
            const SaveFaultPlan plan(SaveFaultPlan::Step::Write, n);
            EXPECT_FALSE(open.openDocument(path, [&] { ++asked; return true; }));
            ASSERT_TRUE(plan.hasFailed());
        }
        // A write failure is not treated as damage: the salvage callback is never reached.
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(open.lastFailure().isWriteFailure());
        EXPECT_EQ(open.lastError(), open.lastFailure().message());
        // The message names the temporary root, where the write failed, rather than the document.
        EXPECT_TRUE(open.lastError().startsWith(QStringLiteral("cannot write ") + root->path()))
            << open.lastError().toStdString();
        EXPECT_FALSE(open.lastError().contains(QStringLiteral("damaged")));
        EXPECT_EQ(open.comic(), comic);
    }
}

TEST_F(DocumentPackageTest, APackageWithoutThumbnailsOpensWithoutThem)
{
    const QString folder = place + QStringLiteral("/bare");
    auto document = makeDocument();
    // saveToFile writes only the comic data. Packing just that file gives a package with no Images
    // or Thumbnails folders, named with an upper-case extension.
    ASSERT_TRUE(document->comic()->saveToFile(place + QStringLiteral("/data.pac")));
    writeFile(folder + QStringLiteral("/ComicData.pac"), readFile(place + QStringLiteral("/data.pac")));
    const QString path = place + QStringLiteral("/Bare.COMICDOC");
    ASSERT_TRUE(TarArchive::packFolder(folder, path));
    DocumentPackage open(*root);
    ASSERT_TRUE(open.openDocument(path));
    EXPECT_EQ(open.comic()->pageCount(), 2);
    EXPECT_EQ(open.comic()->pageAt(0)->thumbnail(), nullptr);
    // The pictures are missing: the elements keep their names.
    EXPECT_EQ(open.comic()->pageAt(0)->children().at(0)->pictureName(), redImage->imageName());
}

// --- Names and folders ------------------------------------------------------------------

TEST(DocumentPath, EndsInComicdocInAnyCase)
{
    const struct
    {
        const char* path;
        bool document;
    } cases[] = {
        {"a.comicdoc", true},     {"/x/B.COMICDOC", true}, {"c.ComicDoc", true},
        {"a.comicdoc.txt", false}, {"comicdoc", false},    {"a.xml", false},
    };
    // Only the final extension counts, in any letter case; a bare comicdoc with no dot is not a
    // document.
    for (const auto& c : cases)
        EXPECT_EQ(DocumentPackage::isDocumentPath(QString::fromLatin1(c.path)), c.document) << c.path;

    // A link is resolved to its target first.
    const QString place = TestEnvironment::makeTempFolder(QStringLiteral("links"));
    writeFile(place + QStringLiteral("/real.comicdoc"), "x");
    ASSERT_TRUE(QFile::link(place + QStringLiteral("/real.comicdoc"), place + QStringLiteral("/shortcut")));
    // shortcut has no extension of its own; it passes because its target ends in .comicdoc.
    EXPECT_TRUE(DocumentPackage::isDocumentPath(place + QStringLiteral("/shortcut")));
}

TEST(StorablePictureName, FitsTheArchiveStaysUniqueAndKeepsItsExtension)
{
    // The source name is 154 bytes; whatever the cut, the result must fit the limit and keep .png.
    const QString longName = QString(150, u'p') + QStringLiteral(".png");
    const QString first = DocumentPackage::storablePictureName(longName, {});
    EXPECT_LE(first.toUtf8().size(), DocumentPackage::kMaxPictureNameBytes);
    EXPECT_TRUE(first.endsWith(QStringLiteral(".png")));
    // With the first name taken, the same source must get another name that still fits.
    const QString second = DocumentPackage::storablePictureName(longName, {first});
    EXPECT_NE(second, first);
    EXPECT_LE(second.toUtf8().size(), DocumentPackage::kMaxPictureNameBytes);

    // Two-byte letters are not cut in half.
    const QString umlauts = DocumentPackage::storablePictureName(QString(80, QChar(0xE4)) + QStringLiteral(".jpg"), {});
    EXPECT_LE(umlauts.toUtf8().size(), DocumentPackage::kMaxPictureNameBytes);
    EXPECT_EQ(QString::fromUtf8(umlauts.toUtf8()), umlauts);

    EXPECT_EQ(DocumentPackage::storablePictureName(QStringLiteral("photo.jpg"), {}), QStringLiteral("photo.jpg"));
    // A taken name gets ~1 before its extension; a leading dot and a backslash each become an
    // underscore.
    EXPECT_EQ(DocumentPackage::storablePictureName(QStringLiteral("photo.jpg"), {QStringLiteral("photo.jpg")}),
              QStringLiteral("photo~1.jpg"));
    EXPECT_EQ(DocumentPackage::storablePictureName(QStringLiteral(".hidden.png"), {}), QStringLiteral("_hidden.png"));
    EXPECT_EQ(DocumentPackage::storablePictureName(QStringLiteral("a\\b.png"), {}), QStringLiteral("a_b.png"));
}

TEST_F(DocumentPackageTest, APictureWithALongFileNameIsStoredUnderAShortOne)
{
    auto document = makeDocument();
    const QString source = writePicture(place + QStringLiteral("/sources/") + QString(120, u'n') + QStringLiteral(".png"),
                                        Qt::magenta);
    PAImage* picture = document->importPicture(source, false);
    ASSERT_NE(picture, nullptr);
    // The stored name, not the 124-character source name, is what must fit.
    EXPECT_LE(picture->cacheName().toUtf8().size(), DocumentPackage::kMaxPictureNameBytes);
    auto* element = new CSImageElement(Rect(0, 0, 20, 20));
    element->setPicture(picture);
    document->comic()->pageAt(1)->addChild(element);
    const QString path = place + QStringLiteral("/Long.comicdoc");
    ASSERT_TRUE(document->saveDocument(path)) << document->lastError().toStdString();
    DocumentPackage reopened(*root);
    ASSERT_TRUE(reopened.openDocument(path));
    const CSElement* read = reopened.comic()->pageAt(1)->children().at(0);
    ASSERT_NE(read->picture(), nullptr);
    // The reload shows that the shortened name is the one stored in the archive and read back.
    EXPECT_TRUE(PAImage::ok(read->picture()->reload()));
}

TEST_F(DocumentPackageTest, FoldersArePerDocumentAndGoAtExit)
{
    // Other packages may already be open, so the counts are taken relative to this one.
    const int before = DocumentPackage::openDocumentCount();
    QString working, cache;
    {
        DocumentPackage first(*root);
        DocumentPackage second(*root);
        EXPECT_EQ(DocumentPackage::openDocumentCount(), before + 2);
        EXPECT_NE(first.documentNumber(), second.documentNumber());
        working = first.workingFolder();
        cache = first.pictureCacheFolder();
        // The cache sits under ImageCache/doc<number>, and the working folder starts with
        // doc<number>- in the root; the number differs per package.
        EXPECT_EQ(cache, root->path() + QStringLiteral("/ImageCache/doc%1").arg(first.documentNumber()));
        EXPECT_TRUE(working.startsWith(root->path() + QStringLiteral("/doc%1-").arg(first.documentNumber())));
        EXPECT_NE(second.workingFolder(), working);
    }
    EXPECT_EQ(DocumentPackage::openDocumentCount(), before);
    // Destroying the packages leaves their folders; only removeAtExit clears them.
    EXPECT_TRUE(QFileInfo(working).isDir()) << "kept until the program ends";
    root->removeAtExit();
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_FALSE(QFileInfo::exists(cache));
}

} // namespace

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat info;
    // Gives 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(DocumentPackageTest, ASnapshotHoldsTheComicAndItsPicturesAndReopensAsTheModifiedOriginal)
{
    auto document = makeDocument();
    const QString path = place + QStringLiteral("/Comic.comicdoc");
    ASSERT_TRUE(document->saveDocument(path));
    const QByteArray saved = readFile(path);
    // Removed after the save, so the snapshot holds an edit that the file lacks.
    document->comic()->pageAt(0)->removeChild(greenImage);
    document->setModified(true);

    const QString snapshot = TestEnvironment::makeTempFolder(QStringLiteral("snapshot"));
    ASSERT_TRUE(document->writeSnapshot(snapshot)) << document->lastError().toStdString();
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(document->filePath(), path);
    EXPECT_EQ(readFile(path), saved) << "the document's file is not touched";
    EXPECT_EQ(filesIn(snapshot + QStringLiteral("/Images")), QStringList{redImage->imageName()})
        << "only pictures a page uses";
    const QString redInSnapshot = snapshot + QStringLiteral("/Images/") + redImage->imageName();
    // Equal inodes mean the snapshot's file is a hard link to the working folder's.
    EXPECT_EQ(inodeOf(redInSnapshot),
              inodeOf(document->workingFolder() + QStringLiteral("/Images/") + redImage->imageName()))
        << "linked, not copied, on one file system";

    // A later snapshot writes the comic again but leaves the pictures it holds.
    const ino_t before = inodeOf(redInSnapshot);
    const QString blue = writePicture(place + QStringLiteral("/sources/blue.png"), Qt::blue);
    CSImageElement* blueImage = showPicture(*document, blue);
    ASSERT_TRUE(document->writeSnapshot(snapshot));
    EXPECT_EQ(inodeOf(redInSnapshot), before);
    EXPECT_EQ(readFile(snapshot + QStringLiteral("/Images/") + blueImage->imageName()), readFile(blue))
        << "a picture not stored yet is stored as a save stores it";
    EXPECT_EQ(QDir(snapshot).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ComicData.pac")})
        << "nothing half-written is left";

    DocumentPackage recovered(*root);
    // The second argument becomes the recovered document's file path, and the document starts out
    // modified.
    ASSERT_TRUE(recovered.openSnapshot(snapshot, path)) << recovered.lastError().toStdString();
    EXPECT_TRUE(recovered.isModified());
    EXPECT_EQ(recovered.filePath(), path);
    const CSComic& comic = *recovered.comic();
    ASSERT_EQ(comic.pageCount(), 2);
    EXPECT_EQ(comic.pageAt(0)->children().size(), 2u) << "the edit after the save is there";
    // Snapshots carry no thumbnails.
    EXPECT_EQ(comic.pageAt(0)->thumbnail(), nullptr);
    for (const CSElement* element : comic.pageAt(0)->children()) {
        ASSERT_NE(element->picture(), nullptr);
        EXPECT_TRUE(PAImage::ok(element->picture()->reload())) << element->pictureName().toStdString();
    }
    // The snapshot's comic data is read before the recovered document is saved, to show the save
    // does not write to it.
    const QByteArray setData = readFile(snapshot + QStringLiteral("/ComicData.pac"));
    recovered.comic()->pageAt(1)->addChild(new CSImageElement(Rect(0, 0, 10, 10)));
    ASSERT_TRUE(recovered.saveDocument(place + QStringLiteral("/Recovered.comicdoc")));
    EXPECT_EQ(readFile(snapshot + QStringLiteral("/ComicData.pac")), setData) << "saving never writes into the set";
    QFile::remove(redInSnapshot);
    EXPECT_TRUE(PAImage::ok(comic.pageAt(0)->children().at(0)->picture()->reload()))
        << "the recovered document keeps its own copy when the set goes";
}

TEST_F(DocumentPackageTest, ASnapshotThatDoesNotReadLeavesTheOpenDocumentAsItWas)
{
    auto document = makeDocument();
    CSComic* before = document->comic();
    const QString empty = TestEnvironment::makeTempFolder(QStringLiteral("snapshot"));
    // An empty folder has no ComicData.pac to read.
    EXPECT_FALSE(document->openSnapshot(empty, QStringLiteral("/a.comicdoc")));
    EXPECT_FALSE(document->lastError().isEmpty());

    const QString garbage = TestEnvironment::makeTempFolder(QStringLiteral("snapshot"));
    QFile data(garbage + QStringLiteral("/ComicData.pac"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("not a comic");
    data.close();
    EXPECT_FALSE(document->openSnapshot(garbage, QStringLiteral("/a.comicdoc")));
    EXPECT_EQ(document->comic(), before);
    // The document was never saved, so its file path stays empty after the failed recovery.
    EXPECT_TRUE(document->filePath().isEmpty());
}

// The copying half of a snapshot runs without the comic (on a worker): until
// it has copied every picture the folder's earlier comic data stays, and a
// copy that is stopped or loses its source leaves that snapshot whole.
TEST_F(DocumentPackageTest, ASnapshotsFilesAreCopiedApartAndAFailedCopyKeepsTheEarlierSnapshot)
{
    auto document = makeDocument();
    const QString snapshot = TestEnvironment::makeTempFolder(QStringLiteral("snapshot"));
    const QString data = snapshot + QStringLiteral("/ComicData.pac");
    const QString images = snapshot + QStringLiteral("/Images/");
    ASSERT_TRUE(writeFile(data, "earlier snapshot"));

    enum class End { Written, Cancelled, SourceGone };
    // Written runs last, so the two failing rounds before it meet the earlier snapshot's data
    // still in place.
    for (const End end : {End::Cancelled, End::SourceGone, End::Written}) {
        SCOPED_TRACE(int(end));
        DocumentPackage::SnapshotFiles files;
        // prepareSnapshot captures what to copy while the comic is at hand; write then copies
        // apart from the comic.
        ASSERT_TRUE(document->prepareSnapshot(snapshot, files)) << document->lastError().toStdString();
        EXPECT_EQ(files.pictureCount(), 2) << "the pictures a page uses, not the unused one";
        EXPECT_TRUE(filesIn(images).isEmpty()) << "nothing copied while the comic is captured";
        EXPECT_EQ(readFile(data), QByteArray("earlier snapshot"));

        // Not saved yet: the pictures are copied from their own files.
        const QString redWorking = red;
        const QString redAside = place + QStringLiteral("/red-aside");
        // Set before write in the Cancelled round, so that copy stops.
        std::atomic_bool cancelled = end == End::Cancelled;
        if (end == End::SourceGone) {
            // Moved away for SourceGone and put back afterwards, so the Written round finds it.
            ASSERT_TRUE(QFile::rename(redWorking, redAside));
        }
        const bool written = files.write(&cancelled);
        EXPECT_EQ(written, end == End::Written) << files.errorString().toStdString();
        if (end == End::SourceGone) {
            EXPECT_TRUE(files.failure().isWriteFailure());
            ASSERT_TRUE(QFile::rename(redAside, redWorking));
        }
        if (!written) {
            EXPECT_EQ(readFile(data), QByteArray("earlier snapshot"));
            EXPECT_FALSE(files.errorString().isEmpty());
        }
        EXPECT_EQ(QDir(snapshot).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ComicData.pac")})
            << "no half-written comic data is left";
    }
    QStringList expected{redImage->imageName(), greenImage->imageName()};
    expected.sort();
    // After the Written round, both used pictures are there and the unused one is not.
    EXPECT_EQ(filesIn(images), expected);
    DocumentPackage recovered(*root);
    ASSERT_TRUE(recovered.openSnapshot(snapshot, QString())) << recovered.lastError().toStdString();
    EXPECT_EQ(recovered.comic()->pageAt(0)->children().size(), 2u);

    // Everything held already: nothing is left to copy.
    DocumentPackage::SnapshotFiles again;
    ASSERT_TRUE(document->prepareSnapshot(snapshot, again));
    // write() without a cancel flag succeeds when no picture is left to copy.
    EXPECT_EQ(again.pictureCount(), 0);
    EXPECT_TRUE(again.write());
}
