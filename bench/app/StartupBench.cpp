// Whole-process start-up, as a user meets it: "panelora --exit-when-shown"
// on a new comic and on the sample document (the program ends as soon as its
// first window is shown), a second start handing a path to a running first
// one, and "panelora-cli thumbnail" of the sample document at 256 pixels. Each run has its own HOME, XDG_RUNTIME_DIR and XDG_STATE_HOME,
// so no other instance answers and no earlier autosave is offered. The
// programs are looked for beside this one; the sample document is made with
// make-sample-comic and "panelora-cli resave" once, before the runs.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Without an application object: the autosave benchmarks beside these make none.
QString besideMe(const QString& name)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() + u'/' + name;
}

struct Place
{
    QTemporaryDir folder;
    QString sample;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const QString path = folder.path() + u'/' + QLatin1String(name);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QLatin1String(name), path);
        }
        return environment;
    }

    bool run(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The sample document, made once; empty when the tools are missing.
    const QString& sampleDocument()
    {
        if (sample.isEmpty()) {
            const QString comic = folder.path() + QStringLiteral("/sample");
            const QString document = folder.path() + QStringLiteral("/Sample.comicdoc");
            if (run(besideMe(QStringLiteral("make-sample-comic")), {comic, QString()})
                && run(besideMe(QStringLiteral("panelora-cli")),
                       {QStringLiteral("resave"), comic + QStringLiteral("/ComicData.pac"), document}))
                sample = document;
        }
        return sample;
    }
};

Place& place()
{
    static Place instance;
    return instance;
}

bool ready(benchmark::State& state, const QString& program)
{
    if (QFileInfo(program).isExecutable())
        return true;
    state.SkipWithError(qPrintable(QFileInfo(program).fileName() + QStringLiteral(" is not built beside the benchmark")));
    return false;
}

void BM_StartToFirstWindowNewComic(benchmark::State& state)
{
    const QString program = besideMe(QStringLiteral("panelora"));
    if (!ready(state, program))
        return;
    for (auto _ : state) {
        if (!place().run(program, {QStringLiteral("--exit-when-shown")}))
            state.SkipWithError("panelora did not start and end");
    }
}
BENCHMARK(BM_StartToFirstWindowNewComic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StartToFirstWindowSampleDocument(benchmark::State& state)
{
    const QString program = besideMe(QStringLiteral("panelora"));
    if (!ready(state, program))
        return;
    const QString sample = place().sampleDocument();
    if (sample.isEmpty()) {
        state.SkipWithError("the sample document cannot be made");
        return;
    }
    for (auto _ : state) {
        if (!place().run(program, {QStringLiteral("--exit-when-shown"), sample}))
            state.SkipWithError("panelora did not start and end");
    }
}
BENCHMARK(BM_StartToFirstWindowSampleDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A second start handing a path to an idle first instance, start to exit.
// The first instance is ready once its socket is in the runtime folder.
void BM_SecondInstanceHandsOverAPath(benchmark::State& state)
{
    const QString program = besideMe(QStringLiteral("panelora"));
    if (!ready(state, program))
        return;
    const QString sample = place().sampleDocument();
    if (sample.isEmpty()) {
        state.SkipWithError("the sample document cannot be made");
        return;
    }
    QProcess first;
    first.setProcessEnvironment(place().environment());
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    const QString runtime = place().environment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QStringList before = QDir(runtime).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    first.start(program, {});
    QElapsedTimer waited;
    waited.start();
    while (QDir(runtime).entryList(QDir::System | QDir::NoDotAndDotDot).size() <= before.size()
           && waited.elapsed() < 30'000 && first.state() != QProcess::NotRunning)
        first.waitForFinished(50);
    // The socket appears as the first instance starts listening; its
    // window follows.
    first.waitForFinished(1000);
    if (first.state() != QProcess::Running) {
        state.SkipWithError("the first instance did not start");
        return;
    }
    for (auto _ : state) {
        if (!place().run(program, {sample}))
            state.SkipWithError("the second start failed");
    }
    first.terminate();
    if (!first.waitForFinished(10'000))
        first.kill();
    first.waitForFinished(10'000);
}
BENCHMARK(BM_SecondInstanceHandsOverAPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CliThumbnailOfSampleDocument(benchmark::State& state)
{
    const QString cli = besideMe(QStringLiteral("panelora-cli"));
    if (!ready(state, cli))
        return;
    const QString sample = place().sampleDocument();
    if (sample.isEmpty()) {
        state.SkipWithError("the sample document cannot be made");
        return;
    }
    const QString out = place().folder.path() + QStringLiteral("/thumbnail.png");
    for (auto _ : state) {
        if (!place().run(cli, {QStringLiteral("thumbnail"), sample, out, QStringLiteral("--size"), QStringLiteral("256")}))
            state.SkipWithError("panelora-cli thumbnail failed");
    }
}
BENCHMARK(BM_CliThumbnailOfSampleDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
