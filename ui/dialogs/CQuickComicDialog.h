#pragma once

#include "NSDictionary.h"
#include "PageTypes.h"
#include "StylesheetChoices.h"
#include "TemplateLibrary.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

#include <functional>
#include <memory>

class CSComic;
class QComboBox;

class QRadioButton;
class QuickComicRandom;

// A whole comic from a folder of pictures: the folder, a template group, a
// stylesheet, a page type and an orientation, chosen from lists preselected
// from the preferences. OK builds the comic behind a progress dialog that
// can be cancelled between pages; a cancelled comic is destroyed and the
// dialog ends as cancelled. An accepted dialog holds the comic for its caller.
class CQuickComicDialog : public QDialog
{
    Q_OBJECT

public:
    struct ComicDestroyer
    {
        void operator()(CSComic* comic) const;
    };
    using ComicHandle = std::unique_ptr<CSComic, ComicDestroyer>;
    // Shows a message: the title and the text.
    using Reporter = std::function<void(const QString&, const QString&)>;

    // The user's picture album, the program's templates and stylesheets.
    explicit CQuickComicDialog(const PageTypes& pageTypes, QWidget* parent = nullptr);
    // Other sources (tests).
    CQuickComicDialog(const QString& album, const TemplateLibrary& templates, const PageTypes& pageTypes,
                      const QList<StylesheetChoice>& stylesheets, QWidget* parent = nullptr);
    ~CQuickComicDialog() override;

    // The comic made by OK; the caller owns it. Null before and after a cancel.
    ComicHandle takeComic();
    CSComic* comic() const { return m_comic.get(); }

    // What was chosen, for the library to show (the hand-off).
    QString pictureFolder() const;
    const TemplateGroup* templateGroup() const;
    // Pictures of the last build that could not be read; their panels stay empty.
    const QStringList& unreadablePictures() const { return m_unreadable; }

    // Template choices come from a generator seeded once per process.
    static QuickComicRandom& processRandom();
    // Another generator (tests); null returns to the process's.
    void setRandom(QuickComicRandom* random) { m_random = random; }
    // Message boxes by default.
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    QComboBox* folderField() const { return m_folder; }
    QComboBox* templateField() const { return m_templates; }
    QComboBox* stylesheetField() const { return m_stylesheet; }
    QComboBox* pageTypeField() const { return m_pageType; }
    QRadioButton* portraitChoice() const { return m_portrait; }
    QRadioButton* landscapeChoice() const { return m_landscape; }
    // While the comic is being built.
    QProgressDialog* progressDialog() const { return m_progress; }

    // Adds a folder to the list (before "Other folder…") and selects it.
    void addFolder(const QString& folder);

public slots:
    void accept() override;

private:
    void build(const QString& album, const PageTypes& pageTypes);
    void folderChosen(int index);
    bool makeComic();
    void report(const QString& title, const QString& text);

    QList<TemplateGroup> m_groups;
    QList<StylesheetChoice> m_stylesheets;
    PageTypes m_pageTypes;
    QComboBox* m_folder = nullptr;
    QComboBox* m_templates = nullptr;
    QComboBox* m_stylesheet = nullptr;
    QComboBox* m_pageType = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QPointer<QProgressDialog> m_progress;
    int m_lastFolderIndex = 0;
    ComicHandle m_comic;
    QStringList m_unreadable;
    QuickComicRandom* m_random = nullptr;
    Reporter m_reporter;
};
