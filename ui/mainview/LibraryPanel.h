#pragma once

class QString;
class QWidget;

// The sidebar's picture library as the main view drives it: the page
// templates tray that slides open and closed, and the folders it shows.
// A template chosen in the tray is posted as "TemplateSelected" with the
// panel (the LibraryPanel pointer) as sender and the template dictionary as
// information.
class LibraryPanel
{
public:
    enum class TrayState { Closed = 0, Open = 1, Opening = 2, Closing = 3 };

    virtual ~LibraryPanel() = default;

    virtual QWidget* widget() = 0;

    // Called as the tray starts to open.
    virtual void prepareTray() = 0;
    // Advances the movement by dt seconds; the state after the step (Open
    // or Closed when it has ended).
    virtual TrayState animateTray(double dt, TrayState moving) = 0;
    // While true the tray does not close.
    virtual bool isTrayHeldOpen() const = 0;

    virtual void setAlbumFolder(const QString& folder) = 0;
    virtual void setTemplateGroup(const QString& label) = 0;
};
