/*
 * Holds one picture's pixels as a QImage in a stored format (24-bit BGR, opaque RGB32 or
 * premultiplied ARGB, with 8-bit palettes only from create or copy), together with where they come
 * from: a source file, optionally a byte range inside it, and a cache name. decode reads the file
 * or range under a pixel limit, turns palette and one-bit pictures into full colour, and
 * premultiplies straight alpha. unload drops pixels that reload or loadReduced can decode again,
 * while pinned pictures keep theirs. Saving makes alpha straight except for TIFF and PNG's own
 * encoder, and setImage ends any painter acquireSurface made before the pixels are replaced.
 */
#include "PAImage.h"

#include "CAGGraphics.h"
#include "GifTransparencyScanner.h"
#include "PngEncoder.h"
#include "Resources.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>

namespace {

int g_nameCounter = 0;

QString nextMemoryName(const QString& extension)
{
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    // The counter and the seconds are joined with no separator: counter 3 at second 1000 with .tif
    // gives Image_31000.tif.
    return QStringLiteral("Image_%1%2%3").arg(g_nameCounter++).arg(seconds).arg(extension);
}

// The allocation limit handed to the decoder, in megabytes.
int allocationLimitMegabytes()
{
    // Four bytes a pixel for the largest allowed picture, in MiB; the added one makes up for the
    // integer division rounding down.
    return int(PAImage::kMaxPixels * 4 / (1024 * 1024)) + 1;
}

// Straight ARGB32 to premultiplied in place: c x a / 255, rounded down.
void premultiplyInPlace(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const unsigned a = p[3];
            // Opaque pixels are unchanged; the others round down, so 200 at alpha 128 becomes
            // 25,600 / 255 = 100.
            if (a == 255)
                continue;
            p[0] = std::uint8_t(p[0] * a / 255);
            p[1] = std::uint8_t(p[1] * a / 255);
            p[2] = std::uint8_t(p[2] * a / 255);
        }
    }
}

// Premultiplied to straight, rounding up: the inverse of premultiplyInPlace
// in the sense that premultiplying the result gives back exactly the same
// bytes, so save and load cycles do not drift.
QImage unpremultiplied(const QImage& premultiplied)
{
    // Works on a copy so the shared source is untouched; the relabel keeps the bytes as they are,
    // so Qt does no conversion of its own.
    QImage straight = premultiplied.copy();
    if (straight.isNull())
        return straight;
    straight.reinterpretAsFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y)
        PAImage::straightenRow(straight.scanLine(y), straight.scanLine(y), straight.width());
    return straight;
}

// Any decoded or handed-in picture in one of the three stored formats.
QImage normalized(QImage image)
{
    // The three stored formats and invalid images pass through unchanged; straight ARGB32 is
    // premultiplied below; other formats become BGR888 when they have no alpha, and straight
    // ARGB32 first otherwise.
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    case QImage::Format_ARGB32:
        break;
    default:
        if (!image.hasAlphaChannel())
            return image.convertToFormat(QImage::Format_BGR888);
        // Other premultiplied formats are made straight by Qt, then premultiplied our way.
        image = image.convertToFormat(QImage::Format_ARGB32);
        break;
    }
    if (image.isNull())
        return image;
    // The image may share its pixels with the caller's; detaching sends the in-place writes to a
    // private copy.
    image.detach();
    premultiplyInPlace(image);
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QByteArray encoderFormat(const QString& path)
{
    // The JPEG and TIFF spellings map to their writer names, and any other extension counts only
    // if QImageWriter lists it: Photo.JPE gives jpeg. An empty result means no encoder.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("jpe")
        || extension == QLatin1String("jfif"))
        return "jpeg";
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return "tiff";
    const QByteArray format = extension.toLatin1();
    return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------

PAImage::PAImage()
    : m_cacheName(nextMemoryName(QStringLiteral(".tif")))
{
}

PAImage::PAImage(const QString& path, bool copyIntoPackage)
    : m_sourcePath(path)
{
    const QFileInfo info(path);
    // Copied into a package, a picture gets a generated name that keeps the file's suffix;
    // otherwise it is known by the file's own name.
    if (copyIntoPackage) {
        const QString suffix = info.suffix();
        m_cacheName = nextMemoryName(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    } else {
        m_cacheName = info.fileName();
    }
}

PAImage::PAImage(const QImage& image)
    : PAImage()
{
    // Palette and one-bit formats become full colour, because the context draws only 24-bit and
    // 32-bit pictures.
    QImage copy = image;
    if (copy.format() == QImage::Format_Indexed8 || copy.format() == QImage::Format_Mono
        || copy.format() == QImage::Format_MonoLSB)
        copy = copy.convertToFormat(copy.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    setImage(normalized(copy));
}

PAImage::~PAImage()
{
    // The painter must end before m_image goes, whatever order the members are destroyed in.
    m_painter.reset();
}

bool PAImage::isSupportedPictureFile(const QString& path)
{
    static const QStringList extensions = {QStringLiteral("bmp"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                           QStringLiteral("jpe"), QStringLiteral("jfif"), QStringLiteral("gif"),
                                           QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("png")};
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the text after the last dot counts, in any case: a.tar.PNG passes, while a name without
    // a dot does not. The contents are never looked at.
    return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

void PAImage::setImage(QImage image)
{
    // The painter is ended before the pixels are swapped, and the count restarts so the next
    // acquireSurface makes a new painter.
    m_painter.reset();
    m_surfaceCount = 0;
    m_image = std::move(image);
}

int PAImage::bitsPerPixel() const
{
    // Every format other than invalid, Indexed8 and BGR888 counts as 32 bits.
    switch (m_image.format()) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_BGR888:
        return 24;
    default:
        return 32;
    }
}

std::uint8_t* PAImage::bits()
{
    return isLoaded() ? m_image.bits() : nullptr;
}

const std::uint8_t* PAImage::bits() const
{
    return isLoaded() ? m_image.constBits() : nullptr;
}

std::uint8_t* PAImage::scanLine(int y)
{
    return isLoaded() && y >= 0 && y < height() ? m_image.scanLine(y) : nullptr;
}

const std::uint8_t* PAImage::scanLine(int y) const
{
    return isLoaded() && y >= 0 && y < height() ? m_image.constScanLine(y) : nullptr;
}

// ---------------------------------------------------------------------------
// Decoding

PAImage::Result PAImage::decode(const QString& path, int reducedHeight)
{
    const Result result = decodeRows(path, reducedHeight);
    // Pictures flagged as stored bottom-up are turned the right way up only after a successful
    // decode.
    if (ok(result) && m_storedBottomUp)
        flipVertically();
    return result;
}

PAImage::Result PAImage::decodeRows(const QString& path, int reducedHeight)
{
    QImageReader reader;
    QBuffer range;
    // With a source range, only that range of the source file is read into memory and decoded; a
    // failed seek or a short read fails the decode. Any other path, and a source without a range,
    // is read by file name.
    if (hasSourceRange() && path == m_sourcePath) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_sourceOffset))
            return Result::GenericFailure;
        range.setData(file.read(m_sourceLength));
        if (range.size() != m_sourceLength || !range.open(QIODevice::ReadOnly))
            return Result::GenericFailure;
        reader.setDevice(&range);
    } else {
        reader.setFileName(path);
    }
    // Pixels are kept as stored; no orientation tag is applied.
    reader.setAutoTransform(false);
    reader.setAllocationLimit(allocationLimitMegabytes());
    const QSize size = reader.size();
    // The size in the header is checked before decoding; when the reader cannot tell the size, the
    // check is skipped and the allocation limit remains.
    if (size.isValid() && qint64(size.width()) * qint64(size.height()) > kMaxPixels)
        return Result::OutOfMemory;
    if (reducedHeight > 0) {
        if (!size.isValid() || size.height() <= 0)
            return Result::GenericFailure;
        // A reduced decode keeps 22.5 % of the rows but at least 128, and the width follows the
        // aspect ratio: 4000 by 3000 decodes at 900 by 675, and 200 by 100 is enlarged to 256 by
        // 128.
        const int height = std::max(128, int(0.225 * size.height()));
        const int width = std::max(1, int(height * (double(size.width()) / size.height())));
        if (qint64(width) * height > kMaxPixels)
            return Result::OutOfMemory;
        reader.setScaledSize(QSize(width, height));
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return Result::GenericFailure;

    const bool gif = QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
    if (gif && decoded.format() == QImage::Format_Indexed8) {
        int transparent = -1;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            transparent = GifTransparencyScanner::transparentIndex(file.readAll());
        const QList<QRgb> palette = decoded.colorTable();
        if (transparent >= 0 && transparent < palette.size()) {
            const QRgb key = palette[transparent];
            // Compare opaque colours: the decoder may have cleared that entry's alpha.
            QImage opaque = decoded;
            QList<QRgb> opaquePalette = palette;
            for (QRgb& c : opaquePalette)
                c |= 0xFF000000u;
            opaque.setColorTable(opaquePalette);
            // The now-opaque palette goes to 24 bits, and then every pixel of the key's colour
            // turns fully transparent, including pixels of other entries that share that colour.
            setImage(opaque.convertToFormat(QImage::Format_BGR888));
            setAlphaForColor(PackedColor(key | 0xFF000000u), 0);
            // A failed conversion leaves nothing loaded, which is reported as out of memory.
            return isLoaded() ? Result::Ok : Result::OutOfMemory;
        }
        // No transparency: an ordinary opaque picture (an 8-bit one could not be drawn).
        decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    } else if (decoded.format() == QImage::Format_Indexed8 || decoded.format() == QImage::Format_Mono
               || decoded.format() == QImage::Format_MonoLSB) {
        decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    }
    QImage stored = normalized(std::move(decoded));
    if (stored.isNull())
        return Result::OutOfMemory;
    setImage(std::move(stored));
    return Result::Ok;
}

PAImage::Result PAImage::loadFromFile(const QString& path)
{
    m_cacheName = QFileInfo(path).fileName();
    setSourcePath(path);
    // The old pixels are dropped before decoding, so a failed load leaves the picture empty rather
    // than stale.
    setImage(QImage());
    return decode(path, 0);
}

PAImage::Result PAImage::reload()
{
    // Nothing is done when the pixels are already in memory or the picture is pinned.
    if (isLoaded() || m_pinned)
        return Result::Ok;
    if (m_sourcePath.isEmpty())
        return Result::GenericFailure;
    // The picture keeps its name: two pictures of the same file name are
    // stored under different names in a package.
    const QString name = m_cacheName;
    Result result;
    // A ranged source is decoded directly, keeping its range; a plain file goes through
    // loadFromFile.
    if (hasSourceRange()) {
        setImage(QImage());
        result = decode(m_sourcePath, 0);
    } else {
        result = loadFromFile(m_sourcePath);
    }
    if (!name.isEmpty())
        m_cacheName = name;
    return result;
}

bool PAImage::unload()
{
    // Refuses when the picture is pinned, has no source to decode again from, or has nothing
    // loaded; the result says whether pixels were dropped.
    if (m_pinned || m_sourcePath.isEmpty() || !isLoaded())
        return false;
    setImage(QImage());
    return true;
}

PAImage::Result PAImage::loadReduced()
{
    if (isLoaded())
        return Result::Ok;
    if (m_sourcePath.isEmpty())
        return Result::GenericFailure;
    return decode(m_sourcePath, 1);
}

// ---------------------------------------------------------------------------
// Making pictures

bool PAImage::create(int width, int height, int bitsPerPixel, bool withAlpha)
{
    // A non-positive size or one over the pixel limit fails and leaves the picture empty.
    if (width <= 0 || height <= 0 || qint64(width) * qint64(height) > kMaxPixels) {
        setImage(QImage());
        return false;
    }
    QImage image;
    switch (bitsPerPixel) {
    case 8: {
        image = QImage(width, height, QImage::Format_Indexed8);
        // Palette entry i is the grey (i, i, i).
        QList<QRgb> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgb(i, i, i);
        image.setColorTable(grey);
        break;
    }
    case 24:
        image = QImage(width, height, QImage::Format_BGR888);
        break;
    case 32:
        image = QImage(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        break;
    default:
        setImage(QImage());
        return false;
    }
    if (image.isNull()) {
        setImage(QImage());
        return false;
    }
    // RGB32 starts opaque black, since that format expects its alpha byte at 0xFF. Every other
    // format is zeroed: black for BGR888 and for palette index 0, transparent for premultiplied.
    if (image.format() == QImage::Format_RGB32)
        image.fill(0xFF000000u);
    else
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    setImage(std::move(image));
    return true;
}

RefPtr<PAImage> PAImage::copy(int bitsPerPixel) const
{
    RefPtr<PAImage> result(new PAImage());
    result->m_storedBottomUp = m_storedBottomUp;
    // With a source file, any depth but -1 decodes the file afresh and returns the picture at its
    // decoded depth. If that fails, the name and source are still copied and the pixels in memory
    // are converted below.
    if (!m_sourcePath.isEmpty() && bitsPerPixel != -1) {
        if (hasSourceRange()) {
            result->setSourceRange(m_sourcePath, m_sourceOffset, m_sourceLength);
            result->m_cacheName = m_cacheName;
            if (ok(result->reload()))
                return result;
        } else if (ok(result->loadFromFile(m_sourcePath))) {
            return result;
        }
        // The file is gone: copy what is in memory instead.
        result->m_cacheName = m_cacheName;
        result->setSourceRange(m_sourcePath, m_sourceOffset, m_sourceLength);
    }
    if (!isLoaded())
        return result;
    QImage pixels = m_image.copy();
    int bits = bitsPerPixel;
    if (bits == -1 || bits == 0)
        bits = std::max(this->bitsPerPixel(), bits == 0 ? 24 : 8);
    if (bits == this->bitsPerPixel()) {
        result->setImage(std::move(pixels));
    } else if (bits == 24) {
        result->setImage(pixels.convertToFormat(QImage::Format_BGR888));
    } else if (bits == 32) {
        // The straight alpha from the conversion is premultiplied again by normalized.
        result->setImage(normalized(
            pixels.convertToFormat(pixels.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)));
    } else if (bits == 8) {
        result->setImage(pixels.convertToFormat(QImage::Format_Indexed8));
    }
    return result;
}

RefPtr<PAImage> PAImage::scaledCopy(int width, int height) const
{
    if (!isLoaded())
        return RefPtr<PAImage>();
    if (width == this->width() && height == this->height())
        return copy(0);
    RefPtr<PAImage> result(new PAImage());
    const int bits = std::max(24, bitsPerPixel());
    if (!result->create(width, height, bits, hasAlpha()))
        return RefPtr<PAImage>();
    GraphicsParams params;
    params.width = float(width);
    params.height = float(height);
    // A zero clear value starts the surface transparent black.
    params.clearValue = 0;
    std::unique_ptr<CAGGraphics> context = CreateGraphicsContext(params);
    if (context) {
        // Palette pictures are not drawn: draw a full-colour copy of them.
        const RefPtr<PAImage> drawable = bitsPerPixel() == 8 ? copy(0) : RefPtr<PAImage>();
        context->DrawImage(drawable ? *drawable : *this, Rect(0.0f, 0.0f, float(width), float(height)));
        const QImage drawn = context->image();
        // The surface holds premultiplied BGRA, so a picture with alpha keeps a deep copy as it
        // is; the others are converted to 24-bit or RGB32.
        if (bits == 32 && hasAlpha())
            result->setImage(drawn.copy());
        else
            result->setImage(drawn.convertToFormat(bits == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32));
    } else {
        // Without a context, Qt's smooth scaling stands in.
        result->setImage(normalized(
            m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    return result;
}

// ---------------------------------------------------------------------------
// Saving

void PAImage::straightenRow(const std::uint8_t* premultiplied, std::uint8_t* straight, int width)
{
    // Rounds up so that premultiplying gives the same byte back: 100 at alpha 128 becomes (25,500
    // + 127) / 128 = 200, and 200 x 128 / 255 is 100 again. Zero alpha gives black, and the clamp
    // catches colours above their alpha.
    for (int x = 0; x < width; ++x, premultiplied += 4, straight += 4) {
        const unsigned a = premultiplied[3];
        straight[3] = std::uint8_t(a);
        if (a == 255) {
            straight[0] = premultiplied[0];
            straight[1] = premultiplied[1];
            straight[2] = premultiplied[2];
            continue;
        }
        if (a == 0) {
            straight[0] = straight[1] = straight[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            straight[c] = std::uint8_t(std::min(255u, (unsigned(premultiplied[c]) * 255 + a - 1) / a));
    }
}

QImage PAImage::toStraightImage() const
{
    switch (m_image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return unpremultiplied(m_image);
    case QImage::Format_BGR888:
        // BGR888 is converted to RGB888 order; other formats are returned sharing their pixels.
        return m_image.convertToFormat(QImage::Format_RGB888);
    default:
        return m_image;
    }
}

QImage PAImage::encodableImage(const QByteArray& format) const
{
    // TIFF stores premultiplied ("associated") alpha as such, so our bytes go
    // in unchanged and read back exactly; other formats get straight alpha.
    if (format == "tiff" && hasAlpha())
        return m_image;
    return toStraightImage();
}

PAImage::Result PAImage::saveToFile(const QString& path, float dotsPerInch, int jpegQuality, QString* error) const
{
    if (!isLoaded())
        return Result::GenericFailure;
    const QByteArray format = encoderFormat(path);
    // 300 dpi gives round(300 / 0.0254) = 11811 dots a metre; a non-finite, non-positive or huge
    // value gives 0, which leaves the resolution unset.
    const int dotsPerMeter = std::isfinite(dotsPerInch) && dotsPerInch > 0.0f && dotsPerInch < 1.0e6f
                                 ? int(std::lround(double(dotsPerInch) / 0.0254))
                                 : 0;
    if (format == "png") {
        // Our own pixels go to the encoder as they lie in memory.
        QByteArray bytes;
        // If PngEncoder fails, the Qt writer path below is tried, and then save.
        if (PngEncoder::encode(m_image, dotsPerMeter, bytes, error))
            return writeEncodedFile(bytes, path, error) ? Result::Ok : Result::GenericFailure;
    }
    if (!format.isEmpty()) {
        QImage image = encodableImage(format);
        if (dotsPerMeter > 0) {
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
        }
        const bool jpg = QFileInfo(path).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
        // Only a .jpg suffix takes jpegQuality; other files get writerQuality's value, which is 55
        // for PNG and otherwise -1, the writer's default.
        const int quality = jpg ? jpegQuality : writerQuality(format, -1);
        if (writePictureFile(image, path, format, quality, error))
            return Result::Ok;
    }
    // Reached when no encoder matches or writing failed; save writes again at the default quality,
    // or reports that no format matches.
    return save(path, error);
}

PAImage::Result PAImage::save(const QString& path, QString* error) const
{
    if (!isLoaded())
        return Result::GenericFailure;
    const QByteArray format = encoderFormat(path);
    if (format.isEmpty()) {
        if (error)
            *error = QStringLiteral("no picture format has the extension of this file");
        return Result::GenericFailure;
    }
    return writePictureFile(encodableImage(format), path, format, -1, error) ? Result::Ok : Result::GenericFailure;
}

bool PAImage::writePictureFile(const QImage& image, const QString& path, const QByteArray& format, int quality,
                               QString* error)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QByteArray bytes;
    {
        // Encoding into memory first means a writer failure never touches the target file.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (quality >= 0)
            writer.setQuality(std::clamp(quality, 0, 100));
        if (!writer.write(image))
            return failed(writer.errorString());
    }
    return writeEncodedFile(bytes, path, error);
}

int PAImage::writerQuality(const QByteArray& format, int jpegQuality)
{
    if (format == "jpeg")
        return jpegQuality;
    // PNG: the writer's quality 55 is zlib level 4, two to three times as
    // fast as its default level 6 on a page, for files 5 to 10 % larger
    // (level 3 is no faster and up to a fifth larger).
    if (format == "png")
        return 55;
    return -1;
}

bool PAImage::writeEncodedFile(const QByteArray& bytes, const QString& path, QString* error)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Unbuffered: a buffered write that the disk refuses at the final flush
    // would still be committed, an empty file replacing the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The file's own words ("Existing file ... is not writable") hide
        // the system's reason (a read-only disk, say); ask for it.
        const QFileInfo info(path);
        const QString checked = info.exists() ? info.absoluteFilePath() : info.absolutePath();
        // Checks the file when it exists and its folder otherwise; errno then holds the system's
        // reason.
        if (::access(QFile::encodeName(checked).constData(), W_OK) != 0)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
        return failed(file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    // commit replaces the target with the written file in one step.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

// Writes straight into the target through QFile, truncating it, and removes the file when writing
// or closing fails; no quality is set.
PAImage::Result PAImage::saveScratch(const QString& path) const
{
    if (!isLoaded())
        return Result::GenericFailure;
    const QByteArray format = encoderFormat(path);
    if (format.isEmpty())
        return Result::GenericFailure;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result::GenericFailure;
    QImageWriter writer(&file, format);
    const bool written = writer.write(encodableImage(format)) && file.flush();
    file.close();
    // The error is checked after close as well, because closing can still fail to write out data.
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return Result::GenericFailure;
    }
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Pixel operations

void PAImage::flipVertically()
{
    if (isLoaded())
        m_image.mirror(false, true);
}

void PAImage::premultiplyAlpha()
{
    // Acts only on 32-bit pictures with alpha, whose bytes must be straight: each call scales the
    // colours by alpha again.
    if (bitsPerPixel() != 32 || !hasAlpha())
        return;
    premultiplyInPlace(m_image);
}

void PAImage::fill(PackedColor color)
{
    // 24-bit fills drop the alpha; 32-bit fills with alpha are premultiplied, so red 200 at alpha
    // 128 stores 100; 32-bit fills without alpha are forced opaque. Palette pictures are left
    // unchanged.
    const unsigned a = colorAlpha(color);
    switch (bitsPerPixel()) {
    case 24:
        m_image.fill(QColor(colorRed(color), colorGreen(color), colorBlue(color)));
        break;
    case 32:
        if (hasAlpha())
            m_image.fill(QRgb((a << 24) | ((colorRed(color) * a / 255) << 16) | ((colorGreen(color) * a / 255) << 8)
                              | (colorBlue(color) * a / 255)));
        else
            m_image.fill(QRgb(color | 0xFF000000u));
        break;
    default:
        break;
    }
}

void PAImage::clear(std::uint8_t grey, std::uint8_t alpha)
{
    switch (bitsPerPixel()) {
    case 24:
        // Every byte becomes grey, row padding included.
        std::memset(m_image.bits(), grey, size_t(m_image.sizeInBytes()));
        break;
    case 32: {
        const unsigned a = hasAlpha() ? alpha : 255u;
        // Grey is premultiplied by alpha, and pictures without alpha stay opaque.
        const unsigned g = unsigned(grey) * a / 255;
        m_image.fill(QRgb((a << 24) | (g << 16) | (g << 8) | g));
        break;
    }
    default:
        break;
    }
}

void PAImage::setAlphaForColor(PackedColor key, std::uint8_t alpha)
{
    if (bitsPerPixel() != 24 && bitsPerPixel() != 32)
        return;
    // The result is always premultiplied ARGB, built beside the old pixels and then swapped in; if
    // it cannot be allocated, the picture is left unchanged. A 32-bit source's own alpha is never
    // read, so unkeyed pixels become opaque.
    QImage result(m_image.width(), m_image.height(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return;
    const bool source24 = bitsPerPixel() == 24;
    const std::uint8_t kb = colorBlue(key), kg = colorGreen(key), kr = colorRed(key);
    for (int y = 0; y < m_image.height(); ++y) {
        const std::uint8_t* in = m_image.constScanLine(y);
        std::uint8_t* out = result.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x, out += 4) {
            const std::uint8_t b = in[0], g = in[1], r = in[2];
            in += source24 ? 3 : 4;
            // The match is exact on all three channels: with key (10, 20, 30) and alpha 0, such
            // pixels become 0, 0, 0, 0.
            const bool keyed = b == kb && g == kg && r == kr;
            const unsigned a = keyed ? alpha : 255u;
            out[0] = std::uint8_t(b * a / 255);
            out[1] = std::uint8_t(g * a / 255);
            out[2] = std::uint8_t(r * a / 255);
            out[3] = std::uint8_t(a);
        }
    }
    setImage(std::move(result));
}

QPainter* PAImage::acquireSurface()
{
    // Reference counted: the first call makes a painter on the pixels, and later calls share it
    // until there have been as many releaseSurface calls. Palette and unloaded pictures give null
    // and are not counted.
    if (!isLoaded() || m_image.format() == QImage::Format_Indexed8)
        return nullptr;
    if (m_surfaceCount++ == 0)
        m_painter = std::make_unique<QPainter>(&m_image);
    return m_painter.get();
}

void PAImage::releaseSurface()
{
    // Extra releases are ignored.
    if (m_surfaceCount <= 0)
        return;
    if (--m_surfaceCount == 0)
        m_painter.reset();
}

// ---------------------------------------------------------------------------
// Resource pictures

PAImage* PAImage::placeholderPicture()
{
    // Made once, on first use: 128 by 128 black at 24 bits, pinned so unload and reload leave it
    // alone, with one retain that is never released here.
    static PAImage* placeholder = [] {
        auto* picture = new PAImage();
        picture->create(128, 128, 24, false);
        picture->setPinned(true);
        picture->retain();
        return picture;
    }();
    return placeholder;
}

PAImage* PAImage::resourcePicture(PictureName pictureName, int scale)
{
    return resourcePictureFile(pictureName.fileName(), scale);
}

PAImage* PAImage::resourcePictureFile(const QString& name, int scale)
{
    // Kept for the life of the process; never destroyed, so no exit-time
    // teardown order can reach a picture after it is gone.
    static auto& pictures = *new std::map<std::pair<QString, int>, PAImage*>;
    // A scale of 2 or more shares the @2x picture; any other scale uses 1x.
    scale = scale >= 2 ? 2 : 1;
    const auto found = pictures.find({name, scale});
    if (found != pictures.end())
        return found->second;
    if (name.isEmpty())
        return placeholderPicture();
    QString file = name;
    if (scale == 2) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        file = dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
    }
    auto* picture = new PAImage();
    if (ok(picture->loadFromFile(resourcePath(file, QStringLiteral("Images"))))) {
        picture->setPinned(true);
        picture->m_resourceScale = scale;
        picture->retain();
        // Keyed by the requested name and scale, not by the @2x file name.
        pictures.emplace(std::pair{name, scale}, picture);
        return picture;
    }
    delete picture;
    if (scale == 1) {
        // Once per name: the placeholder is not stored, so later calls come here again.
        static auto& warned = *new std::set<QString>;
        if (warned.insert(name).second)
            qWarning("The interface picture \"%s\" is missing or unreadable", qPrintable(name));
        return placeholderPicture();
    }
    // No "@2x" file: the 1x picture stands in, remembered once it exists.
    PAImage* single = resourcePictureFile(name, 1);
    if (single != placeholderPicture())
        pictures.emplace(std::pair{name, scale}, single);
    return single;
}
