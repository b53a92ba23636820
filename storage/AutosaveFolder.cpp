/*
 * Makes the per-user autosave folder and, under it, one folder per process and one per document.
 * under builds "<base>/panelora/autosave" with makePrivateFolder at each level. An AutosaveFolder
 * with an empty path yields empty paths everywhere.
 */
#include "AutosaveFolder.h"

#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>

namespace {

bool isPlainName(const QString& name)
{
    // Refuses names that would not stay one level down, such as "..", "a/b" or an embedded NUL.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

QString AutosaveFolder::userStateFolder()
{
    const QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // A relative value is ignored. Example: XDG_STATE_HOME "state" and HOME "/home/u" give
    // "/home/u/.local/state".
    if (state.startsWith(u'/'))
        return state;
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.startsWith(u'/'))
        return home + QStringLiteral("/.local/state");
    return QString();
}

AutosaveFolder AutosaveFolder::forUser()
{
    const QString base = userStateFolder();
    return base.isEmpty() ? AutosaveFolder() : under(base);
}

AutosaveFolder AutosaveFolder::under(const QString& stateBase)
{
    AutosaveFolder folder;
    // The state folder itself may be shared with other programs: only made, not tightened.
    if (stateBase.isEmpty() || !QDir().mkpath(stateBase))
        return folder;
    const QString program = stateBase + QStringLiteral("/panelora");
    const QString autosave = program + QStringLiteral("/autosave");
    if (makePrivateFolder(program) && makePrivateFolder(autosave))
        folder.m_path = autosave;
    return folder;
}

QString AutosaveFolder::processFolder(const QString& processName) const
{
    if (!isValid() || !isPlainName(processName))
        return QString();
    return m_path + u'/' + processName;
}

QString AutosaveFolder::setFolder(const QString& processName, int documentNumber) const
{
    const QString process = processFolder(processName);
    // Numbers start at 1. Example: process "p", number 3 gives "<path>/p/doc3".
    if (process.isEmpty() || documentNumber < 1)
        return QString();
    const QString set = process + QStringLiteral("/doc%1").arg(documentNumber);
    return makePrivateFolder(process) && makePrivateFolder(set) ? set : QString();
}
