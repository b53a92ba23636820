/*
 * Drives the thumbnail view's refreshTick from a QTimer every kIntervalMs, asking the situation
 * source at each tick so the view's state is read fresh each time.
 */
#include "ThumbnailRefresher.h"

#include "CSPageIconView.h"

ThumbnailRefresher::ThumbnailRefresher(CSPageIconView& thumbnails, SituationSource source, QObject* parent)
    : QObject(parent), m_thumbnails(thumbnails), m_source(std::move(source))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void ThumbnailRefresher::start()
{
    m_timer.start();
}

void ThumbnailRefresher::stop()
{
    m_timer.stop();
}

bool ThumbnailRefresher::tick()
{
    // Without a source, every index is -1 and dragging is false.
    const Situation now = m_source ? m_source() : Situation{};
    return m_thumbnails.refreshTick(now.currentIndex, now.firstVisible, now.lastVisible, now.dragging);
}
