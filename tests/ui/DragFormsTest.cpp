// The drag forms: what is decoded, what is refused, which files are opened.

#include "DragForms.h"
#include "NSDictionary.h"
#include "NSObject.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DragForms, PaletteItemsAreExactlyFourLittleEndianBytes)
{
    EXPECT_EQ(DragForms::encodePaletteItem(13), QByteArray::fromHex("0d000000"));
    EXPECT_EQ(DragForms::decodePaletteItem(DragForms::encodePaletteItem(13)), 13);
    // Four bytes from another program that name no palette item.
    EXPECT_FALSE(DragForms::decodePaletteItem(DragForms::encodePaletteItem(-7)));
    EXPECT_FALSE(DragForms::decodePaletteItem(DragForms::encodePaletteItem(99)));
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray::fromHex("0d0000")));
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray::fromHex("0d00000000")));
    EXPECT_FALSE(DragForms::decodePaletteItem(QByteArray()));
}

TEST(DragForms, TemplatesRoundTripAndBadTextIsRefused)
{
    NSDictionary pageTemplate;
    pageTemplate.setObjectForKey(NSObject(QStringLiteral("Grey")), QStringLiteral("Style"));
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
    EXPECT_EQ(DragForms::kindOf(files), DragForms::Kind::Files);
    QMimeData item;
    item.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(1));
    EXPECT_EQ(DragForms::kindOf(item), DragForms::Kind::PaletteItem);
    EXPECT_EQ(DragForms::copyPayload(item).bytes, DragForms::encodePaletteItem(1));
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_EQ(DragForms::kindOf(text), DragForms::Kind::None);
}

TEST(DragForms, OnlyLocalRegularFilesAreOpened)
{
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
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QString fifo = folder.filePath(QStringLiteral("x.jpg"));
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
    const QString canonical = QFileInfo(picture).canonicalFilePath();
    EXPECT_EQ(opened, (QStringList{canonical, canonical}));
}

} // namespace
