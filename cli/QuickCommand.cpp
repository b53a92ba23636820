/*
 * Implements "quick", which fills a new comic with the pictures of a folder, laid out by templates
 * of one group chosen at random. makeQuickComic checks usage first: the output, "--pictures", the
 * orientation pair and the seed. Then it initializes resources and resolves the folder, page type
 * and template group. It plans the pages with a generator seeded from the seed, builds the comic,
 * and fills it, drawing each page's thumbnail through a callback. The same seed also numbers the
 * element identifiers, so one seed and one folder give the same document.
 */
#include "CliCommand.h"
#include "NamedChoice.h"
#include "NewComicOptions.h"

#include "CSComic.h"
#include "NSDictionary.h"
#include "NewComic.h"
#include "PageRenderer.h"
#include "PageTypes.h"
#include "QuickComic.h"
#include "Resources.h"
#include "TemplateLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <random>

namespace {

// The option names, shared by the lookups, the error messages and the registration.
const QString kPictures = QStringLiteral("pictures");
const QString kGroup = QStringLiteral("group");
const QString kSeed = QStringLiteral("seed");

// Without "--seed", each run draws a seed from std::random_device. A leading minus is refused
// outright, whatever toULongLong makes of it. "42" gives 42, "4294967295" is the largest accepted,
// and "4294967296" is refused as above 0xFFFFFFFF.
std::uint32_t seedFrom(const Cli::Arguments& arguments)
{
    if (!arguments.has(kSeed))
        return std::random_device{}();
    bool ok = false;
    const qulonglong seed = arguments.value(kSeed).trimmed().toULongLong(&ok, 10);
    if (!ok || seed > 0xFFFFFFFFull || arguments.value(kSeed).trimmed().startsWith(u'-'))
        throw Cli::UsageError{QStringLiteral("\"--seed\" needs a whole number from 0 to 4294967295, not \"%1\"")
                                  .arg(arguments.value(kSeed))};
    return std::uint32_t(seed);
}

QString pictureFolder(const QString& path)
{
    // The folder must be both readable and executable, so its entries can be listed and opened.
    // The absolute path is returned.
    const QFileInfo info(path);
    if (!info.exists())
        throw Cli::DataError{path, QStringLiteral("no such folder")};
    if (!info.isDir())
        throw Cli::DataError{path, QStringLiteral("is not a folder")};
    if (!info.isReadable() || !info.isExecutable())
        throw Cli::DataError{path, QStringLiteral("permission denied")};
    return info.absoluteFilePath();
}

TemplateGroup templateGroup(const Cli::Arguments& arguments)
{
    // Without "--group", the first group is used, and an empty library is an error. With
    // "--group", the entries are built in the same order as groups, so the index chooseNamed
    // returns also indexes groups.
    const QList<TemplateGroup> groups = TemplateLibrary().templateGroups();
    if (!arguments.has(kGroup)) {
        if (groups.isEmpty())
            throw Cli::DataError{TemplateLibrary::builtInTemplateFolder(), QStringLiteral("holds no page templates")};
        return groups.front();
    }
    QList<Cli::NamedEntry> entries;
    for (const TemplateGroup& group : groups)
        entries.append({group.label(), group.name});
    return groups[Cli::chooseNamed(entries, arguments.value(kGroup), QStringLiteral("template group"))];
}

// Nothing to show or cancel on the command line; pictures that do not
// decode are warned about.
class WarningProgress : public QuickComicProgress
{
public:
    // Range and progress are ignored, and isCancelled always answers false, so fillComic runs to
    // the end.
    void setRange(int) override {}
    void advance() override {}
    bool isCancelled() const override { return false; }
    // A picture that does not decode does not stop the comic; only a warning names it.
    void pictureNotPlaced(const QString& path) override
    {
        Cli::warn(QStringLiteral("%1: cannot be read as a picture; its panel stays empty").arg(path));
    }
};

int makeQuickComic(const Cli::Arguments& arguments)
{
    const QString output = arguments.positional[0];
    Cli::checkDocumentOutput(output);
    // A "--pictures" option with an empty value is refused just like a missing one.
    if (!arguments.has(kPictures) || arguments.value(kPictures).isEmpty())
        throw Cli::UsageError{QStringLiteral("\"quick\" needs a folder of pictures: --pictures DIR")};
    // Called only to refuse "--landscape" with "--portrait" before any work. The orientation is
    // chosen again once the page type is known.
    Cli::orientationChosen(arguments, true);
    const std::uint32_t seed = seedFrom(arguments);

    initializeResources();
    const QString folder = pictureFolder(arguments.value(kPictures));
    const RefPtr<NSDictionary> pageType =
        Cli::pageTypeNamed(arguments.value(QStringLiteral("page-type"), Cli::defaultPageTypeName()));
    const TemplateGroup group = templateGroup(arguments);
    const QStringList pictures = QuickComic::picturesInFolder(folder);
    if (pictures.isEmpty())
        Cli::warn(QStringLiteral("%1: holds no pictures; the comic has its cover page only").arg(folder));
    // Warns as soon as the count reaches QuickComic::kMaxPictures.
    if (pictures.size() >= QuickComic::kMaxPictures)
        Cli::warn(QStringLiteral("%1: a comic takes the first %2 pictures in name order; any more are left out")
                      .arg(folder)
                      .arg(QuickComic::kMaxPictures));

    // The plan draws only from this seeded generator, so the same seed and picture count give the
    // same plan. An invalid plan is reported against the group's label, with the plan's own
    // problem text.
    SeededQuickComicRandom random(seed);
    const QuickComicPlan plan = QuickComic::planGroup(group, int(pictures.size()), random);
    if (!plan.isValid())
        throw Cli::DataError{group.label(), plan.problem};

    const bool portrait = Cli::orientationChosen(arguments, PageTypes::startsPortrait(*pageType));
    CSStylesheet* stylesheet = Cli::stylesheetChosen(arguments);
    Cli::ComicPointer comic(NewComic::withPageType(*pageType, portrait, stylesheet));
    PageRenderer renderer(*comic);
    WarningProgress progress;
    // The callback draws a thumbnail for each page index fillComic reports.
    QuickComic::fillComic(*comic, plan, pictures, &progress,
                          [&renderer](CSComic&, int pageIndex) { renderer.updateThumbnail(pageIndex); });
    // The seed, not 0 as in "new", is where the element numbering starts.
    NewComic::numberElements(*comic, seed);
    Cli::saveNewDocument(std::move(comic), output);
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("quick"),
    QStringLiteral("--pictures DIR OUT.comicdoc [--group GROUP] [--page-type NAME] [--landscape | --portrait]\n"
                   "       [--stylesheet NAME] [--seed N]"),
    QStringLiteral("make a whole comic from a folder of pictures"),
    QStringLiteral("Makes OUT.comicdoc as the quick-comic assistant does: a cover page, then pages\n"
                   "laid out by templates of GROUP (a label as templates prints it, or a plain name\n"
                   "when only one group has it; default the first group) chosen at random until\n"
                   "every picture directly in DIR has a panel, the pictures taken in name order. A\n"
                   "picture that cannot be read leaves its panel empty, with a warning; an empty\n"
                   "folder gives the cover page alone. With the same --seed the same folder gives\n"
                   "the same comic on every machine; without it each run chooses afresh. The paper\n"
                   "and stylesheet are chosen as for \"new\"."),
    {
        {kPictures, QStringLiteral("DIR"), QStringLiteral("the folder of pictures")},
        {kGroup, QStringLiteral("GROUP"), QStringLiteral("the template group (default the first)")},
        Cli::pageTypeOption(),
        Cli::landscapeOption(),
        Cli::portraitOption(),
        Cli::stylesheetOption(),
        {kSeed, QStringLiteral("N"), QStringLiteral("0 to 4294967295: the same number makes the same comic")},
    },
    1,
    1,
    makeQuickComic,
}};

} // namespace
