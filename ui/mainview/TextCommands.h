#pragma once

#include "TextFormats.h"

#include <vector>

class CSElement;
class CSPage;
struct CommandContext;

// The text formatting commands on elements (the in-place text editor
// handles its own while it runs) and the page-wide text commands. Each
// command is one undo step.
namespace TextCommands {

// The elements the ID_TEXT_… commands change for a selection of exactly
// one element: a selected sub-balloon itself; a selected balloon or tail
// every sub-balloon of its balloon; a caption itself. Empty otherwise.
std::vector<CSElement*> targets(const std::vector<CSElement*>& selection);

// What the commands' check marks show: the first target's text.
struct TextState
{
    bool hasText = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool superscript = false;
    bool subscript = false;
    TextAlignment alignment = TextAlignment::Left;
};
TextState state(const std::vector<CSElement*>& targets);
// Fills the text part of the command rules' context for a selection.
void describe(const std::vector<CSElement*>& selection, CommandContext& context);

// ID_TEXT_BOLD … ID_TEXT_ALIGN_RIGHT.
bool isTextCommand(int id);
// Applies the command to every target's text. Toggles decide from the first
// target (bold on when it has none), so all targets end alike. False when
// nothing could change (not a text command, no target with text).
bool apply(int id, const std::vector<CSElement*>& targets);

// Every styled text of the page, each once: captions and sub-balloons (a
// balloon's text is its first sub-balloon's, which is counted already).
std::vector<CSElement*> pageTexts(const CSPage& page);

enum class PageTextChange { Bigger, Smaller, Clear };
// ID_PAGE_TEXT_BIGGER, ID_PAGE_TEXT_SMALLER, ID_PAGE_TEXT_CLEAR on every
// text of the page; sizes never go below 1.
void changePageText(CSPage& page, PageTextChange change);

} // namespace TextCommands
