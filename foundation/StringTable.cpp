/*
 * Builds the key-to-text table from two file formats and judges those files for the start-up
 * check. Localizable.strings bytes are decoded from UTF-16 by their byte-order mark and walked by
 * StringsScanner, which hands each finished key and value pair to a callback. Reading stores those
 * pairs in the hash. The fault check passes an empty callback and only asks whether the text ended
 * inside a string. strings.xml goes through XmlSupport's parser and TinyXML elements.
 */
#include "StringTable.h"

#include "Utf8.h"
#include "XmlSupport.h"

#include <tinyxml.h>

QString StringTable::decodeUtf16WithByteOrderMark(const QByteArray& bytes)
{
    // Fewer than two bytes cannot hold a mark; input without a recognised mark decodes to empty,
    // which the reader treats as a file with no entries.
    if (bytes.size() < 2)
        return QString();
    const auto b0 = std::uint8_t(bytes[0]), b1 = std::uint8_t(bytes[1]);
    bool littleEndian;
    if (b0 == 0xFF && b1 == 0xFE)
        littleEndian = true;
    else if (b0 == 0xFE && b1 == 0xFF)
        littleEndian = false;
    else
        return QString();
    // An odd trailing byte is dropped: 2 mark bytes plus 7 more bytes give (9 - 2) / 2 = 3 code
    // units.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + 2);
    for (qsizetype i = 0; i < units; ++i) {
        // Each unit is assembled by hand in the order the mark chose; surrogate pairs pass through
        // as two separate units.
        const char16_t lo = p[2 * i], hi = p[2 * i + 1];
        text[i] = QChar(littleEndian ? char16_t(lo | (hi << 8)) : char16_t((lo << 8) | hi));
    }
    return text;
}

namespace {

// Scans the "key" = "value"; entries of a strings file.
class StringsScanner
{
public:
    explicit StringsScanner(const QString& text) : m_text(text) {}

    bool endsInsideAString() const { return m_inString; }

    template <class Store>
    void scan(Store store)
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (m_inString) {
                scanStringCharacter(c);
            } else if (c == u'"') {
                m_inString = true;
                ++m_pos;
            } else if (c == u';') {
                // An entry is stored only at ';' and only when both key and value are non-empty,
                // so a final entry without ';' is never stored.
                if (!m_key.isEmpty() && !m_value.isEmpty())
                    store(m_key, m_value);
                m_key.clear();
                m_value.clear();
                m_strings = 0;
                ++m_pos;
            } else if (c == u'/' && peek(1) == u'*') {
                skipBlockComment();
            } else if (c == u'/' && peek(1) == u'/') {
                skipLineComment();
            } else {
                // Blanks, line breaks and the equals sign.
                m_pos += (c == u'\\') ? 2 : 1;
            }
        }
    }

private:
    QChar peek(qsizetype ahead) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }

    void append(const QString& piece)
    {
        // The first string of an entry is the key and the second the value; a third or later
        // string before ';' is dropped.
        if (m_strings == 0)
            m_key += piece;
        else if (m_strings == 1)
            m_value += piece;
    }

    void scanStringCharacter(QChar c)
    {
        // An escape always consumes two characters: an unknown one such as \x drops both, and \n
        // becomes CR LF, like the line breaks written inside strings.
        if (c == u'\\') {
            const QChar next = peek(1);
            if (next == u'"' || next == u'\'' || next == u'\\')
                append(QString(next));
            else if (next == u'n')
                append(QStringLiteral("\r\n"));
            else if (next == u't')
                append(QStringLiteral("\t"));
            m_pos += 2;
        } else if (c == u'"') {
            m_inString = false;
            ++m_strings;
            ++m_pos;
        } else if (c == u'%' && peek(1) == u'@') {
            // "%@" inside a string is stored as "%s".
            append(QStringLiteral("%s"));
            m_pos += 2;
        } else if (c == u'\r' && peek(1) == u'\n') {
            // A written line break in a file with CR LF line ends.
            append(QStringLiteral("\r\n"));
            m_pos += 2;
        } else if (c == u'\n') {
            append(QStringLiteral("\r\n"));
            ++m_pos;
        } else {
            append(QString(c));
            ++m_pos;
        }
    }

    void skipBlockComment()
    {
        // An unterminated block comment runs to the end of the text.
        const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
        m_pos = end < 0 ? m_text.size() : end + 2;
    }

    void skipLineComment()
    {
        // A line comment on the last line, with no line break after it, runs to the end of the
        // text.
        const qsizetype end = m_text.indexOf(u'\n', m_pos);
        m_pos = end < 0 ? m_text.size() : end + 1;
    }

    // A reference to the caller's string, so the scanner must not outlive the text it was built
    // from.
    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_inString = false;
    int m_strings = 0;
    QString m_key;
    QString m_value;
};

} // namespace

int StringTable::readLocalizableStrings(const QByteArray& bytes)
{
    const QString text = decodeUtf16WithByteOrderMark(bytes);
    int stored = 0;
    // A later duplicate key replaces the earlier text in the hash but still adds to the returned
    // count, so the count can exceed count().
    StringsScanner(text).scan([&](const QString& key, const QString& value) {
        m_table.insert(key, value);
        ++stored;
    });
    return stored;
}

bool StringTable::readStringsXml(const QByteArray& utf8)
{
    TiXmlDocument document;
    if (!XmlSupport::parseDocument(document, utf8))
        return false;
    // Well-formed XML without a "document" element counts as success with no entries.
    const TiXmlElement* root = document.FirstChildElement("document");
    if (!root)
        return true;
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("name");
        const QString text = XmlSupport::elementText(entry);
        // Children without a name, with an empty name or with empty text are skipped; a name
        // already present, for instance from Localizable.strings, is replaced.
        if (name && *name && !text.isEmpty())
            m_table.insert(fromUtf8(name), text);
    }
    return true;
}

QString StringTable::localizableStringsFault(const QByteArray& bytes)
{
    if (bytes.size() > kMaximumFileSize)
        return QStringLiteral("it is larger than 4 MB");
    const bool byteOrderMark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!byteOrderMark)
        return QStringLiteral("it does not begin with a byte-order mark");
    const QString text = decodeUtf16WithByteOrderMark(bytes);
    StringsScanner scanner(text);
    // The empty callback discards the entries, since only the scanner's final state matters here.
    scanner.scan([](const QString&, const QString&) {});
    if (scanner.endsInsideAString())
        return QStringLiteral("a string is not terminated");
    return QString();
}

QString StringTable::stringsXmlFault(const QByteArray& utf8)
{
    if (utf8.size() > kMaximumFileSize)
        return QStringLiteral("it is larger than 4 MB");
    TiXmlDocument document;
    // Only well-formedness is checked; a file without a "document" element passes, and
    // readStringsXml then stores nothing from it.
    if (!XmlSupport::parseDocument(document, utf8))
        return QStringLiteral("it is not well-formed XML");
    return QString();
}

QString StringTable::localizedString(const QString& key) const
{
    const auto found = m_table.constFind(key);
    // A key stored with empty text, which insert allows, also falls back to the key itself.
    if (found == m_table.constEnd() || found->isEmpty())
        return key;
    return *found;
}
