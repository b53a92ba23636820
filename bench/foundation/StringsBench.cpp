// The interface texts: reading one language's two string files, and a lookup.

#include "Resources.h"
#include "StringTable.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so it adds no entries instead of
    // stopping the benchmark.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both files of the German folder, from disk into a fresh table, as start-up does.
void loadLanguageStrings(benchmark::State& state)
{
    const QString folder = resourceRoot() + QStringLiteral("German/");
    int entries = 0;
    for (auto _ : state) {
        StringTable table;
        table.readLocalizableStrings(fileBytes(folder + QStringLiteral("Localizable.strings")));
        table.readStringsXml(fileBytes(folder + QStringLiteral("strings.xml")));
        // Only the last iteration's count is kept, and it is reported as the entries counter.
        entries = table.count();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(loadLanguageStrings)->Unit(benchmark::kMillisecond);

void localizedStringLookup(benchmark::State& state)
{
    // Loading is done before the loop so it is not timed. Calling it in each benchmark means the
    // benchmarks do not depend on their run order.
    initializeResources();
    static constexpr StringKey keys[] = {u"ToolbarSave"_key, u"ID_EDIT_UNDO"_key, u"balloon attributes"_key,
                                         u"Pale green "_key,  u"MENU_FILE"_key,    u"CPreferencesDialog.playSounds"_key};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(localizedString(keys[i]));
        // Cycles through the six keys in turn (0, 1, … 5, 0), so each lookup uses a different key.
        i = (i + 1) % std::size(keys);
    }
}
BENCHMARK(localizedStringLookup);

void localizedFormatWithOneArgument(benchmark::State& state)
{
    initializeResources();
    const QString name = QStringLiteral("Mine");
    for (auto _ : state)
        benchmark::DoNotOptimize(localizedFormat(u"$StylesheetSaveFailed"_key, name));
}
BENCHMARK(localizedFormatWithOneArgument);

} // namespace
