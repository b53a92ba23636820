#include "NewComic.h"

#include "CSComic.h"
#include "CSPage.h"
#include "CSStylesheet.h"

#include <QSet>

namespace {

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
        element.setIdentifier(QStringLiteral("oid: %1.%2").arg(QString::number(++m_serial, 16), m_stem));
        for (CSElement* child : element.children())
            number(*child);
    }

private:
    QString m_stem;
    quint64 m_serial = 0;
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
