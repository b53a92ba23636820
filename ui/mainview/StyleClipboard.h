#pragma once

#include "CRefCountObject.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CSElement;
class CSStylesheet;
class QMimeData;

// A style copied to the clipboard: which kind and name it had, the document
// it came from, and its values as an archived stylesheet.
struct CopiedStyle
{
    QString kind;
    QString name;
    // The source document's title, for people; never used to decide.
    QString displayName;
    // The source document's identity: a paste into the same document
    // applies the style instead of adding it.
    QString documentId;
    QByteArray data;
};

namespace StyleClipboard {

// Archived styles larger than this are not read.
inline constexpr qsizetype kMaxStyleBytes = 4 * 1024 * 1024;

// The name after `name`: a trailing blank and number above 0 counts up,
// anything else gets " 2".
QString nextStyleName(const QString& name);

// Pasting a style of another document under `name`: empty when the name is
// free; else the name to propose instead (`newStyleName` in place of the
// default's name), counted up past every taken name.
std::optional<QString> conflictProposal(const CSStylesheet& root, const QString& kind, const QString& name,
                                        const QString& defaultName, const QString& newStyleName);

// The style `kind`/`name` of a root stylesheet as copied: the named style,
// or for the default (or a name that does not exist) a stylesheet holding
// the root's value of each of the kind's keys. Empty for an unknown kind.
std::optional<CopiedStyle> copyStyle(const CSStylesheet& root, const QString& kind, const QString& name);
// The style an element shows, as copied: an element without a style name
// gives the default under its localised name, which a paste understands.
std::optional<CopiedStyle> copyStyleOf(const CSStylesheet& root, const CSElement& element);

// Adds the clipboard entries of a copied style to `mime`.
void writeTo(QMimeData& mime, const CopiedStyle& style);
// The copied style on the clipboard, or empty when an entry is missing or
// empty, the kind is not one of the six, or the data is too large.
std::optional<CopiedStyle> readFrom(const QMimeData& mime);

// The archived stylesheet back, or null when the bytes are not exactly one
// stylesheet.
RefPtr<CSStylesheet> stylesheetFrom(const QByteArray& data);

} // namespace StyleClipboard
