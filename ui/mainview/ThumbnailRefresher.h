#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class CSPageIconView;

// Timer 100 of the main view: every 5 seconds the page thumbnails get their
// refreshTick. What the tick needs to know (the current page, the pane's
// visible cells, whether the page view drags) comes from the view through
// a function asked at each tick.
class ThumbnailRefresher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 5000;

    struct Situation
    {
        int currentIndex = -1;
        int firstVisible = -1;
        int lastVisible = -1;
        bool dragging = false;
    };
    using SituationSource = std::function<Situation()>;

    ThumbnailRefresher(CSPageIconView& thumbnails, SituationSource source, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

    // One tick, as the timer runs it; true when a picture was drawn.
    bool tick();

private:
    CSPageIconView& m_thumbnails;
    SituationSource m_source;
    QTimer m_timer;
};
