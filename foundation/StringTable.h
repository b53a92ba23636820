#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The localised string table: key to text, read from "Localizable.strings"
// and then "strings.xml", whose entries replace same-named ones.
class StringTable
{
public:
    // UTF-16 text that begins with a byte-order mark; without one the file
    // counts as empty. Returns the number of entries stored.
    int readLocalizableStrings(const QByteArray& bytes);
    // Every child of the first top-level "document" element with a "name"
    // attribute and text. False when the text is not XML.
    bool readStringsXml(const QByteArray& utf8);

    // The text, or the key itself when absent or empty.
    QString localizedString(const QString& key) const;
    bool contains(const QString& key) const { return m_table.contains(key); }
    // The stored text, or null when the key is absent.
    const QString* find(const QString& key) const
    {
        const auto found = m_table.constFind(key);
        return found == m_table.constEnd() ? nullptr : &found.value();
    }
    void insert(const QString& key, const QString& text) { m_table.insert(key, text); }
    void clear() { m_table.clear(); }
    int count() const { return int(m_table.size()); }
    QStringList keys() const { return m_table.keys(); }

    static QString decodeUtf16WithByteOrderMark(const QByteArray& bytes);

    // What is wrong with a string file of the resource root, in English (the
    // start-up check shows it when the texts that should say it are the
    // damaged ones); empty when the file is sound.
    static constexpr qsizetype kMaximumFileSize = 4 * 1024 * 1024;
    static QString localizableStringsFault(const QByteArray& bytes);
    static QString stringsXmlFault(const QByteArray& utf8);

private:
    QHash<QString, QString> m_table;
};
