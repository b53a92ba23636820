#pragma once

#include <QString>
#include <QStringList>

// The four documents last opened or saved, newest first, kept beside the
// preferences in the group "Recent File List" as "File1" … "File4".
namespace RecentDocuments {

inline constexpr int kCount = 4;

QStringList load();
// Puts the path first (an entry naming the same file goes).
void add(const QString& path);
void remove(const QString& path);

} // namespace RecentDocuments
