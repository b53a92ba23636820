#pragma once

class CommandSet;
class QWidget;

// The toolbar across the top of the main view as the view drives it.
class ToolbarStrip
{
public:
    virtual ~ToolbarStrip() = default;

    virtual QWidget* widget() = 0;

    // After each update pass: the items read their commands' states.
    virtual void updateItemStates(const CommandSet& commands) = 0;
    // Whether openCustomization does anything (the stand-in has no dialog).
    virtual bool canCustomize() const = 0;
    virtual void openCustomization() = 0;
};
