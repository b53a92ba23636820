/*
 * Builds a dialog whose fields come from the picture album, the template groups, the stylesheets
 * and the page types, with stylesheet, page type and orientation preselected from the stored
 * preferences. The folder list ends with an "other folder" entry that opens a directory chooser;
 * m_lastFolderIndex remembers the last real folder, so a cancelled chooser, or a read while that
 * entry is current, falls back to it. OK runs makeComic, which plans the template group against
 * the picture count, creates a comic and fills it page by page through DialogProgress, rendering
 * each page's thumbnail. A cancel during the build destroys the comic and rejects the dialog; a
 * finished build keeps the comic in m_comic for takeComic and reports pictures that could not be
 * placed.
 */
#include "CQuickComicDialog.h"

#include "CPreferencesDialog.h"

#include "CSComic.h"
#include "NSDictionary.h"
#include "NewComic.h"
#include "PageRenderer.h"
#include "Preferences.h"
#include "QuickComic.h"
#include "Resources.h"
#include "WindowShowing.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QVBoxLayout>

#include <random>

namespace {

// The unreadable pictures listed by name; the rest are only counted, so 13 unreadable pictures
// give 10 names and a line for 3 more.
constexpr int kMaxNamedPictures = 10;

// Reports to the progress dialog; a cancel is seen before the next page.
class DialogProgress : public QuickComicProgress
{
public:
    // Holds references only; in makeComic the progress dialog and m_unreadable both outlive this
    // object.
    DialogProgress(QProgressDialog& dialog, QStringList& unreadable)
        : m_dialog(dialog)
        , m_unreadable(unreadable)
    {
    }
    // Shown and painted before the first page, however few pages follow.
    void setRange(int steps) override
    {
        m_dialog.setRange(0, steps);
        // Resets the bar so that a dialog reused for another range starts empty.
        m_dialog.setValue(0);
        WindowShowing::showPainted(m_dialog);
    }
    // Events run between pages: the bar moves and a click on Cancel arrives.
    void advance() override
    {
        // The post-increment sets the number of earlier advances, so the first page shows 0 and
        // the bar reaches the maximum only after the last page.
        m_dialog.setValue(m_pagesBegun++);
        // Without this the Cancel click would never be delivered, and isCancelled would stay false
        // for the whole build.
        QCoreApplication::processEvents();
    }
    bool isCancelled() const override { return m_dialog.wasCanceled(); }
    // Appends to the list that makeComic reads after the build.
    void pictureNotPlaced(const QString& path) override { m_unreadable.append(path); }

private:
    QProgressDialog& m_dialog;
    QStringList& m_unreadable;
    int m_pagesBegun = 0;
};

// The paper used when the page types file is missing or empty.
RefPtr<NSDictionary> fallbackA4()
{
    // Built fresh on each call, so the caller may keep or change it.
    RefPtr<NSDictionary> a4(new NSDictionary);
    a4->setStringForKey(QStringLiteral("A4"), QStringLiteral("Name"));
    a4->setStringForKey(QStringLiteral("{595, 842}"), QStringLiteral("Size"));
    a4->setBoolForKey(true, QStringLiteral("Portrait"));
    for (const char* margin : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"})
        a4->setFloatForKey(18, QString::fromLatin1(margin));
    return a4;
}

} // namespace

// ComicHandle releases a comic through CSComic::destroy instead of delete.
void CQuickComicDialog::ComicDestroyer::operator()(CSComic* comic) const
{
    CSComic::destroy(comic);
}

CQuickComicDialog::CQuickComicDialog(const PageTypes& pageTypes, QWidget* parent)
    : CQuickComicDialog(pictureAlbum(), TemplateLibrary(), pageTypes, StylesheetChoices::list(), parent)
{
}

// The initializers run in declaration order, so m_groups and m_stylesheets are filled before build
// reads them.
CQuickComicDialog::CQuickComicDialog(const QString& album, const TemplateLibrary& templates,
                                     const PageTypes& pageTypes, const QList<StylesheetChoice>& stylesheets,
                                     QWidget* parent)
    : QDialog(parent)
    , m_groups(templates.templateGroups())
    , m_stylesheets(stylesheets)
    , m_pageTypes(pageTypes)
{
    setWindowTitle(localizedString(u"CQuickComicDialog"_key));
    build(album, pageTypes);
}

CQuickComicDialog::~CQuickComicDialog() = default;

QuickComicRandom& CQuickComicDialog::processRandom()
{
    // A function-local static: seeded from std::random_device on the first call only, its
    // initialization is thread-safe, and every dialog without its own generator shares it.
    static SeededQuickComicRandom random(std::random_device{}());
    return random;
}

void CQuickComicDialog::build(const QString& album, const PageTypes& pageTypes)
{
    m_folder = new QComboBox(this);
    // The item text carries the picture count and the item data the full path, which pictureFolder
    // returns; each folder is scanned once here.
    auto addCounted = [this](const QString& folder, const QString& name) {
        const int count = int(QuickComic::picturesInFolder(folder).size());
        m_folder->addItem(localizedFormat(u"CQuickComicDialog.folder"_key, name, count), folder);
    };
    // With an empty album only the "other folder" entry exists; its data is empty, so
    // pictureFolder gives an empty string and makeComic refuses.
    if (!album.isEmpty()) {
        addCounted(album, QFileInfo(album).fileName());
        const QDir albumDir(album);
        // Only the album's immediate readable subfolders, sorted by name.
        for (const QString& sub : albumDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name))
            addCounted(albumDir.filePath(sub), sub);
    }
    // The entry without data; folderChosen and pictureFolder recognise it only by being last.
    m_folder->addItem(localizedString(u"CQuickComicDialog.otherFolder"_key));
    m_folder->setCurrentIndex(0);
    // activated is emitted only for a choice made by the user, so the setCurrentIndex calls in
    // addFolder and folderChosen do not call folderChosen again.
    connect(m_folder, &QComboBox::activated, this, &CQuickComicDialog::folderChosen);

    m_templates = new QComboBox(this);
    // Each combo index equals the index into m_groups, which templateGroup relies on.
    for (const TemplateGroup& group : m_groups)
        m_templates->addItem(group.label());

    m_stylesheet = new QComboBox(this);
    for (const StylesheetChoice& choice : m_stylesheets)
        m_stylesheet->addItem(choice.label);
    m_stylesheet->setCurrentIndex(
        CPreferencesDialog::stylesheetIndexFor(m_stylesheets, prefString(QStringLiteral("StylesheetPreference"))));

    m_pageType = new QComboBox(this);
    m_pageType->addItems(pageTypes.names());
    m_pageType->setCurrentIndex(CPreferencesDialog::pageTypeIndexFor(pageTypes.names(), prefString(QStringLiteral("PageFormatPreference"))));

    m_portrait = new QRadioButton(localizedString(u"CQuickComicDialog.portrait"_key), this);
    m_landscape = new QRadioButton(localizedString(u"CQuickComicDialog.landscape"_key), this);
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_portrait);
    orientation->addButton(m_landscape);
    (prefInt(QStringLiteral("PageOrientationPreference")) != 0 ? m_portrait : m_landscape)->setChecked(true);
    auto* turn = new QHBoxLayout;
    turn->addWidget(m_portrait);
    turn->addWidget(m_landscape);
    turn->addStretch();

    auto* form = new QFormLayout;
    form->addRow(localizedString(u"CQuickComicDialog.pictures"_key), m_folder);
    form->addRow(localizedString(u"CQuickComicDialog.templates"_key), m_templates);
    form->addRow(localizedString(u"CQuickComicDialog.stylesheet"_key), m_stylesheet);
    form->addRow(localizedString(u"CQuickComicDialog.pageType"_key), m_pageType);
    auto* orientationLabel = new QLabel(localizedString(u"CQuickComicDialog.orientation"_key), this);
    // The label's mnemonic moves focus to the portrait button.
    orientationLabel->setBuddy(m_portrait);
    form->addRow(orientationLabel, turn);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to the overridden accept, so OK closes the dialog only when makeComic succeeds.
    connect(buttons, &QDialogButtonBox::accepted, this, &CQuickComicDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CQuickComicDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CQuickComicDialog::addFolder(const QString& folder)
{
    // Inserting at the index of the "other folder" entry pushes that entry down one, keeping it
    // last: with three folders, other is 3, the new folder takes 3 and the entry moves to 4.
    const int other = m_folder->count() - 1;
    const int count = int(QuickComic::picturesInFolder(folder).size());
    m_folder->insertItem(other, localizedFormat(u"CQuickComicDialog.folder"_key, QFileInfo(folder).fileName(), count),
                         folder);
    m_folder->setCurrentIndex(other);
    // Makes the new folder the fallback for a cancelled chooser.
    m_lastFolderIndex = other;
}

void CQuickComicDialog::folderChosen(int index)
{
    // A real folder becomes the fallback; only the last entry opens the chooser.
    if (index != m_folder->count() - 1) {
        m_lastFolderIndex = index;
        return;
    }
    // The & mnemonic marker is dropped from the field label before it is used as the chooser's
    // title.
    const QString title = localizedString(u"CQuickComicDialog.pictures"_key).remove(u'&');
    // The chooser opens at the last real folder.
    const QString chosen = QFileDialog::getExistingDirectory(this, title, m_folder->itemData(m_lastFolderIndex).toString());
    if (chosen.isEmpty()) {
        // An empty result means the chooser was cancelled, so the previous folder is selected
        // again.
        m_folder->setCurrentIndex(m_lastFolderIndex);
        return;
    }
    addFolder(chosen);
}

QString CQuickComicDialog::pictureFolder() const
{
    // While the "other folder" entry is current, the last real folder stands in for it.
    const int index = m_folder->currentIndex() == m_folder->count() - 1 ? m_lastFolderIndex : m_folder->currentIndex();
    return m_folder->itemData(index).toString();
}

const TemplateGroup* CQuickComicDialog::templateGroup() const
{
    const int index = m_templates->currentIndex();
    // Null when there are no groups or nothing is selected (index -1).
    return index >= 0 && index < m_groups.size() ? &m_groups[index] : nullptr;
}

CQuickComicDialog::ComicHandle CQuickComicDialog::takeComic()
{
    // Leaves m_comic null, so a second call returns null.
    return std::move(m_comic);
}

void CQuickComicDialog::report(const QString& title, const QString& text)
{
    // A reporter set by the caller replaces the modal message box.
    if (m_reporter)
        m_reporter(title, text);
    else
        QMessageBox::warning(this, title, text);
}

void CQuickComicDialog::accept()
{
    // A refused comic leaves the dialog open; a cancelled build has already rejected it inside
    // makeComic.
    if (makeComic())
        QDialog::accept();
}

bool CQuickComicDialog::makeComic()
{
    // Clearing first means a refused or cancelled attempt never leaves the previous comic or list
    // behind.
    m_comic.reset();
    m_unreadable.clear();
    const TemplateGroup* group = templateGroup();
    const QString folder = pictureFolder();
    if (!group || folder.isEmpty())
        return false;

    const QStringList pictures = QuickComic::picturesInFolder(folder);
    QuickComicRandom& random = m_random ? *m_random : processRandom();
    // The plan fits the group's templates to the picture count using the random generator; an
    // invalid plan carries the reason shown in the message.
    const QuickComicPlan plan = QuickComic::planGroup(*group, int(pictures.size()), random);
    if (!plan.isValid()) {
        report(localizedString(u"CQuickComicDialog"_key),
               localizedFormat(u"$QuickComicRefused"_key, group->label(), plan.problem));
        return false;
    }

    RefPtr<NSDictionary> pageType(m_pageTypes.typeNamedOrA4(m_pageType->currentText()));
    // typeNamedOrA4 may give null, in which case a built-in A4 is used.
    if (!pageType)
        pageType = fallbackA4();
    const int stylesheetIndex = m_stylesheet->currentIndex();
    CSStylesheet* stylesheet = stylesheetIndex >= 0 && stylesheetIndex < m_stylesheets.size()
        ? StylesheetChoices::stylesheetOf(m_stylesheets[stylesheetIndex])
        : nullptr;
    // Held in a handle from here on, so every early return destroys the comic.
    ComicHandle comic(NewComic::withPageType(*pageType, m_portrait->isChecked(), stylesheet));

    // The Cancel button keeps Qt's own, translated label.
    QProgressDialog progressDialog(this);
    progressDialog.setLabelText(localizedString(u"creating comic"_key));
    progressDialog.setWindowTitle(localizedString(u"creating comic"_key));
    // Other windows take no input while advance runs the event loop, so the fields and OK cannot
    // be used during the build.
    progressDialog.setWindowModality(Qt::ApplicationModal);
    progressDialog.setMinimumDuration(0);
    progressDialog.setMinimumWidth(320);
    progressDialog.setAutoReset(false);
    // With both off, reaching the maximum neither hides the dialog nor resets it, which would
    // clear a cancel still to be read.
    progressDialog.setAutoClose(false);
    // Exposed through progressDialog only for the duration of the build.
    m_progress = &progressDialog;
    DialogProgress progress(progressDialog, m_unreadable);
    PageRenderer renderer(*comic);
    const bool finished = QuickComic::fillComic(*comic, plan, pictures, &progress,
                                                [&renderer](CSComic&, int pageIndex) { renderer.updateThumbnail(pageIndex); });
    // The dialog must be hidden explicitly because autoClose is off.
    progressDialog.hide();
    m_progress = nullptr;
    // A cancel destroys the comic, forgets its unreadable pictures and ends the dialog as
    // cancelled.
    if (!finished) {
        comic.reset();
        m_unreadable.clear();
        QDialog::reject();
        return false;
    }
    if (!m_unreadable.isEmpty()) {
        QStringList names;
        // At most the first kMaxNamedPictures paths, shown as file names only.
        for (const QString& path : m_unreadable.mid(0, kMaxNamedPictures))
            names.append(QFileInfo(path).fileName());
        QString text = localizedString(u"$PicturesNotOpened"_key) + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
        if (m_unreadable.size() > kMaxNamedPictures)
            text += QLatin1Char('\n')
                + localizedFormat(u"$PicturesNotOpenedMore"_key, int(m_unreadable.size()) - kMaxNamedPictures);
        report(localizedString(u"$PicturesNotAdded"_key), text);
    }
    // The comic is kept only after a finished build.
    m_comic = std::move(comic);
    return true;
}
