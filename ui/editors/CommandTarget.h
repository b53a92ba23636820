#pragma once

// A window that may carry out commands before the main view does (first
// refusal): while it has the keyboard focus the main view asks it first and
// applies its own rules only to the commands it declines.
class CommandTarget
{
public:
    struct State
    {
        // False: not this target's command; the next one decides.
        bool handled = false;
        bool enabled = false;
        bool checked = false;

        static State notMine() { return {}; }
        static State of(bool enabled, bool checked = false) { return {true, enabled, checked}; }
        friend bool operator==(const State&, const State&) = default;
    };

    virtual ~CommandTarget() = default;

    virtual State commandState(int id) const = 0;
    // Carries the command out; false when it is not this target's command
    // or not enabled now.
    virtual bool runCommand(int id) = 0;
};
