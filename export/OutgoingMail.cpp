/*
 * Manages the folders where attachments wait for a mail program. folder makes or checks a private
 * per-user "Outgoing mail" folder under a base path. newMessageFolder makes a uniquely named
 * email-… sub-folder in it, and sweep removes such sub-folders that are older than kKeepSeconds.
 * xdgEmailArguments builds the command line for xdg-email. newMessageFolder and sweep give an
 * empty or zero result for an empty folder path.
 */
#include "OutgoingMail.h"

#include "MimeMessage.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace OutgoingMail {

QString folder(const QString& base)
{
    if (base.isEmpty())
        return QString();
    const QString path = base + QStringLiteral("/Outgoing mail");
    const QByteArray encoded = QFile::encodeName(path);
    // An existing entry is accepted here and checked below.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat info = {};
    // lstat does not follow links, so a link in the folder's place fails the directory test; the
    // folder must also belong to the effective user.
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return QString();
    // Any group or other permission bits are removed, leaving 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return QString();
    return path;
}

QString folder()
{
    TemporaryRoot& root = TemporaryRoot::instance();
    return root.isValid() ? folder(root.base()) : QString();
}

QString newMessageFolder(const QString& outgoing)
{
    if (outgoing.isEmpty())
        return QString();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The name is email-<UTC time>-<process id>-<attempt>; mkdir fails with EEXIST when the
        // name is taken, so the next attempt is tried, up to 1000 in all.
        const QString path = outgoing + QStringLiteral("/email-%1-%2-%3").arg(stamp).arg(::getpid()).arg(attempt);
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

int sweep(const QString& outgoing, const QDateTime& now)
{
    if (outgoing.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList entries = QDir(outgoing).entryInfoList({QStringLiteral("email-*")},
                                                               QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Links are skipped rather than followed. A folder is kept while its age is at most a day:
        // one last changed exactly 24 hours before now is kept, while one changed 25 hours before
        // (90000 s) is removed.
        if (entry.isSymLink() || entry.lastModified().secsTo(now) <= kKeepSeconds)
            continue;
        if (removeFolderTree(entry.filePath()))
            ++removed;
    }
    return removed;
}

QStringList xdgEmailArguments(const QString& subject, const QStringList& attachments)
{
    // The subject gets the same cleaning as a MIME subject, so it carries no line breaks.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), MimeMessage::cleanedSubject(subject)};
    for (const QString& file : attachments)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

} // namespace OutgoingMail
