#pragma once

#include <QList>
#include <QString>

class CSStylesheet;

// One stylesheet a new comic may start with.
struct StylesheetChoice
{
    // As the lists show it: the localised "Default", "Built-in: NAME" (the
    // localised "BuiltIn" label) for a built-in file, NAME for the user's.
    QString label;
    // The name without a label: "Default" (in every language) or the file's
    // name without ".comicstl".
    QString name;
    // The file; empty for the built-in default values.
    QString path;
    // A file of the program's own "Stylesheets" folder.
    bool builtIn = false;

    // The "StylesheetPreference" value naming this choice, the same whatever
    // the interface language: empty for the built-in default values,
    // "BuiltIn: NAME" for a built-in file, NAME for the user's.
    QString preference() const;
};

// The stylesheets offered for a new comic, in the quick-comic dialog's
// order: the built-in default values, the built-in stylesheet files, then
// the user's "Stylesheets" folder, each folder in name order.
class StylesheetChoices
{
public:
    // The built-in default values come first.
    static QList<StylesheetChoice> list();

    // A new stylesheet for the choice with a value for every key a comic's
    // stylesheet needs; null when its file cannot be read.
    static CSStylesheet* stylesheetOf(const StylesheetChoice& choice);
};
