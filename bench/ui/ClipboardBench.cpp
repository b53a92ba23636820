// Copy and paste of a page's worth of elements: 200 elements, ten of them
// panels holding photographs, copied with their drawing and pasted into the
// same document and into another one.

#include "mainview/ComicClipboard.h"

#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "DocumentPackage.h"
#include "PAFont.h"
#include "PAImage.h"
#include "TemporaryRoot.h"

#include "BenchApplication.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A photograph-sized picture whose bytes do not compress away.
QString writePhoto(const QString& path, int seed)
{
    // The red and green channels follow the pixel's position (x = 400 gives red 400 * 255 / 800 =
    // 127 after integer division), while the blue channel changes from pixel to pixel, so the JPEG
    // stays large instead of compressing to a smooth gradient.
    QImage image(800, 600, QImage::Format_RGB32);
    // Adding 1 keeps the starting state nonzero for seed 0, and each seed starts its own sequence,
    // so the ten photographs differ from one another.
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One multiply-and-add step per pixel; the arithmetic is on unsigned 32-bit values, so
            // it wraps modulo 2^32 as the language defines.
            state = state * 1664525u + 1013904223u;
            // Shifting right by 24 keeps the top 8 bits of the state, which is always a value from
            // 0 to 255.
            line[x] = qRgb(x * 255 / 800, y * 255 / 600, int(state >> 24));
        }
    }
    // The same path comes back so that the caller can pass it straight to PAImage.
    image.save(path, "JPEG", 85);
    return path;
}

// Shared fixture: a source document of two pages, with 200 selected elements on the first page and
// the second page left empty as the target for pasting into the same document.
struct Documents
{
    QTemporaryDir place;
    // The members are destroyed in reverse order, so source, which holds a reference to *root,
    // goes before root and before the folder it lives in.
    std::unique_ptr<TemporaryRoot> root;
    std::unique_ptr<DocumentPackage> source;
    // Only top-level elements are held here: the panels without their images, and the balloons
    // without their bubbles and tails, which travel with them as children.
    std::vector<CSElement*> selection;

    Documents()
    {
        ensureApplication();
        root.reset(TemporaryRoot::makeForTesting(place.path() + QStringLiteral("/temp")));
        source = newDocument();
        CSPage* page = source->comic()->pageAt(0);
        // Built once for importing the ten photographs into the source document's working folder.
        const ClipboardDocument clip = clipboardOf(*source);
        for (int i = 0; i < 10; ++i) {
            // Five panels per row at a pitch of 120 and two rows at a pitch of 100, each 110 by
            // 90: for i = 7, x = 10 + 2 * 120 = 250 and y = 10 + 1 * 100 = 110.
            const Rect frame(float(10 + (i % 5) * 120), float(10 + (i / 5) * 100), 110, 90);
            auto* panel = new CSCell(frame);
            page->addChild(panel);
            const RefPtr<PAImage> photo(new PAImage(writePhoto(place.filePath(QStringLiteral("photo%1.jpg").arg(i)), i), true));
            ComicClipboard::importPictureFile(photo.get(), false, clip);
            source->comic()->addPicture(photo.get());
            // The image has the same frame as its panel and is clipped by it.
            auto* image = new CSImageElement(frame);
            image->setClipSource(panel);
            panel->addChild(image);
            image->setPicture(photo.get());
            selection.push_back(panel);
        }
        const PAFont* font = PAFont::fontWithFamily(QStringLiteral("Comic Neue"), 24, false, true);
        // Runs until 200 elements are held, which is 190 more after the ten panels: i takes the
        // values 0 to 189, giving 64 captions, 63 balloons and 63 sound effects.
        for (int i = 0; selection.size() < 200; ++i) {
            // x lies between 20 and 579 and y between 220 and 719, below the panels, which end at
            // y = 200.
            const float x = float(20 + (i * 37) % 560);
            const float y = float(220 + (i * 53) % 500);
            CSElement* element = nullptr;
            switch (i % 3) {
            case 0: {
                auto* caption = new CSCaptionElement(Rect(x, y, 90, 30));
                page->addChild(caption);
                caption->setText(CAttributedString(QStringLiteral("Meanwhile, elsewhere")));
                element = caption;
                break;
            }
            case 1: {
                auto* balloon = new CSSpeechElement(Rect(0, 0, 10, 10));
                page->addChild(balloon);
                // The bubble and the tail are each added to the balloon and also to the page; only
                // the balloon goes into the selection.
                auto* bubble = new CSBubble(Rect(x, y, 80, 40), balloon);
                // The bubble is 40 high, so y + 60 puts the tail's point 20 below the bubble's
                // bottom edge.
                auto* tail = new CSTail(Point{x + 10, y + 60});
                balloon->addChild(bubble);
                page->addChild(bubble);
                balloon->addChild(tail);
                page->addChild(tail);
                bubble->setText(CAttributedString(QStringLiteral("Look out!")));
                element = balloon;
                break;
            }
            default: {
                auto* lettering = new CSSFXElement(QStringLiteral("POW"), font, Rect(x, y, 60, 30));
                page->addChild(lettering);
                element = lettering;
                break;
            }
            }
            selection.push_back(element);
        }
    }

    // Gives a comic of two empty pages that the caller owns; it is used for the source and for
    // each target document of a paste into another document.
    std::unique_ptr<DocumentPackage> newDocument()
    {
        auto document = std::make_unique<DocumentPackage>(*root);
        auto* comic = new CSComic(Size{800, 1000});
        comic->addPage(new CSPage);
        comic->addPage(new CSPage);
        document->setComic(comic);
        return document;
    }

    // Each call makes a new identity with createUuid, so two calls for the same document give
    // different identities.
    static ClipboardDocument clipboardOf(DocumentPackage& document)
    {
        ClipboardDocument clip;
        clip.comic = document.comic();
        clip.workingFolder = document.workingFolder();
        clip.identity = QUuid::createUuid();
        clip.undoManager = &document.undoManager();
        return clip;
    }
};

Documents& documents()
{
    // Allocated once and never deleted, so the fixture's destructors do not run when the program
    // exits.
    static Documents* shared = new Documents;
    return *shared;
}

void BM_Copy200ElementsWith10Pictures(benchmark::State& state)
{
    Documents& d = documents();
    const ClipboardDocument clip = Documents::clipboardOf(*d.source);
    for (auto _ : state) {
        // Each iteration copies the whole selection again; only the MIME data is kept visible to
        // the optimizer.
        CopyResult copied = ComicClipboard::copy(d.selection, clip, 1.0);
        if (!copied.ok())
            state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(copied.mime.get());
    }
}
BENCHMARK(BM_Copy200ElementsWith10Pictures)->Unit(benchmark::kMillisecond);

// Pasted onto the second page of the same document: the pictures are its own.
void BM_Paste200ElementsSameDocument(benchmark::State& state)
{
    Documents& d = documents();
    const ClipboardDocument clip = Documents::clipboardOf(*d.source);
    // Copied once, outside timing; every iteration pastes the same MIME data.
    const CopyResult copied = ComicClipboard::copy(d.selection, clip, 1.0);
    PasteTarget target;
    target.page = d.source->comic()->pageAt(1);
    for (auto _ : state) {
        const PasteResult pasted = ComicClipboard::paste(*copied.mime, target, clip);
        // A full paste selects all 200 pasted top-level elements.
        if (pasted.selection.size() != 200)
            state.SkipWithError("paste failed");
        state.PauseTiming();
        // The undo is untimed and goes through the document's undo manager, the same one clip
        // hands to paste; it keeps the second page from gaining 200 elements on each iteration.
        d.source->undoManager().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste200ElementsSameDocument)->Unit(benchmark::kMillisecond);

// Pasted into a fresh document: the ten photographs are copied into it.
void BM_Paste200ElementsIntoAnotherDocument(benchmark::State& state)
{
    Documents& d = documents();
    // Copied once from the source; each paste then starts in a new document.
    const CopyResult copied = ComicClipboard::copy(d.selection, Documents::clipboardOf(*d.source), 1.0);
    for (auto _ : state) {
        state.PauseTiming();
        // The target document is built and torn down outside timing, so only the paste itself,
        // including copying the photographs in, is measured.
        std::unique_ptr<DocumentPackage> other = d.newDocument();
        const ClipboardDocument clip = Documents::clipboardOf(*other);
        PasteTarget target;
        target.page = other->comic()->pageAt(0);
        state.ResumeTiming();
        const PasteResult pasted = ComicClipboard::paste(*copied.mime, target, clip);
        // A paste into another document counts as failed if it also returns any message.
        if (pasted.selection.size() != 200 || !pasted.message.isEmpty())
            state.SkipWithError("paste failed");
        state.PauseTiming();
        other.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste200ElementsIntoAnotherDocument)->Unit(benchmark::kMillisecond);

} // namespace
