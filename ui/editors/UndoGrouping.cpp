/*
 * Wraps CUndoManager groups so that each object ends only a group it began itself.
 */
#include "UndoGrouping.h"

#include "CUndoManager.h"

namespace {
bool mayOpen(const CUndoManager* manager)
{
    // A null manager, a group already open, or an undo or redo in progress each refuse a new
    // group.
    return manager && manager->openGroupCount() == 0 && !manager->isUndoing() && !manager->isRedoing();
}
}

ScopedUndoGroup::ScopedUndoGroup(CUndoManager* manager)
{
    if (mayOpen(manager)) {
        manager->beginGroup();
        m_manager = manager;
    }
}

ScopedUndoGroup::~ScopedUndoGroup()
{
    if (m_manager)
        m_manager->endGroup();
}

void GestureUndo::begin(CUndoManager* manager)
{
    // A gesture still running is closed before the new one starts.
    finish();
    m_manager = manager;
}

void GestureUndo::willChange()
{
    if (m_opened || !mayOpen(m_manager))
        return;
    m_manager->beginGroup();
    m_opened = true;
}

void GestureUndo::finish()
{
    if (m_opened && m_manager)
        m_manager->endGroup();
    m_opened = false;
    m_manager = nullptr;
}
