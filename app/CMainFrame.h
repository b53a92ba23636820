#pragma once

#include "CPaneloraDoc.h"

#include "AutosaveDocument.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class CPaneloraApp;
class CPaneloraView;
class QAction;
class QMenu;

// A document window: one view showing one document, the menu bar with the
// view's commands and the application's, the title and the close prompt.
class CMainFrame : public QMainWindow, public AutosaveDocument
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1040;
    static constexpr int kMinimumHeight = 732;

    // Takes the document; the window is not shown yet.
    CMainFrame(CPaneloraApp& app, std::unique_ptr<CPaneloraDoc> document);
    ~CMainFrame() override;

    CPaneloraDoc& document() { return *m_document; }
    CPaneloraView& view() { return *m_view; }
    QAction* action(int id) const { return m_actions.value(id); }

    // The file name without ".comicdoc", else "Untitled" ("Untitled 2" …).
    QString documentTitle() const;
    // 1 for "Untitled", 2 for "Untitled 2" …; 0 once the document has a file.
    int untitledNumber() const { return m_untitledNumber; }
    void setUntitledNumber(int number);

    // Never saved and nothing in it: a document being opened may replace it.
    bool isUntouched() const;

    // Loads a file into this window's document; on failure (reported)
    // the document stays as it was. False also when the user declined a
    // damaged file's contents (then nothing is reported).
    bool loadFile(const QString& path, bool* declinedDamaged = nullptr);
    // Shows a comic made elsewhere (a quick comic) in place of this window's,
    // as unsaved work; the window owns it from now on.
    void adoptComic(CSComic* comic);

    // The commands of the same names; false when cancelled or failed (reported).
    bool save();
    bool saveAs();
    bool revert();

    // While off (the toolbar being customised), the mouse cannot open the menus.
    void setMenuBarEnabled(bool enabled);
    bool isMenuBarEnabled() const { return m_menuBarEnabled; }

    // Rebuilds the recent-documents menu from the stored list.
    void refreshRecentMenu();

    // What the autosave keeps a copy of.
    DocumentPackage& autosavePackage() override;
    quint64 autosaveChangeCount() const override;
    QString autosaveTitle() const override { return documentTitle(); }
    QWidget* autosaveWindow() const override { return const_cast<CMainFrame*>(this); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* makeAction(int id);
    void runCommand(int id);
    void updateTitle();
    void updateCommandStates();
    void documentReplaced();
    bool saveTo(const QString& path);
    // Asks about unsaved changes; false when the window is to stay.
    bool queryClose();

    CPaneloraApp& m_app;
    std::unique_ptr<CPaneloraDoc> m_document;
    CPaneloraView* m_view = nullptr;
    QHash<int, QAction*> m_actions;
    QMenu* m_recentMenu = nullptr;
    int m_untitledNumber = 0;
    bool m_menuBarEnabled = true;
};
