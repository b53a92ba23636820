#pragma once

#include "LibraryPanel.h"

#include <QString>
#include <QWidget>

// An empty library whose tray ends every movement at its first step; it
// stands in until the picture library is built, and in the view's tests.
class PlainLibraryPanel : public QWidget, public LibraryPanel
{
    Q_OBJECT

public:
    explicit PlainLibraryPanel(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void prepareTray() override { ++m_prepared; }
    TrayState animateTray(double dt, TrayState moving) override;
    bool isTrayHeldOpen() const override { return m_heldOpen; }
    void setAlbumFolder(const QString& folder) override { m_albumFolder = folder; }
    void setTemplateGroup(const QString& label) override { m_templateGroup = label; }

    void setTrayHeldOpen(bool held) { m_heldOpen = held; }
    int preparedCount() const { return m_prepared; }
    int stepCount() const { return m_steps; }
    double lastStep() const { return m_lastStep; }
    const QString& albumFolder() const { return m_albumFolder; }
    const QString& templateGroup() const { return m_templateGroup; }

private:
    int m_prepared = 0;
    int m_steps = 0;
    double m_lastStep = 0;
    bool m_heldOpen = false;
    QString m_albumFolder;
    QString m_templateGroup;
};
