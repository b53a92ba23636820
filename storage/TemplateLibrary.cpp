/*
 * Builds the page-template groups from a built-in folder and a user folder, built-in groups first.
 * Each existing folder yields a "Misc" group for the templates directly in it, plus one group per
 * sub-folder that directly holds at least one template. A built-in "Misc" group is listed only
 * when it has templates; the user's is listed whenever its folder exists. Nothing is cached: every
 * call reads the disk again, and groups are found later by their displayed label.
 */
#include "TemplateLibrary.h"

#include "Resources.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolderName = QStringLiteral("Page Templates");

// Absolute paths of the readable *.comictpl files directly in folder, sorted by name; deeper
// folders are not searched.
QStringList templateFilesIn(const QString& folder)
{
    // An empty string would make QDir read the current directory instead.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.comictpl")}, QDir::Files | QDir::Readable,
                                                  QDir::Name);
    QStringList paths;
    for (const QFileInfo& file : files)
        paths << file.absoluteFilePath();
    return paths;
}

QStringList subFoldersOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QString TemplateGroup::label() const
{
    // The localised prefix keeps a built-in group and a user group of the same name from sharing
    // one label.
    return builtIn ? QStringLiteral("%1: %2").arg(localizedString(u"BuiltIn"_key), name) : name;
}

TemplateLibrary::TemplateLibrary() : TemplateLibrary(builtInTemplateFolder(), userTemplateFolder()) {}

TemplateLibrary::TemplateLibrary(const QString& builtInFolder, const QString& userFolder)
    : m_builtInFolder(builtInFolder), m_userFolder(userFolder)
{
}

QString TemplateLibrary::builtInTemplateFolder()
{
    return resourcePath(kFolderName) + u'/';
}

QString TemplateLibrary::userTemplateFolder()
{
    return documentsFolder(kFolderName);
}

void TemplateLibrary::addGroups(QList<TemplateGroup>& groups, const QString& folder, bool builtIn)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    if (!builtIn || !templateFilesIn(folder).isEmpty())
        groups.append(TemplateGroup{localizedString(u"Misc"_key), QDir(folder).absolutePath(), builtIn});
    for (const QString& sub : subFoldersOf(folder)) {
        const QString path = QDir(folder).absoluteFilePath(sub);
        // A sub-folder with no template directly in it gives no group.
        if (!templateFilesIn(path).isEmpty())
            groups.append(TemplateGroup{sub, path, builtIn});
    }
}

QList<TemplateGroup> TemplateLibrary::templateGroups() const
{
    QList<TemplateGroup> groups;
    addGroups(groups, m_builtInFolder, true);
    addGroups(groups, m_userFolder, false);
    return groups;
}

// The pointer aims into groups, so it is valid only while that list lives unchanged; when two
// labels coincide the first wins.
const TemplateGroup* TemplateLibrary::groupLabelled(const QList<TemplateGroup>& groups, const QString& label)
{
    for (const TemplateGroup& group : groups) {
        if (group.label() == label)
            return &group;
    }
    return nullptr;
}

QStringList TemplateLibrary::templatesOfGroup(const TemplateGroup& group)
{
    return templateFilesIn(group.folder);
}

QString TemplateLibrary::coverOfGroup(const TemplateGroup& group)
{
    // A cover also matches the *.comictpl filter, so a readable one is also listed by
    // templatesOfGroup.
    const QString path = QDir(group.folder).absoluteFilePath(QStringLiteral("Cover.comictpl"));
    return QFileInfo(path).isFile() ? path : QString();
}
