#pragma once

#include "StyleClipboard.h"

#include <QString>

#include <functional>
#include <vector>

class CSElement;
class CSStylesheet;

// Paste style and Delete style on a comic's stylesheet, beside the style
// clipboard's codec (StyleClipboard). Each command is one undo step.
namespace StyleCommands {

// An empty name or the localised "Default": the stylesheet's own values.
bool isDefaultName(const QString& name);

// Gives every target whose style kind is `kind` the style, and its
// effective "Font" and "FontColor".
void applyStyle(const CSStylesheet& root, const std::vector<CSElement*>& targets, const QString& kind,
                const QString& name);

// The paste-style dialog's answers (the results of CPasteStyleDialog).
inline constexpr int kAddChoice = 1062;
inline constexpr int kReplaceChoice = 1050;

// The dialog's answer: kAddChoice with the name to add under,
// kReplaceChoice, or anything else for Cancel.
struct PasteChoice
{
    int result = 0;
    QString name;
};
// Asked when the copied name is taken: (copied name, proposed new name).
using AskPasteChoice = std::function<PasteChoice(const QString& copiedName, const QString& proposal)>;

enum class PasteResult {
    Refused,   // the copied data is not a stylesheet: nothing changed
    Cancelled, // the user cancelled the dialog
    Applied,   // a style of this document, applied to the targets
    Added,     // added under a new name; the targets keep their style
    AddedAndApplied,
    Replaced,  // the style of that name replaced, and applied
};

struct PasteOutcome
{
    PasteResult result = PasteResult::Refused;
    // The style's name in this stylesheet (for the preview to build).
    QString name;
};

// Paste style onto the targets (the selected elements and the current
// page). A style copied in this document (same identity) is applied. One
// from another document is added when its name is free, else `ask` decides:
// add under another name, or replace the style of that name. Replacing the
// default style writes the copied values into the stylesheet's own values.
PasteOutcome pasteStyle(CSStylesheet& root, const CopiedStyle& copied, const QString& documentId,
                        const std::vector<CSElement*>& targets, const AskPasteChoice& ask);

// Removes the target's named style from the stylesheet and gives the target
// the default style. False (nothing changed) for the default style.
bool deleteStyle(CSStylesheet& root, CSElement& target);

} // namespace StyleCommands
