#pragma once

#include <QString>
#include <QStringList>

class CSComic;
class QWidget;

// The exporters the export commands start, by identifier
// ("ImageFile_Exporter", "HTML_Exporter", "Movie_Exporter", "Email_Exporter"):
// each shows its dialog and runs its export.
namespace ExporterRegistry {

QStringList identifiers();
bool contains(const QString& identifier);
// Whether the command needs a comic with pages: e-mail is always available,
// since a message file can always be written.
bool needsPages(const QString& identifier);
// Shows the exporter's dialog and runs it; false for an unknown identifier,
// a cancel or a failure.
bool run(const QString& identifier, CSComic& comic, const QString& documentName, QWidget* parent);

} // namespace ExporterRegistry
