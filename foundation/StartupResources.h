#pragma once

#include "InterfaceLanguage.h"

#include <QString>

// What start-up does with the resource root beyond reading the strings.

// Makes the interface language the default locale and installs Qt's own
// translation for it ("qtbase_<locale>.qm"), so Qt's file, print, font and
// message dialogs speak it. False when Qt has none (its dialogs stay English).
// Stored numbers never use the locale: their codecs are locale-free.
bool installQtTranslations(const InterfaceLanguage& language);

// Checks the string files the interface language reads ("Localizable.strings"
// and "strings.xml" of the language folder and of English): a file without
// its byte-order mark, over 4 MB, with an unterminated string or XML that does
// not parse. Empty when they are sound, else the message to show, built into
// the program in English: the texts that should say it are what is damaged.
QString checkStringFiles();

// The English message for a damaged or missing resource file.
QString startupFailureMessage(const QString& path, const QString& reason);
