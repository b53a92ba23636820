// Draws every interface sound of a folder on one sheet: its waveform (the
// lowest and highest sample of each column) with its level in dB below,
// loops twice end to end so a click at the seam shows. The caption gives
// the name, the length and the peak.
//
//     panelora-sound-sheet SOUNDS-DIR OUT.png

#include "TileSheet.h"
#include "WavFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// 760 pixels across stand for kSecondsAcross seconds.
constexpr int kWidth = 760;
constexpr int kWaveHeight = 80;
constexpr int kLevelHeight = 40;
constexpr double kSecondsAcross = 1.25;
// Loop sounds are matched by exact file name, spaces included.
const QStringList kLoops{QStringLiteral("r drag.wav"), QStringLiteral("resizing.wav"), QStringLiteral("rotate.wav")};

QImage drawSound(const WavFile& wav, bool loop)
{
    std::vector<std::int16_t> samples = wav.samples;
    // A loop is drawn twice in a row, so its end meets its own start at the seam.
    if (loop)
        samples.insert(samples.end(), wav.samples.begin(), wav.samples.end());
    QImage tile(kWidth, kWaveHeight + kLevelHeight, QImage::Format_RGB32);
    tile.fill(QColor(250, 246, 236));
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    // Samples per pixel column. At 44100 Hz, 1.25 * 44100 / 760 is about 72.5.
    const double perColumn = kSecondsAcross * wav.sampleRate / kWidth;
    // A 0.5 s sound at 44100 Hz has 22050 samples, which gives ceil(304.1) = 305 columns. Anything
    // longer than kSecondsAcross is cut at 760 columns.
    const int columns = std::min(kWidth, int(std::ceil(samples.size() / perColumn)));
    const double mid = kWaveHeight / 2.0;
    // grid: every 100 ms, and the -6 dBFS lines
    painter.setPen(QColor(220, 212, 196));
    // Twelve lines, from 100 to 1200 ms. 100 ms falls at x = 0.1 / 1.25 * 760 = 60.8.
    for (int ms = 100; ms < kSecondsAcross * 1000; ms += 100)
        painter.drawLine(QPointF(ms / 1000.0 / kSecondsAcross * kWidth, 0), QPointF(ms / 1000.0 / kSecondsAcross * kWidth, tile.height()));
    // An amplitude of -6 dBFS is about 0.501 of full scale, measured from the centre line.
    const double sixDb = 0.501 * mid;
    painter.drawLine(QPointF(0, mid - sixDb), QPointF(kWidth, mid - sixDb));
    painter.drawLine(QPointF(0, mid + sixDb), QPointF(kWidth, mid + sixDb));
    painter.setPen(QColor(43, 34, 51, 90));
    painter.drawLine(QPointF(0, mid), QPointF(kWidth, mid));
    if (loop) {
        painter.setPen(QPen(QColor(232, 71, 63), 1, Qt::DashLine));
        // The seam is where the first copy ends, measured in columns.
        const double seam = wav.samples.size() / perColumn;
        painter.drawLine(QPointF(seam, 0), QPointF(seam, tile.height()));
    }
    QPainterPath level;
    for (int x = 0; x < columns; ++x) {
        const std::size_t from = std::size_t(x * perColumn);
        const std::size_t to = std::min(samples.size(), std::size_t((x + 1) * perColumn));
        // Low and high start at zero, so each column's stroke crosses the centre line even when
        // all its samples share one sign.
        int low = 0;
        int high = 0;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) {
            low = std::min<int>(low, samples[i]);
            high = std::max<int>(high, samples[i]);
            sum += double(samples[i]) * samples[i];
        }
        painter.setPen(QColor(59, 142, 224));
        // A sample of +32768 would reach y = 0, and -32768 would reach 2 * mid.
        painter.drawLine(QPointF(x + 0.5, mid - high / 32768.0 * mid), QPointF(x + 0.5, mid - low / 32768.0 * mid));
        const double rms = to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0.0;
        // Silence and anything below -60 dB go to -60, the bottom of the level strip, and 0 dB
        // sits at its top edge (y = kWaveHeight).
        const double db = std::clamp(rms > 0 ? 20.0 * std::log10(rms) : -60.0, -60.0, 0.0);
        const QPointF point(x + 0.5, kWaveHeight + kLevelHeight * (-db / 60.0));
        if (x == 0)
            level.moveTo(point);
        else
            level.lineTo(point);
    }
    painter.setPen(QColor(43, 34, 51, 60));
    painter.drawLine(QPointF(0, kWaveHeight), QPointF(kWidth, kWaveHeight));
    painter.setPen(QPen(QColor(245, 144, 42), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(level);
    return tile;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: panelora-sound-sheet SOUNDS-DIR OUT.png\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QList<SheetTile> tiles;
    // Only *.wav files are listed, in name order, and that order is the order of the tiles on the
    // sheet.
    for (const QString& file : folder.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        QFile input(folder.filePath(file));
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "panelora-sound-sheet: %s: cannot read\n", qPrintable(file));
            return 1;
        }
        const WavFile wav = WavFile::read(input.readAll());
        // A rate of zero would make perColumn zero, so such a file stops the run like a read
        // error.
        if (!wav.error.isEmpty() || wav.sampleRate <= 0) {
            std::fprintf(stderr, "panelora-sound-sheet: %s: %s\n", qPrintable(file), qPrintable(wav.error));
            return 1;
        }
        const bool loop = kLoops.contains(file);
        // The caption drops the ".wav" ending and marks loop sounds.
        tiles.append(SheetTile{QStringLiteral("%1%2 - %3 ms, peak %4 dBFS")
                                   .arg(file.chopped(4), loop ? QStringLiteral(" (loop, twice)") : QString())
                                   .arg(int(std::lround(wav.seconds() * 1000)))
                                   .arg(wav.peakDb(), 0, 'f', 1),
                               drawSound(wav, loop)});
    }
    // Each tile is given the same size that drawSound makes.
    if (!tileSheet(tiles, QSize(kWidth, kWaveHeight + kLevelHeight), 2, 18, 12).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "panelora-sound-sheet: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
