// Drag payloads from any program: page numbers (for a comic of the page
// count in the second byte, in the document whose identity is kDocument),
// palette items and page templates. The first byte chooses the form. What
// is taken must be exactly what was offered: it encodes back to the bytes.
#include "DragForms.h"
#include "NSDictionary.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

// The identity the seeds carry, so that mutations reach past it.
const QUuid kDocument(QStringLiteral("{5b0c7a52-4f3e-4c1b-9a7d-2e61c0f4d9a8}"));

void pageNumbers(const QByteArray& payload, int pageCount)
{
    const auto indices = DragForms::decodePageNumbers(payload, kDocument, pageCount);
    if (!indices)
        return;
    std::set<int> seen;
    for (const int index : *indices) {
        if (index < 0 || index >= pageCount || !seen.insert(index).second)
            __builtin_trap();
    }
    if (DragForms::encodePageNumbers(kDocument, *indices) != payload)
        __builtin_trap();
}

void paletteItem(const QByteArray& payload)
{
    const auto item = DragForms::decodePaletteItem(payload);
    if (item && (!DragForms::isPaletteItem(*item) || DragForms::encodePaletteItem(*item) != payload))
        __builtin_trap();
}

void pageTemplate(const QByteArray& payload)
{
    const RefPtr<NSDictionary> read = DragForms::decodePageTemplate(payload);
    if (!read)
        return;
    // What was read is written in the form it is read from.
    if (!DragForms::decodePageTemplate(DragForms::encodePageTemplate(*read)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    switch (data[0] % 3) {
    case 0: pageNumbers(payload, data[1]); break;
    case 1: paletteItem(payload); break;
    default: pageTemplate(payload); break;
    }
    return 0;
}
