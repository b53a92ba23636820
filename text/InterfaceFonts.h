#pragma once

#include <QString>
#include <QStringList>

// Registers the fonts of the resource folder "Fonts" for this process only
// (".ttf" and ".otf"; Debian ships Comic Neue only as OpenType). Needs a
// QGuiApplication.
struct InterfaceFonts
{
    QStringList families;  // the families that registered
    QString failure;       // empty, or the start-up message naming the folder

    static InterfaceFonts registerFolder(const QString& folder);
};
