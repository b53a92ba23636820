/*
 * Turns a list of elements into one archive block and back. write puts the count first, then each
 * element as an archived object, all inside one write scope, so masters and clip sources within
 * the set are stored as positions. read checks the count against both limits and reads each object
 * inside one read scope; closing that scope turns the positions back into references. On any
 * failure, everything read goes to destroy, which removes each element only once.
 */
#include "CSElementBlock.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CSElement.h"
#include "GraphicsArchiveClasses.h"
#include "ModelArchiveClasses.h"
#include "UndoableObject.h"

#include <algorithm>

QByteArray CSElementBlock::write(const std::vector<const CSElement*>& elements)
{
    ArchiveWriter writer;
    writer.writeUInt32(std::uint32_t(elements.size()));
    // The scope numbers every listed element and its descendants before any of them is written, so
    // a master that comes later in the list still has a position.
    CSArchiveScope scope(elements);
    for (const CSElement* element : elements)
        writer.writeObject(element);
    return writer.data();
}

std::vector<CSElement*> CSElementBlock::read(const QByteArray& block, std::uint32_t maxElements)
{
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    ArchiveReader reader(block);
    std::vector<CSElement*> elements;
    bool ok = true;
    {
        // The read scope closes at the brace below, which links masters and clip sources among the
        // new elements before they are returned or destroyed.
        CSArchiveScope scope;
        // Every object takes at least its class tag's length word.
        const std::uint32_t count = reader.readCount(4);
        // A count above either limit rejects the block before any object is made; e.g. a block
        // claiming 200000 under the default limit gives nothing.
        if (reader.failed() || count > std::min(maxElements, kMaxElements))
            ok = false;
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            CRefCountObject* object = reader.readObject();
            auto* element = dynamic_cast<CSElement*>(object);
            // Anything that reads as an object but is not an element is freed at once and ends the
            // read.
            if (!element) {
                delete object;
                ok = false;
                break;
            }
            elements.push_back(element);
        }
        // Bytes left after the last object also count as failure, so a block is taken whole or not
        // at all.
        if (reader.failed() || !reader.atEnd())
            ok = false;
    }
    if (!ok) {
        destroy(elements);
        return {};
    }
    return elements;
}

void CSElementBlock::destroy(const std::vector<CSElement*>& elements)
{
    // Clearing the record before and after lets destroyOnce skip only elements already gone in
    // this pass, such as parts a master took with it.
    UndoableObject::clearDestructionRecord();
    for (CSElement* element : elements)
        UndoableObject::destroyOnce(element);
    UndoableObject::clearDestructionRecord();
}
