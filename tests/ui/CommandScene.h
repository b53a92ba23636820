#pragma once

// A comic of one letter page without margins for the main view's command
// classes: named elements, the page's stacking order by name, and the
// comic's undo manager attached once the scene is built, so that only the
// command under test is recorded.

#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "CUndoManager.h"
#include "PAFont.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

struct CommandComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

class CommandScene
{
public:
    CommandScene() : comic(new CSComic(Size{612, 792}))
    {
        page = new CSPage(comic->contentSize());
        comic->addPage(page);
    }
    ~CommandScene() { comic->setUndoManager(nullptr); }
    CommandScene(const CommandScene&) = delete;
    CommandScene& operator=(const CommandScene&) = delete;

    // Starts recording: everything made before is the scene itself.
    void record() { comic->setUndoManager(&undo); }

    template <class T>
    T* add(const char* name, T* element)
    {
        page->addChild(element);
        names[element] = QString::fromLatin1(name);
        return element;
    }
    CSCell* panel(const char* name, const Rect& frame) { return add(name, new CSCell(frame)); }
    CSCaptionElement* caption(const char* name, const Rect& frame, int fontSize = 12)
    {
        auto* caption = add(name, new CSCaptionElement(frame));
        caption->setText(text(name, fontSize));
        return caption;
    }
    // A picture inside the panel, clipped by it, as a drop puts it there.
    CSImageElement* pictureIn(const char* name, CSCell* panel, const Rect& frame)
    {
        auto* picture = new CSImageElement(frame);
        picture->setClipSource(panel);
        panel->addChild(picture);
        names[picture] = QString::fromLatin1(name);
        return picture;
    }
    // A balloon with one sub-balloon per frame (text sizes 14, 16, …) and
    // one tail per tip; parts are named "<name>.b1", "<name>.t1", …
    CSSpeechElement* balloon(const char* name, std::initializer_list<Rect> bubbles, std::initializer_list<Point> tips)
    {
        auto* balloon = add(name, new CSSpeechElement(Rect(0, 0, 10, 10)));
        int n = 0;
        for (const Rect& frame : bubbles) {
            ++n;
            const QByteArray partName = QByteArray(name) + ".b" + QByteArray::number(n);
            auto* bubble = new CSBubble(frame, balloon);
            bubble->setText(text(partName.constData(), 12 + 2 * n));
            balloon->addChild(bubble);
            page->addChild(bubble);
            names[bubble] = QString::fromLatin1(partName);
        }
        n = 0;
        for (Point tip : tips) {
            ++n;
            auto* tail = new CSTail(tip);
            balloon->addChild(tail);
            page->addChild(tail);
            names[tail] = QString::fromLatin1(QByteArray(name) + ".t" + QByteArray::number(n));
        }
        return balloon;
    }
    static CAttributedString text(const char* words, int size)
    {
        CAttributedString string;
        string.appendString(QString::fromLatin1(words), PAFont::fontWithFamily(QStringLiteral("Verdana"), size),
                            kOpaqueBlack, TextAlignment::Left);
        return string;
    }

    QString nameOf(const CSElement* element) const
    {
        const auto found = names.find(element);
        return found == names.end() ? QStringLiteral("?") : found->second;
    }
    // The page's children by name; with units only, the parts of balloons
    // are left out (they do not draw, so their place shows nothing).
    QStringList order(bool unitsOnly = false) const
    {
        QStringList list;
        for (const CSElement* child : page->children())
            if (!unitsOnly || !child->master())
                list << nameOf(child);
        return list;
    }
    CSElement* named(const QString& name) const
    {
        for (const auto& [element, n] : names)
            if (n == name)
                return const_cast<CSElement*>(element);
        return nullptr;
    }
    // Undoes one step; true when that emptied the history (the command was
    // exactly one step).
    bool undoOneStep()
    {
        undo.undo();
        return !undo.canUndo();
    }
    void undoAll()
    {
        while (undo.canUndo())
            undo.undo();
    }

    std::unique_ptr<CSComic, CommandComicDeleter> comic;
    // After the comic: the history goes first, while what it names lives.
    CUndoManager undo;
    CSPage* page = nullptr;
    std::map<const CSElement*, QString> names;
};
