#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

class GSImageBrowser;
class QMimeData;

// The thumbnail browser's data source. Every call names the asking
// browser, so one source can serve several browsers.
class GSIBProxy
{
public:
    // What a drag of an item may do.
    enum DragEffect { NoDrag = 0, CopyDrag = 1, MoveDrag = 2 };

    virtual ~GSIBProxy() = default;

    virtual int itemCount(const GSImageBrowser& browser) = 0;
    // Null when the item has no picture (yet).
    virtual QImage itemPicture(const GSImageBrowser& browser, int index) = 0;
    // Shown when there is no picture; null for the question mark.
    virtual QIcon itemIcon(const GSImageBrowser&, int) { return QIcon(); }
    virtual QString itemLabel(const GSImageBrowser& browser, int index) = 0;
    // Non-zero also shows the hand cursor over the item.
    virtual int dragEffects(const GSImageBrowser&, int) { return NoDrag; }
    virtual void writeDragData(const GSImageBrowser&, int, QMimeData&) {}
    // The effect a drop would have; 0 refuses it.
    virtual int dropEffect(const GSImageBrowser&, const QMimeData&) { return NoDrag; }
    virtual bool acceptDrop(const GSImageBrowser&, const QMimeData&, int) { return false; }
};
