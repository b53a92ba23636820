/*
 * Tests the preference store and the code that fills it. This covers typed reads and writes with
 * defaults, a detached mode that hides and protects the user's values, exact-length binary values,
 * first-run and version-change defaults, paper codes from sizes and the locale, and sound playback
 * gated by a preference. The fixture clears the native user settings store before and after each
 * test and resets the resource root, so tests that point resources at temporary folders do not
 * affect each other.
 */
#include "LocalePaper.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "PreferenceDefaults.h"
#include "Preferences.h"
#include "PropertyList.h"
#include "Resources.h"
#include "SoundPlayer.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void clearStore()
{
    // Every key in the user-scope native settings store is cleared, so each test starts with no
    // preferences.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Oxlen", "Panelora").clear();
}

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override
    {
        clearStore();
        setResourceRoot(QString());
    }
};

TEST_F(PreferencesTest, TypedAccessAndDefaults)
{
    // Missing keys give an empty string, the supplied default or false.
    EXPECT_EQ(prefString("Missing"), QString());
    EXPECT_EQ(prefInt("Missing", 42), 42);
    EXPECT_FALSE(prefBool("Missing"));
    setPrefString("Name", "Value");
    setPrefInt("Number", -3);
    setPrefBool("Flag", true);
    EXPECT_EQ(prefString("Name"), u"Value");
    EXPECT_EQ(prefInt("Number", 0), -3);
    EXPECT_TRUE(prefBool("Flag"));
    EXPECT_EQ(prefInt("Flag", 0), 1) << "booleans are stored as 1 or 0";
    // The store lives under the test environment's home folder.
    EXPECT_TRUE(preferenceStoreLocation().startsWith(TestEnvironment::home()));
}

TEST_F(PreferencesTest, ADetachedStoreGivesDefaultsAndKeepsTheUsersValues)
{
    setPrefString("Name", "mine");
    setPrefInt("Count", 7);
    const char bytes[3] = {1, 2, 3};
    setPrefBinary("Blob", bytes, 3);

    // While detached, reads see only defaults. The writes and the removal below do not reach the
    // user's values, as the checks after reattaching show.
    setPreferenceStoreDetached(true);
    EXPECT_EQ(prefString("Name"), QString());
    EXPECT_EQ(prefInt("Count", -1), -1);
    EXPECT_FALSE(prefBool("Count"));
    EXPECT_FALSE(hasPref("Name"));
    char buffer[3] = {};
    // A missing binary value makes the buffered read fail and the unbuffered read return an empty
    // result.
    EXPECT_FALSE(prefBinary("Blob", buffer, 3));
    EXPECT_TRUE(prefBinary("Blob").isEmpty());
    setPrefString("Name", "changed");
    setPrefInt("Count", 8);
    removePref("Blob");
    setPreferenceStoreDetached(false);

    EXPECT_EQ(prefString("Name"), "mine");
    EXPECT_EQ(prefInt("Count"), 7);
    EXPECT_TRUE(prefBinary("Blob", buffer, 3));
}

TEST_F(PreferencesTest, BinaryValuesNeedTheExactLength)
{
    // Only the first seven bytes are set; the rest are zero.
    const unsigned char placement[44] = {44, 0, 0, 0, 1, 2, 3};
    setPrefBinary("WindowState", placement, sizeof placement);
    unsigned char out[44] = {};
    EXPECT_TRUE(prefBinary("WindowState", out, sizeof out));
    EXPECT_EQ(out[5], 2);
    unsigned char shorter[40] = {9};
    // The stored value is 44 bytes, so reading it into 40 fails: the length must match exactly,
    // not merely fit.
    EXPECT_FALSE(prefBinary("WindowState", shorter, sizeof shorter));
    EXPECT_EQ(shorter[0], 9) << "the buffer is filled only on success";
    EXPECT_FALSE(prefBinary("Absent", out, sizeof out));
}

void writePageTypes(const QString& root, const QList<std::pair<QString, QString>>& types)
{
    // Builds a property list whose "Page Types" array holds Name/Size string entries, and writes
    // it to root/English/PageTypes.plist.
    RefPtr<NSDictionary> plist(new NSDictionary);
    auto* array = new NSArray;
    for (const auto& [name, size] : types) {
        auto* type = new NSDictionary;
        type->setStringForKey(name, "Name");
        type->setStringForKey(size, "Size");
        array->addDictionary(type);
    }
    plist->setArrayForKey(array, "Page Types");
    QDir().mkpath(root + "/English");
    // On failure, ASSERT_TRUE ends only this helper; the calling test goes on.
    ASSERT_TRUE(PropertyList::writePropertyList(plist.get(), root + "/English/PageTypes.plist"));
}

TEST_F(PreferencesTest, FirstRunPageFormatFromThePaper)
{
    struct Case { int paper; QList<std::pair<QString, QString>> types; const char* expected; };
    // Paper code 0, which codeForMillimetres returns for an unknown size, yields "US Letter" even
    // though an entry named Letter exists.
    const Case cases[] = {
        {9, {{"Letter", "{612, 792}"}, {"A4 landscape", "{842, 595}"}}, "A4 landscape"},
        {1, {{"First", "{612, 792}"}, {"Second", "{792, 612}"}}, "Second"},
        {8, {{"Letter", "{612, 792}"}, {"Comic", "{600, 400}"}}, "Comic"},
        {0, {{"Letter", "{612, 792}"}}, "US Letter"},
    };
    for (const Case& c : cases) {
        // The store is cleared on each pass because first-run defaults are written only once,
        // guarded by the Defaults-Set flag.
        clearStore();
        // Each case uses a fresh temporary root, so it reads only its own page types.
        const QString root = TestEnvironment::makeTempFolder("first-run");
        writePageTypes(root, c.types);
        setResourceRoot(root);
        initializeResources();
        PreferenceDefaults::applyFirstRunDefaults(c.paper);
        EXPECT_EQ(prefString("PageFormatPreference"), QLatin1String(c.expected)) << c.paper;
    }
}

TEST_F(PreferencesTest, FirstRunWritesEveryDefaultOnce)
{
    setResourceRoot(TestEnvironment::makeTempFolder("no-page-types"));
    initializeResources();
    PreferenceDefaults::applyFirstRunDefaults(9);
    EXPECT_TRUE(prefBool("Defaults-Set"));
    EXPECT_EQ(prefString("PageFormatPreference"), u"US Letter") << "no page-types file";
    EXPECT_EQ(prefString("StylesheetPreference"), u"BuiltIn: Oxlen-intl");
    EXPECT_EQ(prefString("PageFormatSizePreference"), u"{600, 400}");
    struct Flag { const char* key; int value; };
    const Flag flags[] = {
        {"PageFormatCustomPreference", 0}, {"PageOrientationPreference", 1}, {"CheckVersionPreference", 1},
        {"OverrideStylesheetPreference", 1}, {"SyncStylesheetPreference", 0}, {"ClipElementsPreference", 0},
        {"PlaySoundsPreference", 1}, {"FilterImagesAtScreenResPreference", 1}, {"CheckCountPreference", 0},
    };
    // A default of -1 tells a missing key apart from a stored 0.
    for (const Flag& flag : flags)
        EXPECT_EQ(prefInt(flag.key, -1), flag.value) << flag.key;

    setPrefBool("PlaySoundsPreference", false);
    setPrefString("PageFormatPreference", "Mine");
    // The second call finds Defaults-Set already stored and overwrites nothing, so the user's
    // changes survive.
    PreferenceDefaults::applyFirstRunDefaults(9);
    EXPECT_FALSE(prefBool("PlaySoundsPreference")) << "a second launch keeps the user's choices";
    EXPECT_EQ(prefString("PageFormatPreference"), u"Mine");
}

TEST_F(PreferencesTest, VersionChangeResetsTheLaunchCount)
{
    // The first call records 1.0.0. Calling again with the same version leaves the count alone; a
    // new version resets it to 0 and records that version.
    PreferenceDefaults::applyVersionChange("1.0.0");
    setPrefInt("CheckCountPreference", 5);
    PreferenceDefaults::applyVersionChange("1.0.0");
    EXPECT_EQ(prefInt("CheckCountPreference", -1), 5);
    PreferenceDefaults::applyVersionChange("1.1.0");
    EXPECT_EQ(prefInt("CheckCountPreference", -1), 0);
    EXPECT_EQ(prefString("LastVersion"), u"1.1.0");
}

TEST(LocalePaper, CodesAndSizes)
{
    // Sizes in millimetres map to codes, with 0 for an unrecognised size. sizeForCode returns 0 by
    // 0 for a code it does not know, such as 3.
    EXPECT_EQ(LocalePaper::codeForMillimetres(216, 279), 1);
    EXPECT_EQ(LocalePaper::codeForMillimetres(216, 356), 5);
    EXPECT_EQ(LocalePaper::codeForMillimetres(297, 420), 8);
    EXPECT_EQ(LocalePaper::codeForMillimetres(210, 297), 9);
    EXPECT_EQ(LocalePaper::codeForMillimetres(100, 100), 0);
    EXPECT_EQ(LocalePaper::sizeForCode(9), (Size{595, 842}));
    EXPECT_EQ(LocalePaper::sizeForCode(5), (Size{612, 1008}));
    EXPECT_EQ(LocalePaper::sizeForCode(3), (Size{0, 0}));
}

TEST(LocalePaper, GermanLocaleIsA4)
{
    const char* previous = std::getenv("LC_ALL");
    // The old value is copied because setenv may invalidate the pointer getenv returned. LC_ALL is
    // restored before the check so that a failure does not leave the environment changed.
    const std::string saved = previous ? previous : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const int code = LocalePaper::localeCode();
    if (previous)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(code, 9) << "scripts/install-deps generates de_DE.UTF-8";
}

class RecordingPlayer : public SoundPlayer
{
public:
    // The test owns the Log, which must outlive the player. It records every played path, the
    // looping flag of the last play and the number of stopAll calls.
    struct Log { QStringList played; int stops = 0; bool lastLooping = false; };
    explicit RecordingPlayer(Log* log) : m_log(log) {}
    void play(const QString& path, bool looping) override
    {
        m_log->played << path;
        m_log->lastLooping = looping;
    }
    void stopAll() override { ++m_log->stops; }

private:
    Log* m_log;
};

TEST_F(PreferencesTest, SoundsFollowThePreferenceAndSkipMissingFiles)
{
    const QString root = TestEnvironment::makeTempFolder("sounds");
    QDir().mkpath(root + "/Sounds");
    // The temporary QFile creates an empty file and closes at the end of the statement; the file
    // only has to exist.
    QFile(root + "/Sounds/Inflate.wav").open(QIODevice::WriteOnly);
    setResourceRoot(root);

    // This play comes before any player is installed, so it must not reach the log.
    playSound(u"Inflate"_snd);  // no player: silence
    RecordingPlayer::Log log;
    SoundPlayer::install(std::make_unique<RecordingPlayer>(&log));
    setPrefBool("PlaySoundsPreference", true);
    playSound(u"Inflate"_snd);
    // Missing.wav does not exist, so it is skipped; the next play, made with the preference off,
    // is skipped too.
    playSound(u"Missing"_snd);
    setPrefBool("PlaySoundsPreference", false);
    playSound(u"Inflate"_snd);
    setPrefBool("PlaySoundsPreference", true);
    Sound(u"Inflate"_snd, true).play();
    stopSounds();
    // The player is uninstalled before the log goes out of scope, so it never refers to a dead
    // log.
    SoundPlayer::install(nullptr);

    // Only the first Inflate and the looping Sound play reach the player, and stopSounds reaches
    // it once.
    ASSERT_EQ(log.played.size(), 2);
    EXPECT_EQ(log.played[0], root + "/Sounds/Inflate.wav");
    EXPECT_TRUE(log.lastLooping);
    EXPECT_EQ(log.stops, 1);
}

} // namespace
