/*
 * Maps output file names to image formats, and reads and writes pictures for the commands. Each
 * failure becomes a DataError naming the path.
 */
#include "PictureFiles.h"

#include "CliCommand.h"

#include "PAImage.h"

#include <QFileInfo>
#include <QImageWriter>

namespace Cli {

QByteArray pictureFormatForPath(const QString& path)
{
    // The suffix is lowercased, so "Page.PNG" gives "png" and "scan.JPEG" gives "jpeg". Any other
    // suffix gives an empty array, and writePicture then refuses it as not writable.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    return QByteArray();
}

// Must list the same suffixes that pictureFormatForPath maps.
QString writablePictureExtensions() { return QStringLiteral(".png, .jpg, .jpeg, .tif, .tiff, .bmp"); }

RefPtr<PAImage> readPicture(const QString& path)
{
    // The checks run in this order: existence, folder, a supported picture type judged by the
    // path, then permission. Only after all of them is the file loaded. Running out of memory
    // while loading gets its own message; any other failed or unfinished load counts as
    // unreadable.
    const QFileInfo info(path);
    if (!info.exists())
        throw DataError{path, QStringLiteral("no such file")};
    if (info.isDir())
        throw DataError{path, QStringLiteral("is a folder, not a picture")};
    if (!PAImage::isSupportedPictureFile(path))
        throw DataError{path, QStringLiteral("not a picture file (.bmp, .gif, .jpg, .png or .tif)")};
    if (!info.isReadable())
        throw DataError{path, QStringLiteral("permission denied")};
    RefPtr<PAImage> picture(new PAImage(path, false));
    const PAImage::Result result = picture->loadFromFile(path);
    if (result == PAImage::Result::OutOfMemory)
        throw DataError{path, QStringLiteral("too large to load")};
    if (!PAImage::ok(result) || !picture->isLoaded())
        throw DataError{path, QStringLiteral("not a picture this program can read")};
    return picture;
}

void writePicture(const QImage& picture, const QString& path, int quality)
{
    // The format comes only from the path's suffix. writerQuality turns the caller's quality into
    // the value used for that format.
    const QByteArray format = pictureFormatForPath(path);
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw DataError{path, QStringLiteral("this system cannot write %1 files").arg(QString::fromLatin1(format))};
    QString reason;
    if (!PAImage::writePictureFile(picture, path, format, PAImage::writerQuality(format, quality), &reason))
        throw DataError{path, QStringLiteral("cannot be written: %1").arg(reason)};
}

} // namespace Cli
