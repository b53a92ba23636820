/*
 * Plays interface sounds through one QSoundEffect per file path; effectFor creates each effect on
 * first use, and the player owns it until the player is destroyed. play stops the previous sound
 * only when it is a different effect, and stopAll stops every effect.
 */
#include "QtSoundPlayer.h"

#include "Resources.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer()
{
    if (!hasAudioOutput())
        return;
    const QString sounds = QStringLiteral("Sounds");
    const QStringList files = QDir(resourcePath(QString(), sounds)).entryList({QStringLiteral("*.wav")}, QDir::Files);
    for (const QString& file : files)
        effectFor(resourcePath(file, sounds));
}

QtSoundPlayer::~QtSoundPlayer()
{
    qDeleteAll(m_effects);
}

QSoundEffect* QtSoundPlayer::effectFor(const QString& path)
{
    // operator[] inserts a null entry for a new path and that entry is filled in place, so each
    // path gets exactly one effect.
    QSoundEffect*& effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
    }
    return effect;
}

bool QtSoundPlayer::hasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void QtSoundPlayer::play(const QString& path, bool looping)
{
    if (!hasAudioOutput())
        return;
    QSoundEffect* effect = effectFor(path);
    if (m_playing && m_playing != effect)
        m_playing->stop();
    effect->setLoopCount(looping ? QSoundEffect::Infinite : 1);
    effect->play();
    m_playing = effect;
}

void QtSoundPlayer::stopAll()
{
    for (QSoundEffect* effect : std::as_const(m_effects))
        effect->stop();
    m_playing = nullptr;
}
