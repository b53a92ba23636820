// The comic data file: the XML a document package stores for its comic.

#include "CSComic.h"

#include "CSPage.h"
#include "CSStylesheet.h"
#include "NSObject.h"
#include "NumberText.h"
#include "TextCodecs.h"
#include "XmlSupport.h"

#include <tinyxml.h>

#include <cstring>

namespace {

// Adds one named "setting" child to the "attributes" element and lets the value write its own
// content into it. readSettings later finds each setting again by this name.
void appendSetting(TiXmlElement* attributes, const char* name, const NSObject& value)
{
    TiXmlElement* setting = XmlSupport::appendElement(attributes, "setting");
    XmlSupport::setAttribute(setting, "name", QString::fromLatin1(name));
    value.writeSettingXml(setting);
}

// Reads a setting through NSString::readSetting, which mirrors writeSettingXml, instead of taking
// the raw element text. Used for the string-valued settings pageName and pageSize.
QString settingText(const TiXmlElement* setting)
{
    NSString text;
    text.readSetting(setting);
    return text.stringValue();
}

// Counts the "element" children of the node's "elements" child, which gives 0 when that child is
// missing. comicFromXml compares this stored count with the children a page actually read.
int countElementNodes(const TiXmlElement* node)
{
    const TiXmlElement* elements = node->FirstChildElement("elements");
    int count = 0;
    for (const TiXmlElement* child = elements ? elements->FirstChildElement("element") : nullptr; child;
         child = child->NextSiblingElement("element"))
        ++count;
    return count;
}

} // namespace

// Writes "attributes", then "stylesheet" when there is one, then "pages". comicFromXml looks each
// of these up by name, so it does not depend on this order.
TiXmlElement* CSComic::toXml(TiXmlNode* parent) const
{
    TiXmlElement* comic = XmlSupport::appendElement(parent, "comic");
    TiXmlElement* attributes = XmlSupport::appendElement(comic, "attributes");
    appendSetting(attributes, "pageName", NSObject(m_pageName));
    appendSetting(attributes, "pageSize", NSObject(stringFromSize(m_pageSize)));
    appendSetting(attributes, "portraitMode", NSObject(m_portrait));
    appendSetting(attributes, "snapTolerance", NSObject(m_snapTolerance));
    appendSetting(attributes, "gridInterval", NSObject(m_gridInterval));
    appendSetting(attributes, "showAlignmentGuides", NSObject(m_showAlignmentGuides));
    appendSetting(attributes, "showGrid", NSObject(m_showGrid));
    appendSetting(attributes, "snapToGrid", NSObject(m_snapToGrid));
    appendSetting(attributes, "leftMargin", NSObject(m_leftMargin));
    appendSetting(attributes, "rightMargin", NSObject(m_rightMargin));
    appendSetting(attributes, "topMargin", NSObject(m_topMargin));
    appendSetting(attributes, "bottomMargin", NSObject(m_bottomMargin));
    appendSetting(attributes, "backgroundColor", NSObject::withColor(m_backgroundColor));
    // With no stylesheet nothing is written for it. Reading such a file back installs the built-in
    // stylesheet and records a read problem.
    if (m_stylesheet)
        m_stylesheet->writeXml(comic);
    TiXmlElement* pages = XmlSupport::appendElement(comic, "pages");
    for (const CSPage* page : m_pages)
        page->toXml(pages);
    return comic;
}

// The comic becomes the root of a fresh document, and the result is whatever
// XmlSupport::saveDocument reports.
bool CSComic::saveToFile(const QString& path, XmlSupport::Durability durability) const
{
    TiXmlDocument document;
    toXml(&document);
    return XmlSupport::saveDocument(document, path, durability);
}

CSComic* CSComic::comicFromFile(const QString& path)
{
    TiXmlDocument document;
    // A file that cannot be loaded gives null. A document without a root element also gives null,
    // through comicFromXml.
    if (!XmlSupport::loadDocument(document, path))
        return nullptr;
    return comicFromXml(document.RootElement());
}

CSComic* CSComic::comicFromXmlText(const QByteArray& text)
{
    TiXmlDocument document;
    // Text that does not parse gives null, the same as a load failure in comicFromFile.
    if (!XmlSupport::parseDocument(document, text))
        return nullptr;
    return comicFromXml(document.RootElement());
}

CSComic* CSComic::comicFromXml(const TiXmlElement* root)
{
    if (!root)
        return nullptr;
    auto* comic = new CSComic;
    // A stylesheet element that is missing, or that stylesheetFromXml cannot read, falls through
    // to the fallback below.
    if (const TiXmlElement* stylesheet = root->FirstChildElement("stylesheet")) {
        if (CSStylesheet* read = CSStylesheet::stylesheetFromXml(stylesheet))
            comic->setStylesheet(read);
    }
    // Style lookups need a root to fall back on.
    if (!comic->stylesheet()) {
        comic->m_readProblems << QStringLiteral("the comic has no readable stylesheet; the built-in one is used");
        // The problem text and this flag let callers tell that the file's stylesheet was replaced
        // rather than read.
        comic->m_stylesheetUnread = true;
        comic->setStylesheet(CSStylesheet::newStylesheet());
    }
    // readSettings returns at once for a missing "attributes" element, so every setting keeps the
    // value it was constructed with.
    comic->readSettings(root->FirstChildElement("attributes"));
    if (const TiXmlElement* pages = root->FirstChildElement("pages")) {
        for (const TiXmlElement* node = pages->FirstChildElement("element"); node;
             node = node->NextSiblingElement("element")) {
            CSPage* page = CSPage::fromXml(node, 0);
            // The page is added before the count check, so pageCount() in the message below is
            // this page's 1-based position.
            comic->addPage(page);
            // Example: a file stores 5 elements on its 4th page and only 3 are read.
            // m_unreadElements grows by 2, and the message reads "page 4: 2 of 5 elements could
            // not be read".
            const int stored = countElementNodes(node);
            if (page->childCount() < stored) {
                comic->m_unreadElements += stored - page->childCount();
                comic->m_readProblems << QStringLiteral("page %1: %2 of %3 elements could not be read")
                                             .arg(comic->pageCount())
                                             .arg(stored - page->childCount())
                                             .arg(stored);
            }
        }
    }
    return comic;
}

void CSComic::readSettings(const TiXmlElement* attributes)
{
    if (!attributes)
        return;
    for (const TiXmlElement* setting = attributes->FirstChildElement("setting"); setting;
         setting = setting->NextSiblingElement("setting")) {
        const char* name = setting->Attribute("name");
        // Settings without a name are skipped, and names that match no branch below are ignored.
        if (!name)
            continue;
        // The raw text feeds the numeric settings. The string and colour settings are read through
        // their own readSetting instead.
        const QString text = XmlSupport::elementText(setting);
        auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
        if (is("pageName")) {
            m_pageName = settingText(setting);
        } else if (is("pageSize")) {
            m_pageSize = paperSize(sizeFromString(settingText(setting)));
        } else if (is("portraitMode")) {
            // Any nonzero leading integer is stored as 1, so "2" gives 1, and "0" or text that
            // parses to 0 gives 0.
            m_portrait = NumberText::leadingInt(text) != 0 ? 1 : 0;
        } else if (is("snapTolerance")) {
            // These two go through their setters, unlike the flags and margins, which are stored
            // directly.
            setSnapTolerance(NumberText::leadingInt(text));
        } else if (is("gridInterval")) {
            setGridInterval(NumberText::leadingInt(text));
        } else if (is("showAlignmentGuides")) {
            m_showAlignmentGuides = NumberText::leadingInt(text) != 0 ? 1 : 0;
        } else if (is("showGrid")) {
            m_showGrid = NumberText::leadingInt(text) != 0 ? 1 : 0;
        } else if (is("snapToGrid")) {
            m_snapToGrid = NumberText::leadingInt(text) != 0 ? 1 : 0;
        } else if (is("leftMargin")) {
            // Each margin is passed through paperLength after parsing, the same way pageSize is
            // passed through paperSize.
            m_leftMargin = paperLength(NumberText::leadingFloat(text));
        } else if (is("rightMargin")) {
            m_rightMargin = paperLength(NumberText::leadingFloat(text));
        } else if (is("topMargin")) {
            m_topMargin = paperLength(NumberText::leadingFloat(text));
        } else if (is("bottomMargin")) {
            m_bottomMargin = paperLength(NumberText::leadingFloat(text));
        } else if (is("backgroundColor")) {
            // This is read through NSColor::readSetting, the counterpart of NSObject::withColor
            // used in toXml.
            NSColor color;
            color.readSetting(setting);
            m_backgroundColor = color.colorValue();
        }
    }
}
