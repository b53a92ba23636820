// Loading styled text into the in-place text window and reading it back, at
// a fractional zoom: a balloon's few words and a long caption.
#include "editors/CTextView.h"

#include "PAFont.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// length characters in runs alternating plain, bold and coloured.
CAttributedString sample(int length, int runs)
{
    const PAFont* plain = PAFont::fontWithFamily(QStringLiteral("Verdana"), 12, 0u);
    const PAFont* bold = PAFont::fontWithFamily(QStringLiteral("Verdana"), 12, PAFont::FontStyleBold);
    const QString words = QStringLiteral("The rain kept falling on the town, and nobody knew why. ");
    CAttributedString text;
    // perRun rounds down and the last run takes the rest: 100 characters in 3 runs give 33, 33 and
    // 34.
    const int perRun = length / runs;
    for (int r = 0; r < runs; ++r) {
        QString piece;
        // The sentence is repeated until the piece is at least perRun long, then cut.
        while (piece.size() < perRun)
            piece += words;
        piece.truncate(r + 1 == runs ? length - perRun * (runs - 1) : perRun);
        // Every seventh run (r = 6, 13, ...) ends in a newline in place of its last character. The
        // 10000-character text gets 14 of them and the 100-character one none.
        if (r % 7 == 6)
            piece[piece.size() - 1] = u'\n';
        // Runs cycle through plain black, bold black and plain coloured.
        text.appendString(piece, r % 3 == 1 ? bold : plain, r % 3 == 2 ? 0xFFAA2233u : kOpaqueBlack,
                          TextAlignment::Left);
    }
    return text;
}

void BM_LoadText(benchmark::State& state)
{
    const CAttributedString text = sample(int(state.range(0)), int(state.range(1)));
    CTextView view(1.953125);
    view.resize(300, 200);
    for (auto _ : state) {
        // Cleared each time, so every iteration loads into the same empty view.
        view.clear();
        view.setStyledText(text);
    }
}
BENCHMARK(BM_LoadText)->Args({100, 3})->Args({10000, 100})->Unit(benchmark::kMicrosecond);

void BM_ReadTextBack(benchmark::State& state)
{
    const CAttributedString text = sample(int(state.range(0)), int(state.range(1)));
    CTextView view(1.953125);
    view.resize(300, 200);
    view.setStyledText(text);
    // The round trip is checked once, untimed. A mismatch skips the benchmark rather than timing
    // the reading of wrong text.
    if (!(view.styledText() == text))
        state.SkipWithError("the text did not come back as loaded");
    for (auto _ : state)
        benchmark::DoNotOptimize(view.styledText());
}
BENCHMARK(BM_ReadTextBack)->Args({100, 3})->Args({10000, 100})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is made before benchmark::Initialize; each removes the options it recognises
    // from argc and argv.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
