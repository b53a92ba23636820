#pragma once

#include <QString>

// Where autosaved copies of open documents wait for a recovery:
// "panelora/autosave" in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), which survives a logout, a desktop crash and a power cut
// (unlike the runtime folder). Both folders are the user's own, mode 0700; a
// link or someone else's folder is refused. Each process keeps its sets in a
// folder named like its temporary-root folder, one "doc<n>" per document.
class AutosaveFolder
{
public:
    // The state folder's "panelora/autosave", made private; empty when it
    // cannot be made safely.
    static AutosaveFolder forUser();
    // Under another base (tests): base + "/panelora/autosave".
    static AutosaveFolder under(const QString& stateBase);
    // $XDG_STATE_HOME when absolute, else ~/.local/state; empty without either.
    static QString userStateFolder();

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // "<processName>/doc<n>", made private; empty on failure or a name that
    // is not a single plain folder name.
    QString setFolder(const QString& processName, int documentNumber) const;
    // The process's folder, whether or not it exists; empty for a bad name.
    QString processFolder(const QString& processName) const;

private:
    QString m_path;
};
