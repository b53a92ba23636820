// A save that fails at any of its steps — any write, the flush, the rename —
// of a document, a stylesheet or a page template: the file that was there
// stays byte for byte, the failure is reported, and nothing is left behind,
// neither beside the file nor (for a document) in its working folder.

#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "DocumentPackage.h"
#include "PAImage.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PageTemplates.h"
#include "SaveFaultPlan.h"
#include "TemporaryRoot.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Step = SaveFaultPlan::Step;

constexpr Step kSteps[] = {Step::Write, Step::Flush, Step::Rename};

const char* stepName(Step step)
{
    switch (step) {
    case Step::Write: return "write";
    case Step::Flush: return "flush";
    case Step::Rename: return "rename";
    }
    return "?";
}

// One kind of file the program saves. Every call of save changes the
// content first, so a save that wrongly went through would show in the file.
struct Saver
{
    QString fileName;
    std::function<bool(const QString& path)> save;
    // Checks that the last (failed) save told its caller more than false.
    std::function<void()> expectFailureReported = [] {};
    // A folder the save writes into besides the destination's, whose files
    // must be the same after a failure as after the last good save.
    std::function<QString()> workingFolder = [] { return QString(); };
};

// Counts the steps of a good save, then fails each occurrence of each step
// in turn, over an existing file and over a file not there yet.
void expectEveryFailureKeepsTheOldFile(const Saver& saver)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("faults"));
    const QString path = folder + u'/' + saver.fileName;
    const QString fresh = folder + QStringLiteral("/Fresh ") + saver.fileName;

    int asked[SaveFaultPlan::kStepCount] = {};
    {
        SaveFaultPlan counting;
        ASSERT_TRUE(saver.save(path));
        for (Step step : kSteps)
            asked[int(step)] = counting.timesAsked(step);
    }
    for (Step step : kSteps)
        ASSERT_GT(asked[int(step)], 0) << "the save never asks before its " << stepName(step);
    const QByteArray before = readFile(path);
    ASSERT_FALSE(before.isEmpty());
    const QString working = saver.workingFolder();
    const QStringList workingBefore = working.isEmpty() ? QStringList() : treeOf(working);

    for (Step step : kSteps) {
        for (int n = 0; n < asked[int(step)]; ++n) {
            SCOPED_TRACE(testing::Message() << "failing " << stepName(step) << " " << n);
            {
                const SaveFaultPlan plan(step, n);
                EXPECT_FALSE(saver.save(path));
                ASSERT_TRUE(plan.hasFailed());
            }
            saver.expectFailureReported();
            EXPECT_EQ(readFile(path), before);
            {
                const SaveFaultPlan plan(step, n);
                EXPECT_FALSE(saver.save(fresh));
            }
            EXPECT_EQ(treeOf(folder), QStringList{saver.fileName}) << "only the old file is there";
            if (!working.isEmpty()) {
                EXPECT_EQ(treeOf(working), workingBefore) << "nothing is left in the working folder";
            }
        }
    }

    // The failures wedged nothing: the next save goes through.
    EXPECT_TRUE(saver.save(path));
    EXPECT_NE(readFile(path), before);
    EXPECT_EQ(treeOf(folder), QStringList{saver.fileName});
}

class TemplateTally : public NotificationObserver
{
public:
    TemplateTally()
    {
        NotificationCenter::defaultCenter().addObserver(this, &TemplateTally::heard,
                                                        NotificationNames::CSTemplateCreatedNotification);
    }
    void heard(const Notification&) { ++count; }
    int count = 0;
};

// A document's save: each adds a page first; a failed one leaves the
// document modified, with a reason, and its working folder as it was.
Saver documentSaver(DocumentPackage& document)
{
    Saver saver;
    saver.fileName = QStringLiteral("Comic.comicdoc");
    saver.save = [&document](const QString& path) {
        document.comic()->addPage(new CSPage);
        document.setModified(true);
        return document.saveDocument(path);
    };
    saver.expectFailureReported = [&document] {
        EXPECT_FALSE(document.lastError().isEmpty());
        EXPECT_TRUE(document.isModified());
    };
    saver.workingFolder = [&document] { return document.workingFolder(); };
    return saver;
}

TEST(SaveFaults, ADocumentKeepsItsFileAndStaysModified)
{
    const QString place = TestEnvironment::makeTempFolder(QStringLiteral("document"));
    std::unique_ptr<TemporaryRoot> root(TemporaryRoot::makeForTesting(place + QStringLiteral("/temp")));
    ASSERT_TRUE(root->isValid());
    DocumentPackage document(*root);
    auto* comic = new CSComic(Size{300, 200});
    comic->addPage(new CSPage);
    document.setComic(comic);
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(place + QStringLiteral("/cyan.png")));
    auto* element = new CSImageElement(Rect(10, 10, 60, 40));
    element->setPicture(document.importPicture(place + QStringLiteral("/cyan.png")));
    comic->pageAt(0)->addChild(element);

    expectEveryFailureKeepsTheOldFile(documentSaver(document));
}

// The same for a document whose page thumbnails stay in its file: their
// bytes are copied from the old file into the new one, and a copy that
// fails harms neither.
TEST(SaveFaults, ADocumentWithThumbnailsLeftInItsFileKeepsItsFile)
{
    const QString place = TestEnvironment::makeTempFolder(QStringLiteral("document-left"));
    std::unique_ptr<TemporaryRoot> root(TemporaryRoot::makeForTesting(place + QStringLiteral("/temp")));
    ASSERT_TRUE(root->isValid());
    const QString source = place + QStringLiteral("/Source.comicdoc");
    {
        DocumentPackage first(*root);
        auto* comic = new CSComic(Size{300, 200});
        first.setComic(comic);
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage thumbnail(40, 30, QImage::Format_RGB32);
            thumbnail.fill(colour);
            auto* page = new CSPage;
            page->setThumbnail(RefPtr<PAImage>(new PAImage(thumbnail)).get());
            comic->addPage(page);
        }
        ASSERT_TRUE(first.saveDocument(source));
    }
    DocumentPackage document(*root);
    document.setThumbnailsStayInFile(true);
    ASSERT_TRUE(document.openDocument(source));

    expectEveryFailureKeepsTheOldFile(documentSaver(document));
    for (int index = 0; index < 3; ++index)
        EXPECT_NE(document.comic()->pageAt(index)->thumbnail(), nullptr) << "page " << index + 1;
}

TEST(SaveFaults, AStylesheetKeepsItsFile)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::defaultStylesheet());
    float width = 1.0f;
    Saver saver;
    saver.fileName = QStringLiteral("Mine.comicstl");
    saver.save = [&](const QString& path) {
        sheet->setFloatForKey(width += 0.5f, QStringLiteral("Cell.FrameWidth"));
        return sheet->saveToFile(path);
    };
    expectEveryFailureKeepsTheOldFile(saver);
}

TEST(SaveFaults, ATemplateKeepsItsFileAndIsNotAnnounced)
{
    std::unique_ptr<CSPage, void (*)(CSPage*)> page(new CSPage(Size{600, 800}),
                                                    [](CSPage* p) { CSElement::destroyTree(p); });
    TemplateTally tally;
    int announced = 0;
    Saver saver;
    saver.fileName = QStringLiteral("Layout.comictpl");
    saver.save = [&](const QString& path) {
        page->addChild(new CSCell(Rect(20, 40 + 10 * float(page->childCount()), 260, 300)));
        announced = tally.count;
        return PageTemplates::savePageAsTemplate(*page, path);
    };
    saver.expectFailureReported = [&] { EXPECT_EQ(tally.count, announced) << "a failed save announces nothing"; };
    expectEveryFailureKeepsTheOldFile(saver);
}

} // namespace
