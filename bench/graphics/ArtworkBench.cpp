// The interface pictures: how long the first look-up of every picture of the
// manifest takes at both scales (each file read and decoded once), how long
// a repeated one takes, and how long the build spends rendering all the
// artwork and making the sounds (the tools run as the build runs them).

#include "PAImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList pictureNames()
{
    QFile file(QStringLiteral(PANELORA_ARTWORK_DIR "/images/manifest.json"));
    QStringList names{QStringLiteral("exclamation_mark_unsupported_format.png")};
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("pictures")).toArray())
        names.append(value.toObject().value(QStringLiteral("name")).toString());
    return names;
}

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_artwork";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs once: the cache keeps every picture for the life of the process.
void BM_FirstLookUpOfEveryPictureAtBothScales(benchmark::State& state)
{
    application();
    const QStringList names = pictureNames();
    int placeholders = 0;
    for (auto _ : state) {
        for (const QString& name : names) {
            for (const int scale : {1, 2})
                placeholders += PAImage::resourcePictureFile(name, scale) == PAImage::placeholderPicture();
        }
    }
    state.counters["pictures"] = double(names.size());
    state.counters["missing"] = placeholders;
}
BENCHMARK(BM_FirstLookUpOfEveryPictureAtBothScales)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RepeatedLookUp(benchmark::State& state)
{
    application();
    const QString name = QStringLiteral("toolbar_icon-save.png");
    PAImage::resourcePictureFile(name, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(PAImage::resourcePictureFile(name, 2));
}
BENCHMARK(BM_RepeatedLookUp)->Unit(benchmark::kNanosecond);

void runTool(benchmark::State& state, const QString& tool, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + u'/' + tool, arguments);
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
}

void BM_RenderAllArtwork(benchmark::State& state)
{
    application();
    QTemporaryDir out;
    runTool(state, QStringLiteral("render-artwork"),
            {QStringLiteral(PANELORA_ARTWORK_DIR "/images/manifest.json"), QStringLiteral(PANELORA_ARTWORK_DIR "/images"),
             out.path()});
}
BENCHMARK(BM_RenderAllArtwork)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MakeAllSounds(benchmark::State& state)
{
    application();
    QTemporaryDir out;
    runTool(state, QStringLiteral("make-sounds"), {out.path()});
}
BENCHMARK(BM_MakeAllSounds)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
