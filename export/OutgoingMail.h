#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Where pages handed to a mail program wait: the program reads its
// attachments when the message is sent, possibly after we quit, so they
// cannot live in a folder removed at exit. "Outgoing mail" (mode 0700) lies
// in the temporary root's base beside the process folders; each e-mail gets
// a sub-folder, and sub-folders older than a day are removed.
namespace OutgoingMail {

constexpr qint64 kKeepSeconds = 24 * 60 * 60;

// base/"Outgoing mail", made when missing; empty when it cannot be made or
// is a link or not a folder of this user's.
QString folder(const QString& base);
// The folder in the temporary root's base.
QString folder();
// A fresh sub-folder for one message; empty on failure.
QString newMessageFolder(const QString& outgoing);
// Removes the message folders (made by newMessageFolder) last changed more
// than a day before now; returns how many.
int sweep(const QString& outgoing, const QDateTime& now = QDateTime::currentDateTime());

// The arguments of "xdg-email" for a message with the files attached.
QStringList xdgEmailArguments(const QString& subject, const QStringList& attachments);

} // namespace OutgoingMail
