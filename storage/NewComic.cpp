/*
 * Builds new CSComic objects in three ways: from a page type, from a bare paper size, or from the
 * stored preferences. The orientation is set on the comic after its paper is in place. The
 * preference path looks the page type up in a PageTypes list by name. It falls back to a custom
 * paper with fixed margins and grid values when the custom flag is set or no name matches. Element
 * numbering walks every page's tree with one counter, so identifiers stay distinct across the
 * whole comic.
 */
#include "NewComic.h"

#include "CSComic.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "NSDictionary.h"
#include "PageTypes.h"
#include "Preferences.h"
#include "TextCodecs.h"

#include <QSet>

#include <cmath>

namespace {

// Orientation and stylesheet are set after the size or page type is in place; a null stylesheet is
// replaced by CSStylesheet::defaultStylesheet().
CSComic* comicWith(bool portrait, CSStylesheet* stylesheet, CSComic* comic)
{
    comic->setPortrait(portrait);
    comic->setStylesheet(stylesheet ? stylesheet : CSStylesheet::defaultStylesheet());
    return comic;
}

class ElementNumbering
{
public:
    explicit ElementNumbering(std::uint32_t stem) : m_stem(QString::number(stem)) {}

    void number(CSElement& element)
    {
        // A balloon's parts are its children and the page's: numbered once.
        if (m_numbered.contains(&element))
            return;
        m_numbered.insert(&element);
        // One serial runs across all pages and is written in hexadecimal before the stem: with
        // stem 7, the first element gets "oid: 1.7" and the 26th gets "oid: 1a.7".
        element.setIdentifier(QStringLiteral("oid: %1.%2").arg(QString::number(++m_serial, 16), m_stem));
        for (CSElement* child : element.children())
            number(*child);
    }

private:
    QString m_stem;
    quint64 m_serial = 0;
    // Holds the addresses of elements already numbered, so an element reached again through a
    // second parent keeps its first identifier and does not advance the serial.
    QSet<const CSElement*> m_numbered;
};

} // namespace

CSComic* NewComic::withPageType(const NSDictionary& pageType, bool portrait, CSStylesheet* stylesheet)
{
    auto* comic = new CSComic;
    comic->applyPageType(pageType);
    return comicWith(portrait, stylesheet, comic);
}

CSComic* NewComic::withPaperSize(Size paper, bool portrait, CSStylesheet* stylesheet)
{
    auto* comic = new CSComic;
    comic->setPageSize(paper);
    return comicWith(portrait, stylesheet, comic);
}

void NewComic::numberElements(CSComic& comic, std::uint32_t stem)
{
    ElementNumbering numbering(stem);
    for (CSPage* page : comic.pages())
        numbering.number(*page);
}

Size NewComic::customPaperFromPreferences()
{
    const Size stored = sizeFromString(prefString(QStringLiteral("PageFormatSizePreference")));
    // Each side must be finite and within kMinCustomSide to kMaxCustomSide: a stored 0 x 500, or a
    // string that yields an infinite side, fails and gives 600 x 400.
    auto usable = [](float side) { return std::isfinite(side) && side >= kMinCustomSide && side <= kMaxCustomSide; };
    if (usable(stored.width) && usable(stored.height))
        return stored;
    return Size{600, 400};
}

CSComic* NewComic::fromPreferences()
{
    return fromPreferences(PageTypes());
}

CSComic* NewComic::fromPreferences(const PageTypes& pageTypes)
{
    CSComic* comic = nullptr;
    if (prefInt(QStringLiteral("PageFormatCustomPreference")) == 0) {
        // Unlike PageTypes::typeNamed: any case, and the last of that name.
        const QString wanted = prefString(QStringLiteral("PageFormatPreference"));
        const NSDictionary* chosen = nullptr;
        for (const RefPtr<NSDictionary>& type : pageTypes.types())
            if (type->stringForKey(QStringLiteral("Name")).compare(wanted, Qt::CaseInsensitive) == 0)
                chosen = type.get();
        if (chosen)
            comic = new CSComic(*chosen);
    }
    if (!comic) {
        // Built as CSComic(Size) builds it, but with the preferred stylesheet
        // in place of the copy of the built-in one it would have to drop.
        comic = new CSComic;
        comic->setPageSize(customPaperFromPreferences());
        comic->setStylesheet(CSStylesheet::preferredStylesheet());
        comic->setLeftMargin(18);
        comic->setRightMargin(18);
        comic->setTopMargin(18);
        comic->setBottomMargin(18);
        comic->setSnapsToGrid(true);
        comic->setShowsAlignmentGuides(false);
        comic->setGridInterval(15);
        comic->setSnapTolerance(8);
    }
    // Set on both paths, after the paper and margins are chosen.
    comic->setPortrait(prefInt(QStringLiteral("PageOrientationPreference")) != 0);
    return comic;
}
