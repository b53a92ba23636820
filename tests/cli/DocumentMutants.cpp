/*
 * Builds named, deliberately damaged copies of one comic package for the command-line torture
 * tests. The constructor packs the package folder once through TarArchive as the original, and
 * keeps the comic data bytes and the first picture's name. archiveMutants edits the packed bytes
 * directly: it finds entry headers by walking entry sizes and rewrites single fields with a
 * recomputed checksum. The comic and picture families instead change one file, pack a whole folder
 * again and return those bytes, so their damage gets past the archive reader. Each family seeds
 * its own generator with a fixed value, so the lists come out the same on every run as long as the
 * calls that draw from it keep their order.
 */
#include "DocumentMutants.h"

#include "TarArchive.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <random>
#include <utility>

namespace {

// Entry headers and padded entry data are both measured in these blocks, so every step from one
// header to the next is a multiple of it.
constexpr int kBlock = TarArchive::kBlockSize;
// Where the archive's first header starts: after the signature "pXnA0001".
constexpr int kFirstHeader = 8;
// Fixed, so that the random flips and digit changes are the same on every run;
// comicStructureMutants seeds with the next value, so its draws do not repeat the archive
// family's.
constexpr std::mt19937::result_type kSeed = 20261213;

// Copies every file under from into to, keeping paths relative to from and creating the subfolders
// first. It stops at the first folder or file that cannot be made and returns false, which can
// leave a partial copy.
bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator entries(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString source = entries.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        // QFile::copy refuses to overwrite an existing target, which is why withPicture clears its
        // copy folder before calling this.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// --- The archive's structure ----------------------------------------------------------

quint64 octalField(const QByteArray& bytes, int offset, int length)
{
    // Reads an octal number from at most length bytes and skips any byte that is not an octal
    // digit, so padding spaces and NULs are ignored; "00000001750" gives 1000. It stops at the
    // array's end rather than reading past it.
    quint64 value = 0;
    for (int i = offset; i < offset + length && i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '7')
            value = value * 8 + quint64(c - '0');
    }
    return value;
}

// The offsets of the entry headers, in archive order.
QList<int> headerOffsets(const QByteArray& archive)
{
    QList<int> offsets;
    // Each step skips the header block plus the entry's data rounded up to whole blocks, so an
    // entry one byte longer than a block advances three blocks. The walk ends at the first
    // all-zero block, or when less than a block is left.
    for (qsizetype at = kFirstHeader; at + kBlock <= archive.size();) {
        if (archive.mid(at, kBlock).count('\0') == kBlock)
            break;
        offsets << int(at);
        // The size field sits at header offset 124; only its eleven digits are read, leaving out
        // the twelfth byte, which the mutants below write as a space.
        const quint64 size = octalField(archive, int(at) + 124, 11);
        at += kBlock + qsizetype((size + kBlock - 1) / kBlock * kBlock);
    }
    return offsets;
}

// Returns the offset of the first header whose name field is exactly name followed by a NUL, or -1
// when none matches; a longer name that merely begins with name does not match.
int headerNamed(const QByteArray& archive, const QByteArray& name)
{
    for (int offset : headerOffsets(archive)) {
        if (archive.mid(offset, name.size() + 1) == name + '\0')
            return offset;
    }
    return -1;
}

// Overwrites length bytes starting at header + field, padding with NULs after text and cutting
// text that is longer; the checksum is left stale until withField rewrites it.
void putField(QByteArray& archive, int header, int field, int length, const QByteArray& text)
{
    for (int i = 0; i < length; ++i)
        archive[header + field + i] = i < text.size() ? text[i] : '\0';
}

// Writes the header's checksum as the archive writer does, so that a changed
// field is believed and reaches the code behind the header check.
void fixChecksum(QByteArray& archive, int header)
{
    unsigned sum = 0;
    // The checksum's own eight bytes are counted as spaces while summing, as the tar header format
    // requires, so the result does not depend on the old checksum.
    for (int i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? unsigned(' ') : unsigned(static_cast<unsigned char>(archive[header + i]));
    // Six zero-padded octal digits, then a NUL and a space, fill the eight-byte field; a sum of
    // 4000 is written as "007640", NUL, space.
    putField(archive, header, 148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
}

// Takes archive by value, so the original stays untouched and each call yields an independent copy
// whose header still passes its checksum. Nested calls, as in the link and long-name mutants,
// change two fields of one header.
QByteArray withField(QByteArray archive, int header, int field, int length, const QByteArray& text)
{
    putField(archive, header, field, length, text);
    fixChecksum(archive, header);
    return archive;
}

// --- Byte-level damage --------------------------------------------------------------------

QByteArray flipBits(QByteArray bytes, std::mt19937& random, int flips, int from, int to)
{
    // Each flip picks a byte in [from, to) and toggles one of its eight bits, so to must exceed
    // from. Each flip draws twice from random, so the number of flips shifts every later draw of
    // the same generator.
    for (int i = 0; i < flips; ++i) {
        const int at = from + int(random() % std::mt19937::result_type(to - from));
        bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
    }
    return bytes;
}

QByteArray swapBlocks(QByteArray bytes, int first, int second, int length)
{
    const QByteArray a = bytes.mid(first, length);
    const QByteArray b = bytes.mid(second, length);
    bytes.replace(first, length, b);
    bytes.replace(second, length, a);
    return bytes;
}

// Digits at random places become other digits, signs, points or exponents:
// the file stays well-formed XML, so the damage reaches the comic reader.
QByteArray changeDigits(QByteArray text, std::mt19937& random, int changes)
{
    static const char replacements[] = "0123456789-.e+";
    // Draws positions until changes digits have been replaced. The cap of 100 tries per change
    // ends the loop on text with few or no digits. A digit replaced by itself still counts as
    // done.
    for (int done = 0, tries = 0; done < changes && tries < 100 * changes; ++tries) {
        const int at = int(random() % std::mt19937::result_type(text.size()));
        if (text[at] < '0' || text[at] > '9')
            continue;
        // sizeof counts the literal's closing NUL, so subtracting one keeps the draw among the
        // fourteen listed characters.
        text[at] = replacements[random() % (sizeof replacements - 1)];
        ++done;
    }
    return text;
}

// --- Comic data -------------------------------------------------------------------------

// Every match of pattern's first group, from the first on and every stride-th
// after, replaced by value.
QByteArray replaceEvery(const QByteArray& text, const QString& pattern, const QString& value, int stride = 1)
{
    // Works on the decoded QString, so capture offsets index the same string that is sliced. Text
    // between chosen matches is copied unchanged, and only group 1 of each chosen match is
    // replaced. With stride 2, matches 0, 2 and 4 are replaced, while 1 and 3 are copied as they
    // were by the next slice.
    const QString source = QString::fromUtf8(text);
    QString result;
    qsizetype last = 0;
    int index = 0;
    QRegularExpressionMatchIterator matches = QRegularExpression(pattern).globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (index++ % stride != 0)
            continue;
        result += source.mid(last, match.capturedStart(1) - last);
        result += value;
        last = match.capturedEnd(1);
    }
    result += source.mid(last);
    return result.toUtf8();
}

// Swaps line first+i with line second+i for length lines, stopping early when the second block
// runs past the last line; joining with the same separator keeps every other line as it was.
QByteArray lineBlocksSwapped(const QByteArray& text, int first, int second, int length)
{
    QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < length && second + i < lines.size(); ++i)
        std::swap(lines[first + i], lines[second + i]);
    return lines.join('\n');
}

// The first page's elements wrapped in depth panels, each inside the one before.
QByteArray nestedPanels(const QByteArray& text, int depth)
{
    // Finds the first "<elements>" and the first "</elements>" after it. The new panels open right
    // inside the former and close right before the latter.
    const qsizetype elements = text.indexOf("<elements>");
    const qsizetype end = text.indexOf("</elements>", elements);
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<element type=\"panel\" oid=\"nest " + QByteArray::number(i)
            + "\" x=\"10\" y=\"10\" w=\"500\" h=\"700\"><elements>";
        close += "</elements></element>";
    }
    QByteArray nested = text;
    // The closing tags go in first. end lies after elements, so inserting there leaves elements +
    // 10, just past the ten characters of "<elements>", still pointing at the right place for the
    // opening tags.
    nested.insert(end, close);
    nested.insert(elements + 10, open);
    return nested;
}

// Copies of the last page, appended count times (their objects keep the
// same identifiers, as a careless merge of two files would).
QByteArray manyPages(const QByteArray& text, int count)
{
    // The last page runs from the last page element's start up to "</pages>". The copies go in
    // before "</pages>", after the original last page, so the page count grows by count.
    const qsizetype start = text.lastIndexOf("<element type=\"page\"");
    const qsizetype end = text.lastIndexOf("</pages>");
    const QByteArray page = text.mid(start, end - start);
    QByteArray many = text;
    many.insert(end, page.repeated(count));
    return many;
}

// Returns the oid of the first element of the given type whose oid attribute directly follows its
// type attribute, or an empty array when there is none.
QByteArray firstOid(const QByteArray& text, const QByteArray& type)
{
    const QRegularExpression pattern(QStringLiteral("type=\"%1\" oid=\"([^\"]+)\"").arg(QString::fromLatin1(type)));
    return pattern.match(QString::fromUtf8(text)).captured(1).toUtf8();
}

// --- Pictures -----------------------------------------------------------------------------

quint32 crc32(const QByteArray& bytes)
{
    // Bitwise CRC-32 in reflected form, one byte at a time, as PNG chunks carry it. 0u - (crc &
    // 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
    // without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// The PNG with its header claiming width x height, its checksum made right so
// that only the size is wrong.
QByteArray pngClaiming(QByteArray png, quint32 width, quint32 height)
{
    // The header chunk follows the eight-byte PNG signature: four bytes of length, four of type,
    // then thirteen data bytes, of which width and height are the first eight.
    constexpr int kHeaderChunk = 8;       // after the PNG signature
    constexpr int kHeaderData = kHeaderChunk + 8;
    putBigEndian(png, kHeaderData, width);
    putBigEndian(png, kHeaderData + 4, height);
    // The CRC covers the chunk type and its thirteen data bytes, hence the span starting at
    // kHeaderChunk + 4. It is stored right after the data, so a reader sees a well-formed header
    // with an impossible size.
    putBigEndian(png, kHeaderData + 13, crc32(png.mid(kHeaderChunk + 4, 4 + 13)));
    return png;
}

} // namespace

// With no pictures in Images, m_pictureName is empty; the comic data kept here is what
// withComicData writes back after each mutant.
DocumentMutants::DocumentMutants(const QString& packageFolder)
    : m_folder(packageFolder)
{
    m_original = packed(m_folder);
    m_comicData = readFile(m_folder + QStringLiteral("/ComicData.pac"));
    const QStringList pictures = QDir(m_folder + QStringLiteral("/Images")).entryList(QDir::Files, QDir::Name);
    m_pictureName = pictures.value(0);
}

QByteArray DocumentMutants::packed(const QString& folder) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return TarArchive::packFolder(folder, buffer) ? buffer.data() : QByteArray();
}

// Temporarily overwrites ComicData.pac in the shared package folder, packs it, then writes the
// kept bytes back, so every call starts from the original. Calls therefore must not run at the
// same time.
QByteArray DocumentMutants::withComicData(const QByteArray& comicData) const
{
    const QString path = m_folder + QStringLiteral("/ComicData.pac");
    writeFile(path, comicData);
    const QByteArray document = packed(m_folder);
    writeFile(path, m_comicData);
    return document;
}

QByteArray DocumentMutants::withPicture(const QString& name, const QByteArray& content) const
{
    // Works on a sibling copy of the package that is cleared before and after, so the package
    // folder itself is not changed.
    const QString copy = m_folder + QStringLiteral(".picture");
    QDir(copy).removeRecursively();
    copyFolder(m_folder, copy);
    const QString path = copy + QStringLiteral("/Images/") + name;
    QFile::remove(path);
    // A null content turns the picture's name into a folder that holds a subfolder, so the archive
    // gets a directory where a file is expected. An empty but non-null array, such as
    // QByteArray(""), writes an empty file instead.
    if (content.isNull())
        QDir().mkpath(path + QStringLiteral("/inside"));
    else
        writeFile(path, content);
    const QByteArray document = packed(copy);
    QDir(copy).removeRecursively();
    return document;
}

QList<DocumentMutant> DocumentMutants::archiveMutants() const
{
    const QByteArray& a = m_original;
    const int size = int(a.size());
    const QList<int> headers = headerOffsets(a);
    const int comicHeader = headerNamed(a, "ComicData.pac");
    const int pictureHeader = headerNamed(a, "Images/" + m_pictureName.toUtf8());
    std::mt19937 random(kSeed);

    // The size fields are octal. 77777777777 is 8^11 - 1 bytes, about 8 GiB; 00077777777 is
    // 16777215 bytes; 10000000000 is 8^10 bytes, 1 GiB. Type flag 2 marks a symbolic link whose
    // target is the link-name field at offset 157, and L marks a long-name entry.
    QList<DocumentMutant> mutants = {
        {QStringLiteral("empty"), QByteArray("")},
        {QStringLiteral("signature only"), a.left(kFirstHeader)},
        {QStringLiteral("cut in the first header"), a.left(kFirstHeader + 300)},
        {QStringLiteral("cut in half"), a.left(size / 2)},
        {QStringLiteral("no end marker"), a.left(size - 2 * kBlock)},
        {QStringLiteral("a block swapped with a header"), swapBlocks(a, headers.value(1), kFirstHeader + 3 * kBlock, kBlock)},
        {QStringLiteral("the first two headers swapped"), swapBlocks(a, headers.value(0), headers.value(1), kBlock)},
        {QStringLiteral("comic size 8 GiB"), withField(a, comicHeader, 124, 12, "77777777777 ")},
        {QStringLiteral("comic size in base 256"), withField(a, comicHeader, 124, 12, QByteArray("\x80\x7f\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12))},
        {QStringLiteral("picture size past the end"), withField(a, pictureHeader, 124, 12, "00077777777 ")},
        {QStringLiteral("picture named out of the package"), withField(a, pictureHeader, 0, 100, "../../../escaped.png")},
        {QStringLiteral("picture turned into a link"), withField(withField(a, pictureHeader, 157, 100, "/etc/passwd"), pictureHeader, 156, 1, "2")},
        {QStringLiteral("a long-name entry of 1 GiB"), withField(withField(a, comicHeader, 124, 12, "10000000000 "), comicHeader, 156, 1, "L")},
    };
    // Single bit flips spread over the headers, then over the whole file.
    for (int i = 0; i < 4; ++i) {
        // Headers are reused in turn when there are fewer than four. Header i gets 1 + i flipped
        // bits, all inside its own block.
        const int header = headers.value(i % int(headers.size()));
        mutants.append({QStringLiteral("bits flipped in header %1").arg(i), flipBits(a, random, 1 + i, header, header + kBlock)});
    }
    // Whole-file flips double each time: 1, 2, 4, then 8 bits. These draws continue the same
    // generator, so changing any earlier flip count changes these mutants too.
    for (int i = 0; i < 4; ++i)
        mutants.append({QStringLiteral("bits flipped anywhere %1").arg(i), flipBits(a, random, 1 << i, 0, size)});
    return mutants;
}

QList<DocumentMutant> DocumentMutants::comicStructureMutants() const
{
    const QByteArray& c = m_comicData;
    const int size = int(c.size());
    const QByteArray balloon = firstOid(c, "balloon");
    const QByteArray panel = firstOid(c, "panel");
    const QByteArray image = firstOid(c, "image");
    std::mt19937 random(kSeed + 1);

    // The noise is 9000 single-bit flips over 4096 zero bytes, so some bytes flip more than once.
    // The swap exchanges the forty lines from index 185 with those from index 430. An identifier
    // found empty above is written as an empty value by replaceEvery.
    QList<DocumentMutant> mutants = {
        {QStringLiteral("comic data empty"), withComicData("")},
        {QStringLiteral("comic data cut in half"), withComicData(c.left(size / 2))},
        {QStringLiteral("comic data without its last bytes"), withComicData(c.left(size - 20))},
        {QStringLiteral("comic data of binary noise"), withComicData(flipBits(QByteArray(4096, '\0'), random, 9000, 0, 4096))},
        {QStringLiteral("comic data lines swapped"), withComicData(lineBlocksSwapped(c, 185, 430, 40))},
        {QStringLiteral("panels nested 110 deep"), withComicData(nestedPanels(c, 110))},
        {QStringLiteral("panels nested 50000 deep"), withComicData(nestedPanels(c, 50000))},
        {QStringLiteral("300 copies of a page"), withComicData(manyPages(c, 300))},
        {QStringLiteral("a balloon part is its own master"),
         withComicData(replaceEvery(c, QStringLiteral("name=\"master\">(oid: [^<]+)<"), QString::fromUtf8(firstOid(c, "subballoon"))))},
        {QStringLiteral("every master a missing object"), withComicData(replaceEvery(c, QStringLiteral("name=\"master\">(oid: [^<]+)<"), QStringLiteral("oid: nowhere")))},
        {QStringLiteral("a picture clipped to itself"),
         withComicData(replaceEvery(c, QStringLiteral("name=\"clipSource\">(oid: [^<]+)<"), QString::fromUtf8(image)))},
        {QStringLiteral("every object the same identifier"), withComicData(replaceEvery(c, QStringLiteral("oid=\"([^\"]+)\""), QString::fromUtf8(panel)))},
        {QStringLiteral("every master the first balloon"), withComicData(replaceEvery(c, QStringLiteral("name=\"master\">(oid: [^<]+)<"), QString::fromUtf8(balloon)))},
        {QStringLiteral("unknown element kinds"), withComicData(replaceEvery(c, QStringLiteral("type=\"(panel|caption)\""), QStringLiteral("gadget")))},
        {QStringLiteral("characters the XML cannot hold"), withComicData(replaceEvery(c, QStringLiteral("<!\\[CDATA\\[(.)"), QString::fromUtf8("\x01\xef\xbf\xbe\xed\xa0\x80"), 2))},
    };
    // Drawn after the noise above, so its positions depend on that entry. The digit changes that
    // follow replace 40, 80 and 160 digits.
    mutants.append({QStringLiteral("comic data bits flipped"), withComicData(flipBits(c, random, 8, 0, size))});
    for (int i = 0; i < 3; ++i)
        mutants.append({QStringLiteral("comic data digits changed %1").arg(i), withComicData(changeDigits(c, random, 40 << i))});
    return mutants;
}

QList<DocumentMutant> DocumentMutants::comicValueMutants() const
{
    const QByteArray& c = m_comicData;
    // frame captures the value of any x, y, w or h attribute preceded by a space; number captures
    // text between tags made only of an optional minus sign, digits and points.
    const QString frame = QStringLiteral(" [xywh]=\"([^\"]+)\"");
    const QString number = QStringLiteral(">(-?[0-9.]+)<");
    // Stride 2 or 3 damages only every second or third match and leaves the rest intact.
    // 2147483647 is the largest 32-bit signed integer, and -2147483649 lies one below the
    // smallest.
    return {
        {QStringLiteral("frames 1e38"), withComicData(replaceEvery(c, frame, QStringLiteral("1e38")))},
        {QStringLiteral("frames -1e38"), withComicData(replaceEvery(c, frame, QStringLiteral("-1e38"), 3))},
        {QStringLiteral("frames not numbers"), withComicData(replaceEvery(c, frame, QStringLiteral("nan"), 2))},
        {QStringLiteral("frames infinite"), withComicData(replaceEvery(c, frame, QStringLiteral("inf"), 2))},
        {QStringLiteral("frames past float"), withComicData(replaceEvery(c, frame, QStringLiteral("99999999999999999999999999999999999999999"), 2))},
        {QStringLiteral("every setting 2147483647"), withComicData(replaceEvery(c, number, QStringLiteral("2147483647")))},
        {QStringLiteral("every setting -2147483649"), withComicData(replaceEvery(c, number, QStringLiteral("-2147483649"), 2))},
        {QStringLiteral("every setting tiny"), withComicData(replaceEvery(c, number, QStringLiteral("1e-44")))},
        {QStringLiteral("page size 1e30"), withComicData(replaceEvery(c, QStringLiteral("name=\"pageSize\">([^<]+)<"), QStringLiteral("{1e30, 1e30}")))},
        {QStringLiteral("page size nothing"), withComicData(replaceEvery(c, QStringLiteral("name=\"pageSize\">([^<]+)<"), QStringLiteral("{0, -0}")))},
        {QStringLiteral("fonts of size 1e9"), withComicData(replaceEvery(c, QStringLiteral(" size=\"([^\"]+)\""), QStringLiteral("1e9")))},
        {QStringLiteral("colours out of range"), withComicData(replaceEvery(c, QStringLiteral(" [rgba]=\"([^\"]+)\""), QStringLiteral("-1e30"), 2))},
        {QStringLiteral("angles 1e30"), withComicData(replaceEvery(c, QStringLiteral(" angle=\"([^\"]+)\""), QStringLiteral("1e30")))},
        {QStringLiteral("point counts 2147483647"), withComicData(replaceEvery(c, QStringLiteral("<points count=\"([^\"]+)\""), QStringLiteral("2147483647")))},
        {QStringLiteral("letter indexes past the text"), withComicData(replaceEvery(c, QStringLiteral(" index=\"([^\"]+)\""), QStringLiteral("2147483647"), 2))},
    };
}

QList<DocumentMutant> DocumentMutants::pictureMutants() const
{
    // pngClaiming rewrites fixed offsets, so this first picture is taken to be a PNG with its
    // header chunk first.
    const QByteArray png = readFile(m_folder + QStringLiteral("/Images/") + m_pictureName);
    // 0x7FFFFFFF is 2^31 - 1, the largest dimension PNG allows. The empty case passes the non-null
    // QByteArray(""), while the folder case passes a null QByteArray().
    return {
        {QStringLiteral("picture cut in half"), withPicture(m_pictureName, png.left(png.size() / 2))},
        {QStringLiteral("picture empty"), withPicture(m_pictureName, QByteArray(""))},
        {QStringLiteral("picture of noise"), withPicture(m_pictureName, QByteArray(5000, '\xa5'))},
        {QStringLiteral("picture claiming 2^31 x 2^31 pixels"), withPicture(m_pictureName, pngClaiming(png, 0x7FFFFFFF, 0x7FFFFFFF))},
        {QStringLiteral("picture claiming 60000 x 60000 pixels"), withPicture(m_pictureName, pngClaiming(png, 60000, 60000))},
        {QStringLiteral("picture a folder"), withPicture(m_pictureName, QByteArray())},
    };
}
