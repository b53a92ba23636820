#include "FileFailure.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>

FileFailure FileFailure::damaged(const QString& path)
{
    return FileFailure(Kind::Damaged, path, QString());
}

FileFailure FileFailure::cannotRead(const QString& path, const QString& reason)
{
    return FileFailure(Kind::CannotRead, path, reason);
}

FileFailure FileFailure::cannotWrite(const QString& path, const QString& reason)
{
    return FileFailure(Kind::CannotWrite, path, reason);
}

QString FileFailure::systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool FileFailure::meansDiskFull(const QString& reason)
{
    if (reason.isEmpty())
        return false;
    for (const int error : {ENOSPC, EDQUOT}) {
        if (reason == systemReason(error) || reason == qt_error_string(error))
            return true;
    }
    return false;
}

QString FileFailure::message() const
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::Damaged:
        return QStringLiteral("%1 is damaged or not a document").arg(m_path);
    case Kind::CannotRead:
        return QStringLiteral("cannot read %1: %2").arg(m_path, m_reason);
    case Kind::CannotWrite:
        return QStringLiteral("cannot write %1: %2").arg(m_path, m_reason);
    }
    return QString();
}
