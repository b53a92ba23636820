/*
 * Maps the application's command numbers to what a menu needs: the list of commands to build
 * actions for, the string-table key of each command's text, and its keyboard shortcuts. The three
 * functions are looked up by the same ids, and commandIds leaves out the recent-document numbers,
 * which go to menu entries one by one.
 */
#include "AppCommands.h"

namespace AppCommands {

QList<int> commandIds()
{
    return {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_REVERT, ID_QUICK_COMIC,
            ID_OPTIONS, ID_HELP_CONTENTS, ID_WEB_SITE, ID_APP_ABOUT, ID_APP_EXIT};
}

StringKey commandName(int id)
{
    // Each case returns the enum constant's own name as the key; an id not listed here, such as a
    // recent-document number, gets an empty key.
    switch (id) {
    case ID_FILE_NEW: return u"ID_FILE_NEW"_key;
    case ID_FILE_OPEN: return u"ID_FILE_OPEN"_key;
    case ID_FILE_CLOSE: return u"ID_FILE_CLOSE"_key;
    case ID_FILE_SAVE: return u"ID_FILE_SAVE"_key;
    case ID_FILE_SAVE_AS: return u"ID_FILE_SAVE_AS"_key;
    case ID_FILE_REVERT: return u"ID_FILE_REVERT"_key;
    case ID_QUICK_COMIC: return u"ID_QUICK_COMIC"_key;
    case ID_OPTIONS: return u"ID_OPTIONS"_key;
    case ID_HELP_CONTENTS: return u"ID_HELP_CONTENTS"_key;
    case ID_WEB_SITE: return u"ID_WEB_SITE"_key;
    case ID_APP_ABOUT: return u"ID_APP_ABOUT"_key;
    case ID_APP_EXIT: return u"ID_APP_EXIT"_key;
    }
    return {};
}

QList<QKeySequence> shortcutsFor(int id)
{
    // Shortcuts come from the platform's standard bindings, so a command may get several key
    // sequences or none, depending on the desktop.
    auto standard = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
    switch (id) {
    case ID_FILE_NEW: return standard(QKeySequence::New);
    case ID_FILE_OPEN: return standard(QKeySequence::Open);
    case ID_FILE_CLOSE: return standard(QKeySequence::Close);
    case ID_FILE_SAVE: return standard(QKeySequence::Save);
    case ID_FILE_SAVE_AS: {
        // Desktops without a theme of their own have no binding for it.
        const QList<QKeySequence> keys = standard(QKeySequence::SaveAs);
        // Ctrl+Shift+S is used only when the platform list is empty; a non-empty list is returned
        // unchanged.
        return keys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)} : keys;
    }
    case ID_APP_EXIT: return standard(QKeySequence::Quit);
    case ID_HELP_CONTENTS: return standard(QKeySequence::HelpContents);
    }
    // Quick Comic, Options, the web site, About and Revert have no standard binding and get no
    // shortcut.
    return {};
}

} // namespace AppCommands
