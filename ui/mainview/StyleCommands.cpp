/*
 * Carries out the style commands on a root stylesheet and its elements, each inside one
 * ScopedUndoGroup. pasteStyle decodes a CopiedStyle and, by document identity and name conflict,
 * applies it, adds it, or asks the caller. It ends through applyStyle, which stores the name and
 * re-reads each matching target's font and colour from the root. isDefaultName is the shared test
 * that folds an empty or localised default name into the stylesheet's own values, for both paste
 * and delete.
 */
#include "StyleCommands.h"

#include "CSElement.h"
#include "CSStylesheet.h"
#include "Resources.h"
#include "StyleKeys.h"
#include "editors/UndoGrouping.h"

namespace StyleCommands {

bool isDefaultName(const QString& name)
{
    return name.isEmpty() || name == localizedString(u"Default"_key);
}

void applyStyle(const CSStylesheet& root, const std::vector<CSElement*>& targets, const QString& kind,
                const QString& name)
{
    // The default style is stored as no name, the same in every language.
    const QString stored = isDefaultName(name) ? QString() : name;
    // With no targets the group still needs a manager, so the root's is used; otherwise the first
    // target's manager serves for the whole loop.
    CUndoManager* manager = targets.empty() ? root.undoManager() : targets.front()->undoManager();
    ScopedUndoGroup group(manager);
    for (CSElement* target : targets) {
        // A target whose prefix differs from `kind` is skipped, so a mixed selection changes only
        // the matching elements.
        if (target->stylePrefix() != kind)
            continue;
        target->setStyleName(stored);
        // Font and colour are read after the name is set, so they resolve through the root against
        // the new style.
        target->setFont(target->fontAttribute(QStringLiteral("Font"), &root));
        target->setTextColor(target->colorAttribute(QStringLiteral("FontColor"), &root));
    }
}

PasteOutcome pasteStyle(CSStylesheet& root, const CopiedStyle& copied, const QString& documentId,
                        const std::vector<CSElement*>& targets, const AskPasteChoice& ask)
{
    PasteOutcome outcome;
    const std::optional<StyleKind> kind = StyleKeys::kindForPrefix(copied.kind);
    if (!kind || copied.name.isEmpty())
        return outcome;
    // An empty documentId never matches, so a document without an identity always takes the decode
    // path.
    if (!documentId.isEmpty() && copied.documentId == documentId) {
        applyStyle(root, targets, copied.kind, copied.name);
        return {PasteResult::Applied, copied.name};
    }
    const RefPtr<CSStylesheet> style = StyleClipboard::stylesheetFrom(copied.data);
    if (!style)
        return outcome;

    // An empty proposal means the name is free in this stylesheet, so the style is added under its
    // own name without asking.
    const std::optional<QString> proposal = StyleClipboard::conflictProposal(
        root, copied.kind, copied.name, localizedString(u"Default"_key), localizedString(u"NewStyle"_key));
    if (!proposal) {
        ScopedUndoGroup group(root.undoManager());
        root.addStyle(style.get(), copied.kind, copied.name);
        applyStyle(root, targets, copied.kind, copied.name);
        return {PasteResult::AddedAndApplied, copied.name};
    }

    // Without an ask callback the choice keeps result 0, which is neither Add nor Replace and ends
    // as Cancelled.
    const PasteChoice choice = ask ? ask(copied.name, *proposal) : PasteChoice();
    if (choice.result == kAddChoice) {
        const QString name = choice.name.trimmed();
        // A typed name is refused, not counted up again: blank, the default's name, or an existing
        // name such as "Shout" all cancel the paste.
        if (name.isEmpty() || isDefaultName(name) || root.styleExists(copied.kind, name))
            return {PasteResult::Cancelled, QString()};
        ScopedUndoGroup group(root.undoManager());
        root.addStyle(style.get(), copied.kind, name);
        return {PasteResult::Added, name};
    }
    if (choice.result == kReplaceChoice) {
        ScopedUndoGroup group(root.undoManager());
        if (isDefaultName(copied.name)) {
            // The default style is the stylesheet's own values; a named
            // style "Default" would never be read.
            style->copyKindValues(*kind, &root);
        } else {
            root.addStyle(style.get(), copied.kind, copied.name);
        }
        applyStyle(root, targets, copied.kind, copied.name);
        return {PasteResult::Replaced, copied.name};
    }
    return {PasteResult::Cancelled, QString()};
}

bool deleteStyle(CSStylesheet& root, CSElement& target)
{
    const QString name = target.styleName();
    if (isDefaultName(name))
        return false;
    // A target without its own undo manager falls back to the root's, so the removal and the
    // rename still form one step.
    ScopedUndoGroup group(target.undoManager() ? target.undoManager() : root.undoManager());
    root.removeStyle(target.stylePrefix(), name);
    target.setStyleName(QString());
    return true;
}

} // namespace StyleCommands
