#pragma once

#include <QWidget>

#include <memory>

class CommandSet;
class CSComic;
class DocumentPackage;

// The document view of a document window: toolbar, page pane, page view,
// element well and sidebar, and the editing commands. The window gives it
// one document at a time.
class CPaneloraView : public QWidget
{
    Q_OBJECT

public:
    explicit CPaneloraView(QWidget* parent = nullptr);
    ~CPaneloraView() override;

    // Shows the document's comic; the previous one is detached first.
    void attach(DocumentPackage& document);
    void detach();

    DocumentPackage* document() const { return m_document; }
    CSComic* comic() const;

    // No comic, no pages, or one page without elements: a document that
    // may be replaced by one being opened.
    bool isUnused() const;

    // The view's commands; the window puts them in its menu bar, and other
    // parts of the program register handlers for the commands they carry out.
    CommandSet& commands() const { return *m_commands; }

    // Ends any edit in progress (an in-place text edit), writing it back.
    void finishEditing();

    // While set, page thumbnails are left alone: printing or an export
    // draws the comic at its own resolution.
    void setPrinting(bool printing);
    bool isPrinting() const { return m_printing; }

signals:
    // The document's modified flag changed.
    void modifiedChanged(bool modified);

private:
    DocumentPackage* m_document = nullptr;
    std::unique_ptr<CommandSet> m_commands;
    bool m_printing = false;
};
