#pragma once

#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CPaneloraDoc.h"
#include "CSComic.h"
#include "CSPage.h"
#include "Preferences.h"
#include "RecentDocuments.h"
#include "Resources.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>

// An application whose questions are answered from a script, with no stored
// placement or recent documents, and a folder for the case's files.
class DocumentWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        removePref(QStringLiteral("WindowState"));
        for (const QString& path : RecentDocuments::load())
            RecentDocuments::remove(path);
        auto prompts = std::make_unique<ScriptedPrompts>();
        m_prompts = prompts.get();
        m_app = std::make_unique<CPaneloraApp>(std::move(prompts));
        m_folder = TestEnvironment::makeTempFolder(QStringLiteral("windows"));
    }

    void TearDown() override
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    // A saved document: a comic of the preferences with `pages` empty pages.
    QString makeDocument(const QString& name, int pages = 1)
    {
        CPaneloraDoc document;
        document.newComic();
        for (int i = 0; i < pages; ++i)
            document.comic()->addPage(new CSPage);
        EXPECT_TRUE(document.save(path(name))) << document.lastError().toStdString();
        return path(name);
    }

    // A window whose document holds no comic yet: untouched, whatever the view counts as used.
    CMainFrame* untouchedWindow()
    {
        return m_app->adoptDocument(std::make_unique<CPaneloraDoc>());
    }

    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<CPaneloraApp> m_app;
    QString m_folder;
};
