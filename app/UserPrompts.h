#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The questions and reports of the document windows. The program asks
// through message boxes and file dialogs; tests answer through a subclass.
class UserPrompts
{
public:
    enum class SaveAnswer { Save, DontSave, Cancel };

    virtual ~UserPrompts();

    // "$SaveChangesQuestion" with Save, Don't Save and Cancel (Escape).
    virtual SaveAnswer askSaveChanges(QWidget* parent, const QString& title);
    // The damaged-document question: true to take what can be read.
    // The file is named: several may be opened at once (the command line).
    virtual bool askOpenDamaged(QWidget* parent, const QString& path);
    // Whether to throw the changes away and go back to the saved file.
    virtual bool askRevert(QWidget* parent, const QString& title);
    // The documents to open; empty when cancelled.
    virtual QStringList askOpenPaths(QWidget* parent, const QString& folder);
    // Where to save, the dialog having asked before overwriting; empty when cancelled.
    virtual QString askSavePath(QWidget* parent, const QString& suggestedPath);
    // Whether to replace an existing file the save dialog did not ask about.
    virtual bool askReplace(QWidget* parent, const QString& path);
    // A failure, with the system's reason in smaller print.
    virtual void reportError(QWidget* parent, const QString& message, const QString& detail = QString());
    virtual void inform(QWidget* parent, const QString& message);
};
