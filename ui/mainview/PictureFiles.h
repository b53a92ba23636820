#pragma once

#include <QString>

// Picture files taken into a document from places nobody vouches for: no call
// blocks on a FIFO or device, nothing is ever replaced, and a failure names
// the system's reason.
namespace PictureFiles {

// Makes the folder when missing; reason gets why it cannot be.
bool makeFolder(const QString& folder, QString* reason);
// Copies source to a new file target (never replacing one) without blocking
// on anything but a regular file of at most maxBytes. reason gets the
// system's text on failure; a partial target is removed.
bool copyToNewFile(const QString& source, const QString& target, qint64 maxBytes, QString* reason);
// Whether two files hold the same bytes (the same file counts at once).
bool sameBytes(const QString& a, const QString& b);
// Whether the file is a regular file of at most maxBytes that reads as a
// picture of at most PAImage::kMaxPixels; the size is read from its header,
// nothing is decoded.
bool isAcceptablePicture(const QString& path, qint64 maxBytes);

} // namespace PictureFiles
