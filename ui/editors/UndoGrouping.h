#pragma once

class CUndoManager;

// Opens an undo group for its lifetime when none is open (and the manager is
// not replaying), so that one Undo reverts what happens inside. Inside an open
// group it does nothing: a nested group would get its own id and split the
// outer step in two.
class ScopedUndoGroup
{
public:
    explicit ScopedUndoGroup(CUndoManager* manager);
    ~ScopedUndoGroup();
    ScopedUndoGroup(const ScopedUndoGroup&) = delete;
    ScopedUndoGroup& operator=(const ScopedUndoGroup&) = delete;

    bool opened() const { return m_manager != nullptr; }

private:
    CUndoManager* m_manager = nullptr;
};

// One undo step per mouse gesture. The view begins it at the press, calls
// willChange before anything of the gesture may change the document (its own
// press-time changes and each editor call that changes the document), and
// finishes it after the editor's mouseUp has returned. The group opens at the
// first willChange only, so a click that changes nothing opens none.
class GestureUndo
{
public:
    GestureUndo() = default;
    ~GestureUndo() { finish(); }
    GestureUndo(const GestureUndo&) = delete;
    GestureUndo& operator=(const GestureUndo&) = delete;

    // Starts a gesture on the manager; a gesture still running is finished.
    void begin(CUndoManager* manager);
    // Opens the gesture's group unless it or another group is open already.
    void willChange();
    // Closes the group the gesture opened, if any.
    void finish();

    bool isRunning() const { return m_manager != nullptr; }
    bool isOpen() const { return m_opened; }

private:
    CUndoManager* m_manager = nullptr;
    bool m_opened = false;
};
