// The interface sounds the build makes, and the player that plays them.
#include "WavFile.h"

#include "Preferences.h"
#include "QtSoundPlayer.h"
#include "Resources.h"
#include "SoundPlayer.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct ExpectedSound
{
    const char* name;
    double maxSeconds;
    bool loop;
    SoundName sound;
};

// Every sound the program plays, its longest length, and whether it loops.
constexpr ExpectedSound kSounds[] = {
    {"Well", 0.06, false, u"Well"_snd},
    {"r drag", 0.6, true, u"r drag"_snd},
    {"resizing", 0.6, true, u"resizing"_snd},
    {"rotate", 0.6, true, u"rotate"_snd},
    {"r new frame", 0.25, false, u"r new frame"_snd},
    {"r new text", 0.35, false, u"r new text"_snd},
    {"Inflate", 0.45, false, u"Inflate"_snd},
    {"r new effect", 0.5, false, u"r new effect"_snd},
    {"r new page", 0.5, false, u"r new page"_snd},
    {"r new photo", 0.25, false, u"r new photo"_snd},
    {"r clipping", 0.2, false, u"r clipping"_snd},
    {"r unclipping", 0.2, false, u"r unclipping"_snd},
    {"Lock", 0.2, false, u"Lock"_snd},
    {"Unlock", 0.2, false, u"Unlock"_snd},
    {"Align", 0.15, false, u"Align"_snd},
    {"Delete", 0.4, false, u"Delete"_snd},
    {"r tray open", 0.8, false, u"r tray open"_snd},
    {"r tray close", 0.8, false, u"r tray close"_snd},
    {"savedsound3", 0.6, false, u"savedsound3"_snd},
};

QString builtSound(const char* name)
{
    return resourcePath(QString::fromUtf8(name) + QStringLiteral(".wav"), QStringLiteral("Sounds"));
}

WavFile readSound(const char* name)
{
    return WavFile::read(readFile(builtSound(name)));
}

QString makeSounds(const QString& folder)
{
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make-sounds"), {folder});
    if (!tool.waitForFinished(60000))
        return QStringLiteral("did not finish");
    if (tool.exitCode() != 0)
        return QString::fromLocal8Bit(tool.readAllStandardError());
    return QString();
}

class ShippedSound : public ::testing::TestWithParam<ExpectedSound>
{
};

TEST_P(ShippedSound, IsPlainPcmOfTheRightLengthAndLevel)
{
    const ExpectedSound& expected = GetParam();
    const WavFile wav = readSound(expected.name);
    ASSERT_TRUE(wav.error.isEmpty()) << qPrintable(wav.error);
    EXPECT_EQ(wav.chunks, (QStringList{QStringLiteral("fmt "), QStringLiteral("data")}));
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.bitsPerSample, 16);
    ASSERT_GT(wav.samples.size(), 441u);
    EXPECT_LE(wav.seconds(), expected.maxSeconds + 1e-9);
    if (expected.loop) {
        EXPECT_NEAR(wav.seconds(), expected.maxSeconds, 0.001);
        EXPECT_LE(wav.peakDb(), -15.0);
        EXPECT_GE(wav.peakDb(), -30.0) << "a loop too quiet to hear";
    } else {
        EXPECT_NEAR(wav.peakDb(), -6.0, 3.0);
    }
}

TEST_P(ShippedSound, OneShotsFadeAndLoopsMeetTheirStart)
{
    const ExpectedSound& expected = GetParam();
    const WavFile wav = readSound(expected.name);
    ASSERT_TRUE(wav.error.isEmpty()) << qPrintable(wav.error);
    const std::size_t n = wav.samples.size();
    if (!expected.loop) {
        // A 5 ms fade: over the first and last 220 samples no sample rises
        // above the straight line from silence to full scale.
        const std::size_t fade = 220;
        for (std::size_t i = 0; i < fade; ++i) {
            const double limit = double(i + 1) / fade + 1e-4;
            ASSERT_LE(std::abs(wav.samples[i]) / 32767.0, limit) << "sample " << i;
            ASSERT_LE(std::abs(wav.samples[n - 1 - i]) / 32767.0, limit) << "sample " << n - 1 - i;
        }
        EXPECT_LE(std::abs(int(wav.samples.front())), 1);
        EXPECT_LE(std::abs(int(wav.samples.back())), 1);
        return;
    }
    // The step from the last sample back to the first is no larger than the
    // steps the sound itself takes (its 99th percentile): no click at the seam.
    std::vector<int> steps;
    for (std::size_t i = 1; i < n; ++i)
        steps.push_back(std::abs(int(wav.samples[i]) - int(wav.samples[i - 1])));
    std::sort(steps.begin(), steps.end());
    const int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(int(wav.samples.front()) - int(wav.samples.back())), typical);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShippedSound, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<ExpectedSound>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             return name.remove(QLatin1Char(' ')).toStdString();
                         });

TEST(Sounds, TheWellTickIsTheQuietestOneShot)
{
    const double well = readSound("Well").peakDb();
    for (const ExpectedSound& sound : kSounds) {
        if (!sound.loop && QLatin1String(sound.name) != QLatin1String("Well")) {
            EXPECT_LT(well, readSound(sound.name).peakDb()) << sound.name;
        }
    }
}

TEST(Sounds, TheFolderHoldsExactlyTheSoundsPlayed)
{
    QStringList expected;
    for (const ExpectedSound& sound : kSounds)
        expected.append(QString::fromUtf8(sound.name) + QStringLiteral(".wav"));
    expected.sort();
    EXPECT_EQ(QDir(resourcePath(QString(), QStringLiteral("Sounds"))).entryList(QDir::Files, QDir::Name), expected);
}

TEST(Sounds, TheGeneratorWritesTheSameBytesEveryRun)
{
    const QString first = TestEnvironment::makeTempFolder(QStringLiteral("sounds-"));
    const QString second = TestEnvironment::makeTempFolder(QStringLiteral("sounds-"));
    ASSERT_EQ(makeSounds(first), QString());
    ASSERT_EQ(makeSounds(second), QString());
    for (const ExpectedSound& sound : kSounds) {
        const QString file = QString::fromUtf8(sound.name) + QStringLiteral(".wav");
        const QByteArray bytes = readFile(first + u'/' + file);
        ASSERT_FALSE(bytes.isEmpty()) << sound.name;
        EXPECT_EQ(bytes, readFile(second + u'/' + file)) << sound.name;
        EXPECT_EQ(bytes, readFile(builtSound(sound.name))) << sound.name;
    }
}

TEST(Sounds, TheGeneratorRefusesAFolderItCannotWrite)
{
    EXPECT_NE(makeSounds(TestEnvironment::home() + QStringLiteral("/no/such/folder")), QString());
}

// The container that runs the tests has no audio device: every sound must
// still return at once, stay silent and leave the program running.
TEST(SoundPlayback, WithoutAnAudioDeviceEverySoundIsSilenceAndPlayingGoesOn)
{
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        complaints.append(text);
    });
    auto player = std::make_unique<QtSoundPlayer>();
    const bool output = !QMediaDevices::defaultAudioOutput().isNull();
    EXPECT_EQ(player->loadedCount(), output ? int(std::size(kSounds)) : 0);
    SoundPlayer::install(std::move(player));
    setPrefBool(QStringLiteral("PlaySoundsPreference"), true);
    for (int round = 0; round < 3; ++round) {
        for (const ExpectedSound& sound : kSounds) {
            if (sound.loop)
                Sound(sound.sound, true).play();
            else
                playSound(sound.sound);
        }
        QCoreApplication::processEvents();
        stopSounds();
    }
    SoundPlayer::install(nullptr);
    qInstallMessageHandler(previous);
    // No device is silence, not a line on the terminal per sound (the
    // media back end may say once that it found no sound server).
    if (!output) {
        EXPECT_LE(complaints.size(), 1) << complaints.join(u'\n').toStdString();
    }
}

} // namespace
