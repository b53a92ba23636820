#pragma once

#include "UserPrompts.h"

#include <QFileInfo>
#include <QStringList>

#include <deque>
#include <functional>

// Answers the windows' questions from a script and notes every one asked.
class ScriptedPrompts : public UserPrompts
{
public:
    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> savePaths;
    bool damagedAnswer = false;
    bool revertAnswer = true;
    QStringList asked;   // "save <window title>", "damaged", "revert <title>", "save as <suggested>"
    QStringList errors;  // message, then its detail on the same line after " | "
    QStringList notes;
    // Called with the window each save question is about, as it is asked.
    std::function<void(QWidget*)> onSaveQuestion;

    SaveAnswer askSaveChanges(QWidget* parent, const QString& title) override
    {
        asked << QStringLiteral("save ") + title;
        if (onSaveQuestion)
            onSaveQuestion(parent);
        if (saveAnswers.empty())
            return SaveAnswer::Cancel;
        const SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    QStringList damagedPaths;
    bool askOpenDamaged(QWidget*, const QString& path) override
    {
        asked << QStringLiteral("damaged");
        damagedPaths << path;
        return damagedAnswer;
    }
    bool askRevert(QWidget*, const QString& title) override
    {
        asked << QStringLiteral("revert ") + title;
        return revertAnswer;
    }
    QStringList askOpenPaths(QWidget*, const QString&) override { return {}; }
    QString askSavePath(QWidget*, const QString& suggested) override
    {
        asked << QStringLiteral("save as ") + QFileInfo(suggested).fileName();
        if (savePaths.empty())
            return QString();
        const QString path = savePaths.front();
        savePaths.pop_front();
        return path;
    }
    bool askReplace(QWidget*, const QString&) override { return true; }
    void reportError(QWidget*, const QString& message, const QString& detail) override
    {
        errors << message + QStringLiteral(" | ") + detail;
    }
    void inform(QWidget*, const QString& message) override { notes << message; }
};
