#pragma once

#include <QString>
#include <QtGlobal>

class DocumentPackage;
class QWidget;

// What the autosave needs of an open document.
class AutosaveDocument
{
public:
    virtual ~AutosaveDocument() = default;

    // The package holds the comic, its undo manager and its file.
    virtual DocumentPackage& autosavePackage() = 0;
    // Raised on every change (new undoable action, undo, redo); never lowered.
    virtual quint64 autosaveChangeCount() const = 0;
    // As the window's title names the document.
    virtual QString autosaveTitle() const = 0;
    // Where a notice about the document belongs; may be null.
    virtual QWidget* autosaveWindow() const = 0;
};
