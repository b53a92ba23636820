#pragma once

#include "ResourceNames.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Everything the main view's command rules read, gathered once per update
// pass. Building it never touches the clipboard: the clipboard's part is a
// summary kept up to date when the clipboard announces a change.
struct CommandContext
{
    // What a single selected element is, as far as the rules care.
    enum class ElementKind { None, Panel, Caption, Balloon, Bubble, Tail, Lettering, Picture, Group, Other };
    enum class TextAlignment { Left, Center, Right };

    int pageCount = 0;

    int selectedCount = 0;
    // The kind of the selected element when exactly one is selected.
    ElementKind selectedKind = ElementKind::None;

    // The style target: the single selected element, else the current page.
    bool styleTargetHasLocalChanges = false;
    QString styleTargetStyleName;
    // The style prefixes of every element a pasted style would go to
    // (the selected elements and the current page).
    QStringList pasteTargetKinds;

    // The text the text commands act on: the selected element's own (a
    // selected balloon or tail reads its first bubble's).
    bool targetHasText = false;
    bool textBold = false;
    bool textItalic = false;
    bool textUnderline = false;
    bool textStrikeout = false;
    bool textSuperscript = false;
    bool textSubscript = false;
    TextAlignment textAlignment = TextAlignment::Left;

    // An in-place text editor is running in the page view.
    bool textEditorActive = false;

    bool canUndo = false;
    bool canRedo = false;

    // The clipboard summary: a copied style's kind and name (empty when
    // the clipboard holds no complete style).
    QString clipboardStyleKind;
    QString clipboardStyleName;

    bool showGuides = false;
    bool showGrid = false;
    bool snapToGrid = false;
    bool showPanelNumbers = false;
    bool panelNumbering = false;
    bool toolbarHidden = false;

    bool mailAvailable = false;
    // Commands whose work another part of the program registered.
    QSet<int> handlers;
};

struct CommandState
{
    bool enabled = false;
    bool checked = false;
    // The menu text's key when the rules choose it; empty: the command's own.
    StringKey textKey;

    friend bool operator==(const CommandState&, const CommandState&) = default;
};

// The state of one command of the main view. Numbers that are not the main
// view's commands come back disabled.
CommandState evaluateCommand(int id, const CommandContext& context);

// Whether a command is checkable (it shows a check mark by state).
bool isCheckableCommand(int id);
