/*
 * Helpers shared by the export tests: comics built from generated XML with one coloured caption
 * per page, a runner for external programs, and a per-channel comparison of two pictures.
 * makeComic returns a ComicPtr whose deleter calls CSComic::destroy, or a null pointer when the
 * XML does not load. runTool reports -1 when a program fails to start, times out or crashes.
 * meanDifference gives 255 when the pictures cannot be compared.
 */
#include "ExportTestSupport.h"

#include "CSElement.h"
#include "CSPage.h"

#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace ExportTest {

ComicPtr makeComic(int pageCount, float width, float height, bool portrait)
{
    // The paper size is written as "{width, height}", and portraitMode as 1 or 0.
    QByteArray xml = "<comic><attributes><setting name=\"pageSize\">{" + QByteArray::number(width) + ", " +
                     QByteArray::number(height) + "}</setting><setting name=\"portraitMode\">" +
                     QByteArray(portrait ? "1" : "0") + "</setting></attributes><pages>";
    for (int i = 0; i < pageCount; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // Spreads the captions so pages differ. Page index 0 puts its caption at (20, 30), 1 at
        // (117, 161) and 2 at (214, 292).
        const QByteArray x = QByteArray::number(20 + (i * 97) % 300);
        const QByteArray y = QByteArray::number(30 + (i * 131) % 400);
        xml += "<element type=\"page\" oid=\"p" + n + "\"><style name=\"\"/><elements>"
               "<element type=\"caption\" oid=\"c" + n + "\" x=\"" + x + "\" y=\"" + y +
               "\" w=\"200\" h=\"120\"><style name=\"\"/><elements/></element></elements></element>";
    }
    xml += "</pages></comic>";
    ComicPtr comic(CSComic::comicFromXmlText(xml));
    // Four opaque colours cycle by page index, so page 5 has the colour of page 1 again.
    static const PackedColor colours[] = {0xFFE03020u, 0xFF20A040u, 0xFF3050E0u, 0xFFE0C020u};
    // comic is checked first because comicFromXmlText may give null. The null is then returned as
    // it is.
    for (int i = 0; comic && i < comic->pageCount(); ++i) {
        for (CSElement* element : comic->pageAt(i)->children())
            element->setColorAttribute(colours[i % 4], QStringLiteral("BackgroundColor"));
    }
    return comic;
}

QString tool(const QString& name) { return QStandardPaths::findExecutable(name); }

ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs, const QStringList& environment)
{
    ToolRun run;
    QProcess process;
    // Entries have the form NAME=value, split at the first '=', so a value may itself contain '='.
    // They add to or override the inherited environment.
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    // A program that does not start leaves status at its default of -1.
    if (!process.waitForStarted(timeoutMs))
        return run;
    // Closing stdin gives a program that reads it end of file instead of a wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and waited for, so it is not left running. The output
        // is dropped.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A crash reports -1 rather than an exit code that could look like success.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

double meanDifference(const QImage& a, const QImage& b, QRect rect)
{
    // The rect must lie inside the pictures; no clamping is done.
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    if (rect.isEmpty())
        rect = a.rect();
    // Both pictures are converted to RGB32 so the scan lines share one layout. Alpha is ignored.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0.0;
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = rect.left(); column <= rect.right(); ++column) {
            total += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column])) +
                     std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    // QRect's right and bottom are inclusive, and width × height counts the same pixels. One pixel
    // off by 30 in red alone over a 10 by 10 rect gives 30 / 300 = 0.1.
    return total / (3.0 * double(rect.width()) * double(rect.height()));
}

} // namespace ExportTest
