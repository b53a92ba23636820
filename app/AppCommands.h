#pragma once

#include "ResourceNames.h"

#include <QKeySequence>
#include <QList>

// The application's own commands, beside the main view's. The numbers are
// shared with stored toolbar layouts and never change; commands of our own
// start at 34000.
enum AppCommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_QUICK_COMIC = 32895,
    ID_OPTIONS = 32870,
    ID_HELP_CONTENTS = 32984,
    ID_WEB_SITE = 32880,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_REVERT = 34000,
};

namespace AppCommands {

// Every command above except the recent-document entries.
QList<int> commandIds();
// The key of the command's menu text: its name ("ID_FILE_NEW").
StringKey commandName(int id);
QList<QKeySequence> shortcutsFor(int id);

} // namespace AppCommands
