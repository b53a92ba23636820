// The element's stored forms: copying, the archive form of the clipboard and
// the common part of the XML form.

#include "CSElement.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "NumberText.h"
#include "TextCodecs.h"
#include "XmlSupport.h"

#include <QHash>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <optional>

// --- Copying ---------------------------------------------------------------------

namespace {

// State shared by all nested copy scopes: depth counts the open scopes, and copies maps each
// source element to its copy while the outermost scope is open.
struct CopyState
{
    int depth = 0;
    QHash<const CSElement*, CSElement*> copies;
};

// A function-local static, built on first use and shared by every copy.
CopyState& copyState()
{
    static CopyState state;
    return state;
}

} // namespace

CSCopyScope::CSCopyScope()
{
    // Only the outermost scope starts from an empty map; the scopes opened by nested child copies
    // add to the same map.
    if (copyState().depth++ == 0)
        copyState().copies.clear();
}

CSCopyScope::~CSCopyScope()
{
    // Closing the outermost scope empties the map, so no pointer from one copy operation is found
    // by the next.
    if (--copyState().depth == 0)
        copyState().copies.clear();
}

CSElement* CSCopyScope::copyOf(const CSElement* source)
{
    // Null gives null, and so does a source that was not copied in this scope, so a relation to an
    // element outside the copied set comes out as none.
    return source ? copyState().copies.value(source, nullptr) : nullptr;
}

void CSCopyScope::record(const CSElement* source, CSElement* copy)
{
    copyState().copies.insert(source, copy);
}

// Outside any scope the map is already empty. Inside one, every entry that names the element as
// source or as copy is dropped, so a later lookup cannot return it.
void CSCopyScope::forget(const CSElement* element)
{
    CopyState& state = copyState();
    if (state.depth == 0)
        return;
    for (auto it = state.copies.begin(); it != state.copies.end();) {
        if (it.key() == element || it.value() == element)
            it = state.copies.erase(it);
        else
            ++it;
    }
}

CSElement::CSElement(const CSElement& other)
    : UndoableObject(other),
      m_frame(other.m_frame),
      m_clipsToFrame(other.m_clipsToFrame),
      m_locked(other.m_locked),
      m_margin(other.m_margin),
      m_styleName(other.m_styleName),
      m_shadow(other.m_shadow),
      m_angle(other.m_angle),
      m_attributes(other.m_attributes),
      m_identifier(other.identifier())
{
    // The scope keeps the map alive across the recursive clone calls of the children; if this copy
    // is the outermost one, the map is emptied when the constructor ends.
    CSCopyScope scope;
    // Recorded before the children are cloned, so a child whose master is the element being copied
    // finds this new copy.
    CSCopyScope::record(&other, this);
    for (const CSElement* child : other.m_children) {
        CSElement* copy = child->clone();
        // A clone the copy refuses as a child is destroyed along with its subtree, so it is not
        // leaked.
        if (copy && !appendChildQuietly(copy))
            destroyTree(copy);
    }
    // Only elements copied before this one (in list order) can be found.
    m_master = CSCopyScope::copyOf(other.m_master);
    // Follows the same rule as the master: a clip source that is outside the set, or copied later
    // in list order, gives null.
    m_clipSource = CSCopyScope::copyOf(other.m_clipSource);
}

// --- Archive form --------------------------------------------------------------

namespace {

// The write side numbers each element of the set being written. The read side lists elements in
// the order their reading began, so a written position picks out the same element among those
// read.
struct ArchiveState
{
    int writeDepth = 0;
    QHash<const CSElement*, std::int32_t> positions;
    int readDepth = 0;
    std::vector<CSElement*> entered;
};

ArchiveState& archiveState()
{
    static ArchiveState state;
    return state;
}

// Numbers the elements in pre-order, counting up from the map's size, and skips an element already
// numbered together with its subtree. E.g. top-level A with children B and C, then D, gives A=0,
// B=1, C=2, D=3.
void enumerate(const CSElement* element, QHash<const CSElement*, std::int32_t>& positions)
{
    if (!element || positions.contains(element))
        return;
    positions.insert(element, std::int32_t(positions.size()));
    for (const CSElement* child : element->children())
        enumerate(child, positions);
}

} // namespace

CSArchiveScope::CSArchiveScope(const std::vector<const CSElement*>& elements)
{
    ArchiveState& state = archiveState();
    // Only the outermost write scope numbers the set; while it is open, every element written uses
    // that numbering.
    if (state.writeDepth++ == 0) {
        state.positions.clear();
        for (const CSElement* element : elements)
            enumerate(element, state.positions);
    }
}

CSArchiveScope::CSArchiveScope()
{
    ArchiveState& state = archiveState();
    // Only the outermost read scope starts a fresh list; elements read within inner scopes all
    // join it.
    if (state.readDepth++ == 0)
        state.entered.clear();
    // A read scope inside a write scope (or the reverse) never happens: the
    // two are told apart by which depth is open.
    m_reading = true;
}

CSArchiveScope::~CSArchiveScope()
{
    ArchiveState& state = archiveState();
    if (!m_reading) {
        if (--state.writeDepth == 0)
            state.positions.clear();
        return;
    }
    // Inner read scopes return here. Linking happens once, when the outermost scope closes and
    // every element of the set has been entered.
    if (--state.readDepth > 0)
        return;
    // Every element of the set exists now: turn positions into references.
    std::vector<CSElement*> entered;
    // Taking the list out leaves the shared state empty while the links below are set.
    entered.swap(state.entered);
    // A position of -1, or one past the end, gives null; e.g. position 5 with 3 elements entered
    // links nothing.
    auto at = [&entered](std::int32_t position) {
        return position >= 0 && std::size_t(position) < entered.size() ? entered[std::size_t(position)] : nullptr;
    };
    for (CSElement* element : entered) {
        // Null slots belong to elements forgotten while the read was going on.
        if (!element)
            continue;
        // The element takes the master only if it accepts it. A master that adopts dependants also
        // takes the element as a child, unless it already holds it at any depth.
        if (CSElement* master = at(element->m_pendingMasterIndex); master && element->mayTakeMaster(master)) {
            element->setMaster(master);
            if (master->adoptsDependants() && master->indexOfChild(element) < 0 && !master->containsDescendant(element))
                master->addChild(element);
        }
        if (CSElement* source = at(element->m_pendingClipIndex); source && element->mayTakeClipSource(source))
            element->setClipSource(source);
        // Reset to -1 so that a later scope does not resolve these indices again.
        element->m_pendingMasterIndex = element->m_pendingClipIndex = -1;
    }
}

bool CSArchiveScope::isWriting()
{
    return archiveState().writeDepth > 0;
}

bool CSArchiveScope::isReading()
{
    return archiveState().readDepth > 0;
}

std::int32_t CSArchiveScope::positionOf(const CSElement* element)
{
    // -1 stands for none: for null, and for any element outside the numbered set.
    return element ? archiveState().positions.value(element, -1) : -1;
}

void CSArchiveScope::enter(CSElement* element)
{
    archiveState().entered.push_back(element);
}

// The read side blanks the element's slot rather than erasing it, so the positions of the elements
// after it still match. The write side removes its number.
void CSArchiveScope::forget(const CSElement* element)
{
    ArchiveState& state = archiveState();
    if (state.readDepth > 0)
        std::replace(state.entered.begin(), state.entered.end(), const_cast<CSElement*>(element),
                     static_cast<CSElement*>(nullptr));
    if (state.writeDepth > 0)
        state.positions.remove(element);
}

void CSElement::writeToArchive(ArchiveWriter& archive) const
{
    std::optional<CSArchiveScope> scope;
    // An element written on its own opens a scope over itself and its children, so relations
    // inside it are still kept.
    if (!CSArchiveScope::isWriting())
        scope.emplace(std::vector<const CSElement*>{this});
    // Exact numbers: a pasted copy lands where the original was, to the bit.
    archive.writeString(exactStringFromRect(m_frame));
    archive.writeInt32(m_clipsToFrame ? 1 : 0);
    archive.writeString(exactStringFromSize(m_margin));
    // The child count goes before the children. readFromArchive reads every field in exactly this
    // order, so a change here needs the same change there.
    archive.writeInt32(childCount());
    for (const CSElement* child : m_children)
        archive.writeObject(child);
    archive.writeString(m_styleName);
    archive.writeFloat(m_angle);
    // Relations within the archived set survive; one to an element outside
    // it is written as none, so no hidden copy of it travels along.
    archive.writeInt32(CSArchiveScope::positionOf(m_master));
    archive.writeInt32(CSArchiveScope::positionOf(m_clipSource));
    archive.writeInt32(m_locked ? 1 : 0);
    m_attributes.writeToArchive(archive);
}

void CSElement::readFromArchive(ArchiveReader& archive)
{
    std::optional<CSArchiveScope> scope;
    // An element read on its own gets a scope whose closing resolves its pending indices.
    if (!CSArchiveScope::isReading())
        scope.emplace();
    // Entered before its children are read, which matches the pre-order numbering used when
    // writing.
    CSArchiveScope::enter(this);
    m_frame = sanitized(rectFromString(archive.readString()));
    m_clipsToFrame = archive.readInt32() != 0;
    m_margin = sanitized(sizeFromString(archive.readString()));
    const std::uint32_t count = archive.readCount(4);
    // Stops at the first reader failure. Non-element objects are deleted, and a child this element
    // refuses is destroyed with its subtree.
    for (std::uint32_t i = 0; i < count && !archive.failed(); ++i) {
        CRefCountObject* object = archive.readObject();
        CSElement* child = dynamic_cast<CSElement*>(object);
        if (child) {
            if (!appendChildQuietly(child))
                destroyTree(child);
        } else {
            delete object;
        }
    }
    m_styleName = archive.readString();
    m_angle = sanitized(archive.readFloat());
    // These stay pending indices until the outermost read scope closes; they are not pointers yet.
    m_pendingMasterIndex = archive.readInt32();
    m_pendingClipIndex = archive.readInt32();
    m_locked = archive.readInt32() != 0;
    m_attributes.readFromArchive(archive);
}

// --- XML form -----------------------------------------------------------------------

void CSElement::appendSetting(TiXmlElement* attributes, const char* name, const NSObject& value)
{
    TiXmlElement* setting = XmlSupport::appendElement(attributes, "setting");
    XmlSupport::setAttribute(setting, "name", QString::fromLatin1(name));
    value.writeSettingXml(setting);
}

// Writes the element node with its frame, plus the angle for kinds that rotate. Then a style node
// with the style name and each attribute whose value writes XML, then an elements node that holds
// each child's own toXml output.
TiXmlElement* CSElement::writeCommonXml(TiXmlNode* parent) const
{
    TiXmlElement* element = XmlSupport::appendElement(parent, "element");
    XmlSupport::setAttribute(element, "type", QString::fromLatin1(kindName()));
    XmlSupport::setAttribute(element, "oid", identifier());
    const Rect f = frame();
    XmlSupport::setRealAttribute(element, "x", f.x());
    XmlSupport::setRealAttribute(element, "y", f.y());
    XmlSupport::setRealAttribute(element, "w", f.width());
    XmlSupport::setRealAttribute(element, "h", f.height());
    if (canRotate())
        XmlSupport::setRealAttribute(element, "angle", angle());

    TiXmlElement* style = XmlSupport::appendElement(element, "style");
    XmlSupport::setAttribute(style, "name", styleName());
    for (const auto& [key, value] : m_attributes.entries()) {
        if (!value.writesXml())
            continue;
        TiXmlElement* setting = XmlSupport::appendElement(style, "setting");
        XmlSupport::setAttribute(setting, "name", key);
        value.writeSettingXml(setting);
    }

    TiXmlElement* elements = XmlSupport::appendElement(element, "elements");
    for (const CSElement* child : m_children)
        child->toXml(elements);
    return element;
}

// Master and clip source are written by identifier, not by position. Lock is written only when
// set; clip is always written.
TiXmlElement* CSElement::writeSharedAttributes(TiXmlElement* element) const
{
    TiXmlElement* attributes = XmlSupport::appendElement(element, "attributes");
    if (const CSElement* owner = master())
        appendSetting(attributes, "master", NSObject(owner->identifier()));
    if (const CSElement* source = clipSource())
        appendSetting(attributes, "clipSource", NSObject(source->identifier()));
    if (isLocked())
        appendSetting(attributes, "lock", NSObject(std::int32_t(1)));
    appendSetting(attributes, "clip", NSObject(std::int32_t(clipsToFrame() ? 1 : 0)));
    return attributes;
}

TiXmlElement* CSElement::toXml(TiXmlNode*) const
{
    return nullptr;
}

const TiXmlElement* CSElement::firstSetting(const TiXmlElement* parent)
{
    return parent ? parent->FirstChildElement("setting") : nullptr;
}

// x, y, w and h are each sanitized on their own.
Rect CSElement::frameFromXml(const TiXmlElement* node)
{
    return Rect(sanitized(XmlSupport::realAttribute(node, "x")), sanitized(XmlSupport::realAttribute(node, "y")),
                sanitized(XmlSupport::realAttribute(node, "w")), sanitized(XmlSupport::realAttribute(node, "h")));
}

// Settings without a name are skipped. The oid replaces the identifier only when it is present,
// and the angle is read only for kinds that rotate.
void CSElement::readCommonXml(const TiXmlElement* node)
{
    if (const TiXmlElement* style = node->FirstChildElement("style")) {
        setStyleName(XmlSupport::attribute(style, "name"));
        for (const TiXmlElement* setting = firstSetting(style); setting;
             setting = setting->NextSiblingElement("setting")) {
            const QString key = XmlSupport::attribute(setting, "name");
            if (key.isEmpty())
                continue;
            setAttribute(NSObject::fromSettingNode(setting->FirstChild()), key);
        }
    }
    if (XmlSupport::hasAttribute(node, "oid"))
        m_identifier = XmlSupport::attribute(node, "oid");
    if (canRotate() && XmlSupport::hasAttribute(node, "angle"))
        setAngle(sanitized(XmlSupport::realAttribute(node, "angle")));
}

// Master and clip source are kept as identifier text in the pending fields and are not resolved
// here. Names this method does not know pass by untouched, which leaves them for the subclass's
// own loop.
void CSElement::readSharedAttributes(const TiXmlElement* attributes)
{
    for (const TiXmlElement* setting = firstSetting(attributes); setting;
         setting = setting->NextSiblingElement("setting")) {
        const char* name = setting->Attribute("name");
        if (!name)
            continue;
        auto text = [setting] {
            NSString value;
            value.readSetting(setting);
            return value.stringValue();
        };
        // Any non-zero number counts as set, so 0.5 turns the flag on.
        auto flag = [setting] { return NSObject::fromSettingNode(setting->FirstChild()).floatValue() != 0.0f; };
        if (std::strcmp(name, "master") == 0)
            m_pendingMaster = text();
        else if (std::strcmp(name, "clipSource") == 0)
            m_pendingClipSource = text();
        else if (std::strcmp(name, "lock") == 0)
            setLocked(flag());
        else if (std::strcmp(name, "clip") == 0)
            setClipsToFrame(flag());
    }
}

void CSElement::readChildrenXml(const TiXmlElement* node, int depth)
{
    const TiXmlElement* elements = node->FirstChildElement("elements");
    if (!elements)
        return;
    for (const TiXmlElement* child = elements->FirstChildElement("element"); child;
         child = child->NextSiblingElement("element")) {
        // The nesting depth grows by one for each level of elements.
        CSElement* element = elementFromXml(child, depth + 1);
        if (!element)
            continue;
        // A child this element cannot adopt is destroyed with its subtree rather than dropped.
        if (canAdopt(element))
            addChild(element);
        else
            destroyTree(element);
    }
}
