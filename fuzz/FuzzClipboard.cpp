// What paste reads from a clipboard any program may have filled: the element
// block, the picture list and the style entries. The first byte chooses the
// reader, the rest is its data. Elements read must write and read again.
#include "mainview/ClipboardCodecs.h"
#include "mainview/ComicClipboard.h"
#include "mainview/StyleClipboard.h"

#include "CSElement.h"
#include "CSElementBlock.h"
#include "CSStylesheet.h"
#include "GraphicsArchiveClasses.h"
#include "ModelArchiveClasses.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Small limits keep each run fast; the readers' own bounds are what is tested.
constexpr std::uint32_t kMaxElements = 64;
constexpr int kMaxPaths = 64;
constexpr int kMaxPathLength = 512;

void elementBlock(const QByteArray& bytes)
{
    const std::vector<CSElement*> elements =
        ClipboardCodecs::readElementBlock(bytes, ComicClipboard::kMaxElementBlockBytes, kMaxElements);
    if (elements.empty())
        return;
    for (const CSElement* element : elements)
        if (!ClipboardCodecs::mayStandOnPage(element))
            __builtin_trap();
    const std::vector<const CSElement*> written(elements.begin(), elements.end());
    const std::vector<CSElement*> again = CSElementBlock::read(CSElementBlock::write(written), kMaxElements);
    if (again.size() != elements.size())
        __builtin_trap();
    CSElementBlock::destroy(again);
    CSElementBlock::destroy(elements);
}

void pictureList(const QByteArray& bytes)
{
    const auto paths = ClipboardCodecs::decodePictureList(bytes, kMaxPaths, kMaxPathLength);
    if (!paths)
        return;
    if (paths->size() > kMaxPaths || ClipboardCodecs::decodePictureList(ClipboardCodecs::encodePictureList(*paths),
                                                                        kMaxPaths, kMaxPathLength) != paths)
        __builtin_trap();
}

// Kind, name and data as three entries, split at the first two zero bytes.
void styleData(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split('\0');
    QMimeData mime;
    mime.setData(QStringLiteral("PAStyleTypePboardType"), parts.value(0));
    mime.setData(QStringLiteral("$styleName"), parts.value(1));
    mime.setData(QStringLiteral("PAStyleDataPboardType"), bytes.mid(parts.value(0).size() + parts.value(1).size() + 2));
    if (const auto style = StyleClipboard::readFrom(mime))
        StyleClipboard::stylesheetFrom(style->data);
    StyleClipboard::stylesheetFrom(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: elementBlock(bytes); break;
    case 1: pictureList(bytes); break;
    default: styleData(bytes); break;
    }
    return 0;
}
