// Every window and dialog of the program, opened in each of the six
// interface languages. The walk fails on any text, picture or file the
// program asks its resources for and does not get (the resource layer warns
// once per miss), and on any visible label, button, menu item or title that
// is empty where it should say something or still shows a key instead of
// its text. Each window is also kept as build/screenshots/walk/<language>/
// <window>.png for a person to look at.

#include "CAboutWindow.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CRecoveryDialog.h"
#include "CSplashWindow.h"
#include "UserPrompts.h"

#include "dialogs/CGridPageDialog.h"
#include "dialogs/CGridSpacingDialog.h"
#include "dialogs/CNewLetteringDialog.h"
#include "dialogs/CPageFormatDialog.h"
#include "dialogs/CPasteStyleDialog.h"
#include "dialogs/CPreferencesDialog.h"
#include "dialogs/CQuickComicDialog.h"
#include "output/CCustomPrintDialog.h"
#include "output/CEmail_ExporterDialog.h"
#include "output/CExportProgressWindow.h"
#include "output/CHTML_ExporterDialog.h"
#include "output/CImageFile_ExporterDialog.h"
#include "output/CMovie_ExporterDialog.h"
#include "output/ComicPrinting.h"

#include "CSComic.h"
#include "PageFormatChange.h"
#include "PAImage.h"
#include "PageTypes.h"
#include "PaneloraVersion.h"
#include "Resources.h"
#include "SampleComic.h"
#include "StartupResources.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Warnings that mean the program asked for a resource it does not have.
QStringList resourceMisses;
// The handler that was installed before. Every message is passed on to it, and it is put back when
// a test ends.
QtMessageHandler previousHandler = nullptr;

// Only warnings and worse are matched, so a debug or info line with the same words is not a miss.
void catchResourceMisses(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Built once. Any one of these phrases, in any letter case, marks a miss.
    static const QRegularExpression miss(QStringLiteral(
        "No text for the key|interface picture|resource file|null pixmap|Cannot open file|Failed to load"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (type != QtDebugMsg && type != QtInfoMsg && miss.match(message).hasMatch())
        resourceMisses.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// A key shown instead of its text: "$Message", "-command", "CDialog.field",
// "ID_COMMAND", "MENU_TITLE".
bool looksLikeAKey(const QString& text)
{
    static const QRegularExpression key(QStringLiteral(
        R"(^(\$\S+|-[a-z][a-z-]*|C[A-Za-z_]+\.[A-Za-z]+|C[A-Z][A-Za-z_]+Dialog|ID_[A-Z0-9_]+|MENU_[A-Z]+)$)"));
    // Anchored at both ends and matched on the trimmed text, so only a text that is nothing but a
    // key counts. "Open $File" does not.
    return key.match(text.trimmed()).hasMatch();
}

// The letter after a single "&", in lower case; null without one.
QChar mnemonicOf(const QString& text)
{
    // A doubled "&&" is a literal ampersand and is skipped whole, so "Save && &Quit" gives 'q'. A
    // lone "&" at the end has no letter after it and gives null.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

QString withoutMnemonics(QString text)
{
    // Drops every ampersand, doubled ones too. The result serves only the key check.
    return text.remove(QLatin1Char('&'));
}

// Answers every question of the windows the walk closes: nothing is saved.
class DiscardingPrompts : public UserPrompts
{
public:
    // DontSave lets a main window close during the walk without waiting on the save question.
    SaveAnswer askSaveChanges(QWidget*, const QString&) override { return SaveAnswer::DontSave; }
};

struct ComicDeleter
{
    // Comics are released through CSComic::destroy, so unique_ptr needs this deleter instead of
    // delete.
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

// Gathers the faults of one window in one language. The test makes a new Walk for each case, so
// faults start empty.
class Walk
{
public:
    Walk(const QString& language, CPaneloraApp& app, CSComic& sample, const QString& pictures)
        : language(language), app(app), sample(sample), pictures(pictures)
    {
    }

    // The language's folder name, which names the screenshot folder.
    QString language;
    CPaneloraApp& app;
    CSComic& sample;
    // A folder of pictures in the user's album, for the quick comic.
    QString pictures;
    // Set before the case opens its window. It begins each fault and names each screenshot.
    QString window;
    QStringList faults;

    void fault(const QString& where, const QString& what)
    {
        // For example "about › title: is empty".
        faults.append(window + QStringLiteral(" › ") + where + QStringLiteral(": ") + what);
    }

    void checkText(const QString& where, const QString& text, bool mayBeEmpty)
    {
        // The key check runs even where empty text is allowed, so a tool tip showing a key is
        // still a fault. Whitespace alone counts as empty.
        if (looksLikeAKey(withoutMnemonics(text)))
            fault(where, QStringLiteral("shows the key \"%1\"").arg(text));
        else if (!mayBeEmpty && text.trimmed().isEmpty())
            fault(where, QStringLiteral("is empty"));
    }

    void checkMenu(const QString& where, const QList<QAction*>& actions)
    {
        // Two items with one mnemonic in a menu: the key only moves between them.
        QHash<QChar, QString> mnemonics;
        // Separators and hidden items are skipped. Mnemonics are compared in lower case, so
        // "&Save" and "&send" clash, and insert keeps the latest text, so a third clash names the
        // second.
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QString here = where + QStringLiteral(" › ") + action->text();
            if (const QChar mnemonic = mnemonicOf(action->text()); !mnemonic.isNull()) {
                if (mnemonics.contains(mnemonic))
                    fault(here, QStringLiteral("shares its mnemonic with ") + mnemonics.value(mnemonic));
                mnemonics.insert(mnemonic, action->text());
            }
            checkText(here, action->text(), false);
            checkText(here + QStringLiteral(" (tool tip)"), action->toolTip(), true);
        }
    }

    // The window's title, and every text its visible widgets show.
    void checkWindow(QWidget& top)
    {
        const Qt::WindowFlags flags = top.windowFlags();
        // Frameless windows, pop-ups and splash screens may lack a title. Every other window must
        // have one.
        const bool titled = !(flags & Qt::FramelessWindowHint) && top.windowType() != Qt::Popup &&
                            top.windowType() != Qt::SplashScreen;
        checkText(QStringLiteral("title"), top.windowTitle(), !titled);

        for (QLabel* label : top.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&top))
                continue;
            // A label that shows a pixmap, a movie or a picture may have no text.
            const bool picture = !label->pixmap().isNull() || label->movie() || label->picture().width() > 0;
            // A label beside a field has a buddy or a form row; one standing
            // alone with nothing in it is a gap in the window.
            checkText(QStringLiteral("label ") + label->objectName(), label->text(), picture);
            checkText(QStringLiteral("label tool tip"), label->toolTip(), true);
        }
        // Widgets that some label names as its buddy. A picture-only button beside such a label
        // needs no tool tip.
        QSet<const QWidget*> described;
        for (const QLabel* label : top.findChildren<QLabel*>())
            described.insert(label->buddy());
        for (QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
            // Buttons whose parent is a tab bar belong to the bar and are skipped.
            if (!button->isVisibleTo(&top) || qobject_cast<QTabBar*>(button->parentWidget()))
                continue;
            const QString where = QStringLiteral("button ") + button->metaObject()->className() +
                                  QLatin1Char(' ') + button->objectName();
            // Button text may be empty, but then a tool tip is required unless a label names the
            // button as its buddy.
            checkText(where, button->text(), true);
            // A button showing only a picture says what it does when pointed
            // at, unless a label beside it says so.
            checkText(where + QStringLiteral(" (tool tip)"), button->toolTip(),
                      !button->text().isEmpty() || described.contains(button));
        }
        // Group titles may be empty but must not show a key.
        for (QGroupBox* box : top.findChildren<QGroupBox*>()) {
            if (box->isVisibleTo(&top))
                checkText(QStringLiteral("group"), box->title(), true);
        }
        for (QComboBox* combo : top.findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(&top))
                continue;
            // Every choice of a visible combo box is checked, not only the one shown.
            for (int i = 0; i < combo->count(); ++i)
                checkText(QStringLiteral("choice %1 of %2").arg(i).arg(combo->objectName()), combo->itemText(i), true);
        }
        for (QTabBar* tabs : top.findChildren<QTabBar*>()) {
            if (!tabs->isVisibleTo(&top))
                continue;
            // A tab may be blank only if it has an icon.
            for (int i = 0; i < tabs->count(); ++i)
                checkText(QStringLiteral("tab %1").arg(i), tabs->tabText(i), !tabs->tabIcon(i).isNull());
        }
        // The menu bar's, their sub-menus and the pop-up menus of the window.
        for (QMenuBar* bar : top.findChildren<QMenuBar*>())
            checkMenu(QStringLiteral("menu bar"), bar->actions());
        // findChildren searches at every depth, so sub-menus and pop-up menus are reached here
        // although checkMenu itself does not descend.
        for (QMenu* menu : top.findChildren<QMenu*>())
            checkMenu(QStringLiteral("menu ") + menu->title(), menu->actions());
        // Tool tips of all visible widgets are checked for keys only. Labels and buttons are seen
        // again here.
        for (QWidget* widget : top.findChildren<QWidget*>()) {
            if (widget->isVisibleTo(&top))
                checkText(QStringLiteral("tool tip of ") + widget->objectName(), widget->toolTip(), true);
        }
    }

    // Shows a window as the user sees it, checks it and keeps its picture.
    void look(QWidget& top)
    {
        // A window its case has already shown is not shown again.
        if (!top.isVisible())
            top.show();
        // A window that is never exposed is recorded as a fault but is still checked and grabbed.
        if (!QTest::qWaitForWindowExposed(&top, 10000))
            fault(QStringLiteral("window"), QStringLiteral("never shown"));
        // Pending events are handled once, so layout and texts settle before checking and
        // grabbing.
        QCoreApplication::processEvents();
        checkWindow(top);
        keep(top, window);
    }

    void keep(QWidget& top, const QString& name)
    {
        // Screenshots go beside the test binary's folder, e.g.
        // ../screenshots/walk/<language>/about.png. mkpath creates any missing folders.
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/walk/") + language;
        QDir().mkpath(folder);
        top.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Runs something that opens a modal window and waits for it to close:
    // the window is looked at, then dismissed with Escape's answer. `name`
    // keeps it apart when one step opens several.
    void whileModal(const std::function<void()>& run, const QString& name = QString())
    {
        // run() blocks in the modal window's own event loop, so the checks come from a
        // zero-interval timer that fires inside that loop.
        bool seen = false;
        QTimer poll;
        poll.setInterval(0);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible()) {
                // Only the first sight is checked and kept. On every tick the modal is dismissed
                // (a progress dialog is cancelled, a dialog rejected, anything else closed) until
                // run returns.
                if (!seen) {
                    seen = true;
                    QCoreApplication::processEvents();
                    checkWindow(*modal);
                    // With a name the picture is kept apart, e.g. quick-comic-progress.png.
                    keep(*modal, name.isEmpty() ? window : window + QLatin1Char('-') + name);
                }
                if (auto* progress = qobject_cast<QProgressDialog*>(modal))
                    progress->cancel();
                else if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            } else if (clock.elapsed() > 20000) {
                // After 20 s without a modal the step is marked and every visible dialog is
                // rejected, so run can return. Polling then stops.
                fault(QStringLiteral("modal window"), QStringLiteral("never came"));
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                        dialog->reject();
                poll.stop();
            }
        });
        poll.start();
        run();
        poll.stop();
        // If run returned without a modal ever showing, the step is a fault, even when the timeout
        // already recorded one.
        if (!seen)
            fault(QStringLiteral("modal window"), QStringLiteral("not seen"));
    }
};

// One window or dialog of the program: how it is opened.
struct WindowCase
{
    // Names the case in traces and in screenshot file names.
    const char* name;
    // Opens the window through the walk, has it looked at, and closes or dismisses it.
    std::function<void(Walk&)> open;
};

// Shows a window the walk owns for the step.
template <class Window, class... Arguments>
void lookAt(Walk& walk, Arguments&&... arguments)
{
    // The window lives on the stack for the step only and is destroyed when it returns.
    Window window(std::forward<Arguments>(arguments)...);
    walk.look(window);
}

const QString kTitle = QStringLiteral("Holiday by the sea");

// Each case runs in every language, in this order, against one application and one sample comic
// per language.
const WindowCase kWindows[] = {
    {"splash", [](Walk& w) { lookAt<CSplashWindow>(w, QString::fromLatin1(kPaneloraVersion)); }},
    {"about", [](Walk& w) {
         // An about text that cannot be found is a fault of its own, recorded before the window is
         // looked at.
         if (CAboutWindow::aboutText().isEmpty())
             w.fault(QStringLiteral("about.txt"), QStringLiteral("no text"));
         lookAt<CAboutWindow>(w, QString::fromLatin1(kPaneloraVersion));
     }},
    {"main-window-new-comic", [](Walk& w) {
         // The application makes the main window, and the case closes it once it has been looked
         // at.
         CMainFrame* frame = w.app.newDocument();
         w.look(*frame);
         frame->close();
     }},
    {"main-window-sample", [](Walk& w) {
         // A sample package is written to a temporary folder and opened as a snapshot under a
         // document path in the home folder.
         const QString package = TestEnvironment::makeTempFolder(QStringLiteral("sample-package"));
         ASSERT_TRUE(SampleComic::writePackage(package));
         CMainFrame* frame = w.app.openSnapshot(package, QDir::homePath() + QStringLiteral("/Holiday by the sea.comicdoc"));
         ASSERT_NE(frame, nullptr);
         w.look(*frame);
         frame->close();
     }},
    {"preferences", [](Walk& w) { lookAt<CPreferencesDialog>(w, PageTypes()); }},
    {"quick-comic", [](Walk& w) {
         // The album folder gives the dialog its pictures. Accepting it inside whileModal lets the
         // progress window it opens be checked and cancelled.
         CQuickComicDialog dialog{PageTypes()};
         dialog.addFolder(w.pictures);
         w.look(dialog);
         w.whileModal([&] { dialog.accept(); }, QStringLiteral("progress"));
     }},
    {"recovery", [](Walk& w) {
         // Three sets with a fixed time: one saved under a path, one untitled with the localized
         // name, and one with its last flag set, so each kind of row shows.
         const QDateTime when(QDate(2026, 3, 14), QTime(15, 9));
         const QList<RecoverySet> sets{
             {QStringLiteral("/s/1/doc1"), QStringLiteral("1"), kTitle, QDir::homePath() + QStringLiteral("/Holiday by the sea.comicdoc"), when, false},
             {QStringLiteral("/s/1/doc2"), QStringLiteral("1"), localizedString(u"Untitled"_key), QString(), when, false},
             {QStringLiteral("/s/2/doc1"), QStringLiteral("2"), QStringLiteral("Broken"), QString(), when, true},
         };
         lookAt<CRecoveryDialog>(w, sets);
     }},
    {"grid-spacing", [](Walk& w) { lookAt<CGridSpacingDialog>(w, 15, 8); }},
    {"grid-page", [](Walk& w) { lookAt<CGridPageDialog>(w, w.sample.contentSize()); }},
    {"page-format", [](Walk& w) {
         lookAt<CPageFormatDialog>(w, PageFormatChange::fromComic(w.sample), PageTypes());
     }},
    {"paste-style", [](Walk& w) {
         lookAt<CPasteStyleDialog>(w, QStringLiteral("Shout"), QStringLiteral("Shout 2"),
                                   [](const QString& name) { return name == QStringLiteral("Shout"); });
     }},
    {"lettering", [](Walk& w) {
         // forNewLettering with no parent hands back a dialog that the unique_ptr deletes.
         std::unique_ptr<CNewLetteringDialog> dialog(CNewLetteringDialog::forNewLettering(nullptr));
         w.look(*dialog);
     }},
    {"export-pictures", [](Walk& w) { lookAt<CImageFile_ExporterDialog>(w, w.sample, kTitle); }},
    {"export-site", [](Walk& w) { lookAt<CHTML_ExporterDialog>(w, kTitle); }},
    {"export-movie", [](Walk& w) { lookAt<CMovie_ExporterDialog>(w, kTitle); }},
    {"export-mail", [](Walk& w) { lookAt<CEmail_ExporterDialog>(w, kTitle); }},
    {"export-progress", [](Walk& w) {
         CExportProgressWindow progress;
         // Five steps with two done, so the window shows progress partway.
         progress.start(localizedString(u"exporting comic"_key), 5);
         progress.advance(2);
         ASSERT_NE(progress.window(), nullptr);
         w.look(*progress.window());
         progress.close();
     }},
    {"print", [](Walk& w) {
         QPrinter printer(QPrinter::HighResolution);
         // The printer is prepared for the sample before the dialog reads it.
         ComicPrinting::prepare(printer, w.sample);
         lookAt<CCustomPrintDialog>(w, &printer, w.sample.pageCount());
     }},
    {"print-preview", [](Walk& w) {
         QPrinter printer(QPrinter::HighResolution);
         ComicPrinting::prepare(printer, w.sample);
         QPrintPreviewDialog preview(&printer);
         // Without this connection the preview has nothing to show. It paints the sample into the
         // printer the preview passes.
         QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                          [&w](QPrinter* target) { ComicPrinting::paintPreview(w.sample, *target); });
         preview.resize(900, 700);
         w.look(preview);
     }},
    {"prompt-save-changes", [](Walk& w) {
         // Each prompt blocks until answered, so it runs inside whileModal, which checks it and
         // dismisses it with the reject answer.
         w.whileModal([] { UserPrompts().askSaveChanges(nullptr, kTitle); });
     }},
    {"prompt-damaged", [](Walk& w) { w.whileModal([] { UserPrompts().askOpenDamaged(nullptr, QDir::homePath() + QStringLiteral("/Torn.comicdoc")); }); }},
    {"prompt-revert", [](Walk& w) { w.whileModal([] { UserPrompts().askRevert(nullptr, kTitle); }); }},
    {"prompt-replace", [](Walk& w) {
         w.whileModal([] { UserPrompts().askReplace(nullptr, QDir::homePath() + QStringLiteral("/page 1.png")); });
     }},
    {"prompt-error", [](Walk& w) {
         w.whileModal([] {
             UserPrompts().reportError(nullptr,
                                       localizedFormat(u"$DocumentSaveFailed"_key, QDir::homePath() + QStringLiteral("/x.comicdoc")),
                                       QStringLiteral("No space left on device"));
         });
     }},
    {"prompt-save-as", [](Walk& w) {
         w.whileModal([] { UserPrompts().askSavePath(nullptr, QDir::homePath() + QStringLiteral("/Holiday.comicdoc")); });
     }},
};

// Each language in a copy of the resource root that only adds "language.txt":
// the rest are links to the built root.
QString resourceRootIn(const QString& code)
{
    // Computed on the first call, before the walk's first setResourceRoot, so later calls still
    // link to the built root and not to an earlier language's copy.
    static const QString built = resourceRoot();
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("root-") + code);
    // Every entry but language.txt becomes a link to the built one. QFile::link makes symbolic
    // links on Unix.
    for (const QFileInfo& entry : QDir(built).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QStringLiteral("language.txt"))
            QFile::link(entry.absoluteFilePath(), root + QLatin1Char('/') + entry.fileName());
    }
    // The code alone, in Latin-1 with no line end, picks this root's interface language.
    QFile language(root + QStringLiteral("/language.txt"));
    language.open(QIODevice::WriteOnly);
    language.write(code.toLatin1());
    return root;
}

TEST(InterfaceWalk, EveryWindowInEveryLanguageFindsItsTextsAndPictures)
{
    // The pictures go into the user's album under Holiday, where the quick comic takes them from.
    const QString pictures = QDir(pictureAlbum()).filePath(QStringLiteral("Holiday"));
    ASSERT_TRUE(SampleComic::writeGeneratedPictures(pictures));
    // Enough pictures for a comic of several pages, so its progress shows.
    for (const QFileInfo& picture : QDir(pictures).entryInfoList(QDir::Files))
        for (int copy = 1; copy <= 5; ++copy)
            QFile::copy(picture.filePath(), QStringLiteral("%1/%2 %3.%4").arg(pictures, picture.baseName()).arg(copy).arg(picture.suffix()));
    // A separate folder feeds the sample comic, so the copies above do not change it.
    const QString sampleImages = TestEnvironment::makeTempFolder(QStringLiteral("sample-images"));
    ASSERT_TRUE(SampleComic::writeGeneratedPictures(sampleImages));

    // One handler catches misses across all languages, and it is removed at the end.
    previousHandler = qInstallMessageHandler(catchResourceMisses);
    // For each code: a root in that language, the resources read again, the code checked, Qt's own
    // translations for it, then a new sample comic and application.
    for (const char* code : {"ENU", "DEU", "ESP", "FRA", "ITA", "NLD"}) {
        setResourceRoot(resourceRootIn(QString::fromLatin1(code)));
        initializeResources();
        ASSERT_EQ(interfaceLanguage().code, QLatin1String(code));
        installQtTranslations(interfaceLanguage());
        std::unique_ptr<CSComic, ComicDeleter> sample(SampleComic::build(sampleImages));
        ASSERT_TRUE(sample);
        // DiscardingPrompts answers the application's save questions as windows close.
        auto app = std::make_unique<CPaneloraApp>(std::make_unique<DiscardingPrompts>());
        for (const WindowCase& c : kWindows) {
            SCOPED_TRACE(std::string(code) + " " + c.name);
            // Misses are cleared per case, so each failure is reported under its own trace.
            resourceMisses.clear();
            Walk walk(interfaceLanguage().folderName, *app, *sample, pictures);
            walk.window = QString::fromLatin1(c.name);
            c.open(walk);
            // Objects scheduled for deletion during the case are destroyed now, so anything they
            // log counts for this case.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(resourceMisses.isEmpty()) << resourceMisses.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        }
        // The application is destroyed and its deferred deletions run before the next language's
        // root is set.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The earlier handler, the built resource root and its language are restored for later tests.
    qInstallMessageHandler(previousHandler);
    setResourceRoot(QString());
    initializeResources();
    installQtTranslations(interfaceLanguage());
}

// The walk's own catch: a key or picture the resources lack is seen.
TEST(InterfaceWalk, AMissingKeyOrPictureIsCaught)
{
    // An empty root selects the built resources.
    setResourceRoot(QString());
    initializeResources();
    resourceMisses.clear();
    previousHandler = qInstallMessageHandler(catchResourceMisses);
    // Each lookup asks for something not shipped: a text, a picture and a localized file. Each
    // must warn once, giving three misses.
    localizedString(u"NotShippedAnywhere"_key);
    PAImage::resourcePicture(u"not-shipped.png"_pic);
    localizedResourcePath(u"Help/not-shipped.html"_loc);
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(resourceMisses.size(), 3) << resourceMisses.join(QLatin1Char('\n')).toStdString();
    // The key pattern accepts a $ key and a Class.field key, and rejects a sentence.
    EXPECT_TRUE(looksLikeAKey(QStringLiteral("$SaveChangesQuestion")));
    EXPECT_TRUE(looksLikeAKey(QStringLiteral("CPreferencesDialog.checkVersion")));
    EXPECT_FALSE(looksLikeAKey(QStringLiteral("Save changes?")));
}

} // namespace
