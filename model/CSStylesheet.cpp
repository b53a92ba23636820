/*
 * Keeps a table of style values plus, under plain kind keys, tables of named nested style sheets.
 * Value edits go through setObjectForKey, and named styles through addStyle and removeStyle; each
 * of these records an undo action and, when notifications are enabled, posts a change. The output
 * DPI is the exception: it is written directly with neither. Lookups by kind and name fall back to
 * this sheet itself. Nested sheets take on the owner's undo manager, passed down recursively, and
 * a style that would form a cycle is refused.
 */
#include "CSStylesheet.h"

#include "CSUndoAddStyle.h"
#include "CSUndoRemoveStyle.h"
#include "CSUndoSetStylesheetObject.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "NumberText.h"
#include "Resources.h"

namespace {

const NSObject& emptyValue()
{
    // Built once and handed out by reference, so objectForKey can return a reference for absent
    // keys.
    static const NSObject* empty = new NSObject;
    return *empty;
}

} // namespace

CSStylesheet* CSStylesheet::styleIn(const NSObject& value)
{
    // Null when the held object is not a CSStylesheet.
    return dynamic_cast<CSStylesheet*>(value.objectValue());
}

NSObject CSStylesheet::storedForm(const NSObject& value)
{
    // Booleans become 32-bit 1 or 0 and reals are saturated. Setting true over a stored 1
    // therefore compares equal and changes nothing.
    switch (value.kind()) {
    case NSObject::Boolean: return NSObject(std::int32_t(value.boolValue() ? 1 : 0));
    case NSObject::Real: return NSObject(NumberText::saturatedFloat(value.floatValue()));
    default: return value;
    }
}

QString CSStylesheet::localizedDefaultName()
{
    return localizedString(u"Default"_key);
}

CSStylesheet::CSStylesheet() = default;

CSStylesheet::~CSStylesheet() = default;

CSStylesheet::CSStylesheet(const CSStylesheet& other)
    : UndoableObject(other), m_notificationsEnabled(other.m_notificationsEnabled)
{
    // Empty values and the output DPI are skipped, so a copy reports kScreenDPI from
    // effectiveOutputDPI until its own DPI is set.
    for (const auto& [key, value] : other.m_values.entries()) {
        if (value.isEmpty() || key == StyleKeys::outputDPIKey())
            continue;
        if (!isStyleTable(key, value)) {
            // Values that are not style tables are set as they stand.
            m_values.setObjectForKey(value, key);
            continue;
        }
        // Each named style is copied, so that editing the copy's styles leaves
        // the original alone.
        auto* table = new NSDictionary;
        m_values.setDictionaryForKey(table, key);
        // Entries that are not style sheets are dropped from the copied table.
        for (const auto& [name, entry] : value.dictionaryValue()->entries()) {
            if (CSStylesheet* style = styleIn(entry))
                table->setObjectValueForKey(style->copy(), name);
        }
    }
}

CSStylesheet* CSStylesheet::copy() const
{
    return new CSStylesheet(*this);
}

CSStylesheet* CSStylesheet::defaultStylesheet()
{
    // Filled directly: building records and posts nothing.
    auto* sheet = new CSStylesheet;
    sheet->addMissingDefaults();
    return sheet;
}

CSStylesheet* CSStylesheet::newStylesheet()
{
    // The template is built once and retained for the program's life. Each call returns a copy of
    // it, so editing a new sheet never changes the template.
    static CSStylesheet* builtIn = [] {
        CSStylesheet* sheet = defaultStylesheet();
        sheet->retain();
        return sheet;
    }();
    return builtIn->copy();
}

CSStylesheet* CSStylesheet::emptyStylesheet()
{
    return new CSStylesheet;
}

const char* CSStylesheet::className() const
{
    return "CSStylesheet";
}

void CSStylesheet::addMissingDefaults()
{
    // Only absent keys are filled, so values already present survive.
    for (const StyleKey& entry : StyleKeys::catalogue()) {
        if (!m_values.containsKey(entry.key))
            m_values.setObjectForKey(StyleKeys::defaultValue(entry), entry.key);
    }
}

// --- Values -----------------------------------------------------------------

const NSObject& CSStylesheet::objectForKey(const QString& key) const
{
    const NSObject* value = m_values.valueForKey(key);
    // A missing key gives the shared empty value rather than null.
    return value ? *value : emptyValue();
}

void CSStylesheet::setObjectForKey(const NSObject& value, const QString& key)
{
    if (key.isEmpty())
        return;
    // The DPI bypasses storedForm, undo and notification entirely.
    if (key == StyleKeys::outputDPIKey()) {
        setOutputDPI(value.intValue());
        return;
    }
    NSObject stored = storedForm(value);
    const NSObject* old = m_values.valueForKey(key);
    // An unchanged value returns before any undo action is made. Setting an empty value where the
    // key is absent is also a no-op. Setting an empty value over an existing one removes the key.
    if (old ? old->isEqual(stored) : stored.isEmpty())
        return;
    // The undo action gets the previous value, which is empty when the key was absent.
    registerUndo(new CSUndoSetStylesheetObject(this, old ? *old : NSObject(), key));
    if (stored.isEmpty())
        m_values.removeObjectForKey(key);
    else
        m_values.setObjectForKey(stored, key);
    post(NotificationNames::StylesheetChangedNotification);
}

std::int32_t CSStylesheet::outputDPI() const
{
    return objectForKey(StyleKeys::outputDPIKey()).intValue();
}

std::int32_t CSStylesheet::effectiveOutputDPI() const
{
    const std::int32_t stored = outputDPI();
    // Any stored value not above zero falls back to kScreenDPI.
    return stored > 0 ? stored : kScreenDPI;
}

void CSStylesheet::setOutputDPI(std::int32_t dpi)
{
    // Zero removes the key; negative values are stored as they are.
    if (dpi == 0)
        m_values.removeObjectForKey(StyleKeys::outputDPIKey());
    else
        m_values.setIntForKey(dpi, StyleKeys::outputDPIKey());
}

void CSStylesheet::post(QStringView name) const
{
    if (m_notificationsEnabled)
        NotificationCenter::defaultCenter().postNotification(name, this);
}

// --- Named styles -----------------------------------------------------------

bool CSStylesheet::isStyleTable(const QString& key, const NSObject& value)
{
    NSDictionary* table = value.dictionaryValue();
    // Keys with a dot are qualified values such as "SFX.DrawShadow", never kinds.
    if (!table || key.contains(u'.') || key.isEmpty())
        return false;
    if (StyleKeys::isKindPrefix(key))
        return true;
    // A kind this program does not know, read from a newer file: a table
    // holding named styles only.
    for (const auto& [name, entry] : table->entries()) {
        // Empty entries are tolerated, so an empty dictionary under an unknown plain key still
        // counts as a style table.
        if (!entry.isEmpty() && !styleIn(entry))
            return false;
    }
    return true;
}

NSDictionary* CSStylesheet::styleTable(QStringView kind) const
{
    // QStringView keys cannot look up a QString map without a temporary; the
    // six known prefixes are shared strings, so this allocates only for
    // unknown kinds.
    const std::optional<StyleKind> known = StyleKeys::kindForPrefix(kind);
    const NSObject* value = m_values.valueForKey(known ? StyleKeys::prefix(*known) : kind.toString());
    return value ? value->dictionaryValue() : nullptr;
}

CSStylesheet* CSStylesheet::namedStyle(QStringView kind, const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    NSDictionary* table = styleTable(kind);
    const NSObject* value = table ? table->valueForKey(name) : nullptr;
    return value ? styleIn(*value) : nullptr;
}

const CSStylesheet* CSStylesheet::styleFor(QStringView kind, const QString& name) const
{
    const CSStylesheet* style = namedStyle(kind, name);
    // The localized default name resolves to this sheet even when a style of that name exists. An
    // unknown name resolves to this sheet as well.
    if (!style || name == localizedDefaultName())
        return this;
    return style;
}

CSStylesheet* CSStylesheet::styleFor(QStringView kind, const QString& name)
{
    // Reuses the const lookup; the result is this sheet or a style it holds.
    return const_cast<CSStylesheet*>(static_cast<const CSStylesheet*>(this)->styleFor(kind, name));
}

const NSObject* CSStylesheet::styleValue(QStringView kind, const QString& name, const QString& qualifiedKey) const
{
    return styleFor(kind, name)->valueForKey(qualifiedKey);
}

bool CSStylesheet::styleExists(QStringView kind, const QString& name) const
{
    // Empty and default names count as existing because styleFor resolves them to this sheet.
    return name.isEmpty() || name == localizedDefaultName() || namedStyle(kind, name);
}

QStringList CSStylesheet::styleNames(QStringView kind) const
{
    QStringList names;
    if (NSDictionary* table = styleTable(kind)) {
        for (const auto& [name, entry] : table->entries()) {
            if (styleIn(entry))
                names.append(name);
        }
    }
    return names;
}

QStringList CSStylesheet::styleKinds() const
{
    QStringList kinds;
    // Known kinds come first, in the order kinds() gives. Unknown kinds follow in table order, and
    // the isKindPrefix test keeps any kind from appearing twice.
    for (StyleKind kind : StyleKeys::kinds()) {
        if (styleTable(StyleKeys::prefix(kind)))
            kinds.append(StyleKeys::prefix(kind));
    }
    for (const auto& [key, value] : m_values.entries()) {
        if (!StyleKeys::isKindPrefix(key) && isStyleTable(key, value))
            kinds.append(key);
    }
    return kinds;
}

bool CSStylesheet::holds(const CSStylesheet* style, int depth) const
{
    if (depth > kMaxStyleNesting)
        return true; // too deep to be sure: treat as a cycle and refuse
    for (const auto& [key, value] : m_values.entries()) {
        if (!isStyleTable(key, value))
            continue;
        for (const auto& [name, entry] : value.dictionaryValue()->entries()) {
            const CSStylesheet* inner = styleIn(entry);
            // The recursion reaches every depth up to kMaxStyleNesting. Depth starts from the
            // caller's argument.
            if (inner && (inner == style || inner->holds(style, depth + 1)))
                return true;
        }
    }
    return false;
}

void CSStylesheet::addStyle(CSStylesheet* style, const QString& kind, const QString& name)
{
    // Adding a style that already holds this sheet would make a cycle, so it is refused along with
    // self-addition and empty or dotted kinds.
    if (!style || kind.isEmpty() || kind.contains(u'.') || name.isEmpty() || style == this || style->holds(this))
        return;
    RefPtr<CSStylesheet> keep(style); // alive even if the caller handed over its only count
    NSDictionary* table = styleTable(kind);
    if (!table) {
        // The table itself is invisible until it holds a style: it is made
        // without an undo action of its own.
        table = new NSDictionary;
        m_values.setDictionaryForKey(table, kind);
    }
    CSStylesheet* replaced = namedStyle(kind, name);
    // Re-adding the same style under the same name records no undo and posts nothing. It still
    // adopts this sheet's undo manager.
    if (replaced == style) {
        style->setUndoManager(undoManager());
        return;
    }
    // When a style is replaced, undo restores the old one; when the name is new, undo removes it.
    if (replaced)
        registerUndo(new CSUndoAddStyle(this, replaced, kind, name));
    else
        registerUndo(new CSUndoRemoveStyle(this, kind, name));
    table->setObjectValueForKey(style, name);
    style->setUndoManager(undoManager());
    post(NotificationNames::StylesheetChangedNotification);
    post(NotificationNames::StylesheetSubNotification);
}

void CSStylesheet::removeStyle(const QString& kind, const QString& name)
{
    CSStylesheet* style = namedStyle(kind, name);
    if (!style)
        return;
    registerUndo(new CSUndoAddStyle(this, style, kind, name));
    // The table exists here because namedStyle just found the style in it.
    styleTable(kind)->removeObjectForKey(name);
    post(NotificationNames::StylesheetChangedNotification);
    post(NotificationNames::StylesheetSubNotification);
}

bool CSStylesheet::containsStyle(const void* object) const
{
    if (!object)
        return false;
    if (object == this)
        return true;
    // Matches by address through holds, at any nesting depth.
    return holds(static_cast<const CSStylesheet*>(object));
}

void CSStylesheet::copyKindValues(StyleKind kind, CSStylesheet* target) const
{
    if (!target)
        return;
    // Each key goes through the target's setObjectForKey, so the target records undo and posts
    // once per changed key.
    for (const StyleKey& entry : StyleKeys::keysOf(kind))
        target->setObjectForKey(objectForKey(entry.key), entry.key);
}

void CSStylesheet::setUndoManager(CUndoManager* manager)
{
    // Nested styles at every depth get the same manager, so their edits land in the owner's undo
    // history.
    UndoableObject::setUndoManager(manager);
    for (const auto& [key, value] : m_values.entries()) {
        if (!isStyleTable(key, value))
            continue;
        for (const auto& [name, entry] : value.dictionaryValue()->entries()) {
            if (CSStylesheet* style = styleIn(entry))
                style->setUndoManager(manager);
        }
    }
}
