/*
 * Keeps one process-wide player in a function-local static that install replaces and installed
 * reads. A Sound works out its file path once, when it is built. Every play then goes through
 * playFile, which checks the player, the preference and the file before handing the path over.
 */
#include "SoundPlayer.h"

#include "Preferences.h"
#include "Resources.h"

#include <QFileInfo>

namespace {
std::unique_ptr<SoundPlayer>& player()
{
    static std::unique_ptr<SoundPlayer> instance;
    return instance;
}

void playFile(const QString& path, bool looping)
{
    // Without a player (the command-line tool) the preference is not even read.
    SoundPlayer* installed = SoundPlayer::installed();
    if (!installed || !prefBool(QStringLiteral("PlaySoundsPreference")))
        return;
    // A missing path, or one that is not a regular file, is skipped silently, so the player only
    // receives paths of existing files.
    if (QFileInfo(path).isFile())
        installed->play(path, looping);
}
} // namespace

SoundPlayer::~SoundPlayer() = default;

SoundPlayer* SoundPlayer::installed()
{
    return player().get();
}

void SoundPlayer::install(std::unique_ptr<SoundPlayer> newPlayer)
{
    // Assigning the unique_ptr destroys the previously installed player.
    player() = std::move(newPlayer);
}

Sound::Sound(SoundName name, bool looping)
    : m_path(resourcePath(name.toString() + QStringLiteral(".wav"), QStringLiteral("Sounds"))), m_looping(looping)
{
}

void Sound::play() const
{
    playFile(m_path, m_looping);
}

void playSound(SoundName name)
{
    Sound(name).play();
}

void stopSounds()
{
    if (SoundPlayer* installed = SoundPlayer::installed())
        installed->stopAll();
}
