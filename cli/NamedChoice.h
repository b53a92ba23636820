#pragma once

#include <QList>
#include <QString>

// Picking one of a list of named things (page types, template groups,
// stylesheets) from what the user typed.
namespace Cli {

struct NamedEntry
{
    QString label; // as the program lists it ("Built-in: Action")
    QString name;  // without a label ("Action")
};

// The index of the entry the text names: the first whose label is the text;
// else the only one whose label or name is the text in any case. A
// DataError about the text otherwise, saying what kind of thing was looked
// for and listing the labels.
int chooseNamed(const QList<NamedEntry>& entries, const QString& text, const QString& kind);

} // namespace Cli
