/*
 * Resolves typed text to an index into a list of NamedEntry values. An exact label match is
 * preferred; failing that, a single case-insensitive match on label or name is accepted. Otherwise
 * a DataError is thrown that quotes the ambiguous or available labels.
 */
#include "NamedChoice.h"

#include "CliCommand.h"

#include <QStringList>

namespace Cli {

namespace {

QString quotedLabels(const QList<NamedEntry>& entries, const QList<int>& indexes)
{
    QStringList labels;
    for (int index : indexes)
        labels << QLatin1Char('"') + entries[index].label + QLatin1Char('"');
    return labels.join(QStringLiteral(", "));
}

QList<int> allIndexes(const QList<NamedEntry>& entries)
{
    QList<int> indexes;
    for (int index = 0; index < entries.size(); ++index)
        indexes << index;
    return indexes;
}

} // namespace

int chooseNamed(const QList<NamedEntry>& entries, const QString& text, const QString& kind)
{
    // An exact label match wins even if other entries also match ignoring case. For example, with
    // labels "Action" and "Built-in: Action" (name "Action"), the text "Action" returns 0 rather
    // than reporting two matches.
    for (int index = 0; index < entries.size(); ++index) {
        if (entries[index].label == text)
            return index;
    }
    QList<int> candidates;
    for (int index = 0; index < entries.size(); ++index) {
        const NamedEntry& entry = entries[index];
        if (entry.label.compare(text, Qt::CaseInsensitive) == 0 || entry.name.compare(text, Qt::CaseInsensitive) == 0)
            candidates << index;
    }
    if (candidates.size() == 1)
        return candidates.front();
    if (candidates.size() > 1)
        throw DataError{text, QStringLiteral("more than one %1 has that name: %2").arg(kind, quotedLabels(entries, candidates))};
    if (entries.isEmpty())
        throw DataError{text, QStringLiteral("no such %1; there are none").arg(kind)};
    throw DataError{text, QStringLiteral("no such %1; choose one of %2").arg(kind, quotedLabels(entries, allIndexes(entries)))};
}

} // namespace Cli
