#pragma once

#include "SoundPlayer.h"

#include <QHash>
#include <QString>

#include <memory>

class QSoundEffect;

// Interface sounds through Qt Multimedia. One effect per file is kept, so a
// sound played again starts at once; a new sound stops the one playing.
// Every ".wav" of the resource folder "Sounds" is loaded when the player is
// made, so even the first play of a sound starts at once. Without an audio
// output nothing is loaded or played (Qt would complain once per sound); a
// device plugged in later is used from the next sound on.
class QtSoundPlayer : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void play(const QString& path, bool looping) override;
    void stopAll() override;

    // The number of sounds loaded or being loaded.
    int loadedCount() const { return int(m_effects.size()); }

private:
    QSoundEffect* effectFor(const QString& path);
    static bool hasAudioOutput();

    QHash<QString, QSoundEffect*> m_effects;
    QSoundEffect* m_playing = nullptr;
};
