#pragma once

#include <QString>

// The texts the output commands tell the user when a file or folder could
// not be written.
namespace OutputMessages {

// A full disk says so for the path; any other reason is given after the
// path, in the user's language when it is a common one; without a reason,
// only the path.
QString notWritten(const QString& path, const QString& reason);

} // namespace OutputMessages
