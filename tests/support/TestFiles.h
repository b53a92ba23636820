#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading and writing whole files in tests.
namespace TestFiles {

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes the bytes, making the file's folder first. A file that cannot be
// written whole fails the running test (and returns false).
bool writeFile(const QString& path, const QByteArray& bytes);

// Every file and folder under folder, relative to it and sorted, hidden ones
// included.
QStringList treeOf(const QString& folder);

} // namespace TestFiles

using TestFiles::readFile;
using TestFiles::writeFile;
using TestFiles::treeOf;
