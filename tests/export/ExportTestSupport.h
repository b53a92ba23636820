#pragma once

#include "CSComic.h"
#include "ExportProgress.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What the export tests share: comics made from a few lines of XML, a
// progress that cancels on cue, external tools that may be missing, and a
// tolerant picture comparison.
namespace ExportTest {

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

// A comic of pageCount pages on paper of the given stored size, portrait or
// landscape; every page has a coloured caption at a place of its own, so
// pages differ.
ComicPtr makeComic(int pageCount, float width = 612, float height = 792, bool portrait = true);

class RecordingProgress : public ExportProgress
{
public:
    void start(const QString& title, int steps) override
    {
        startedTitle = title;
        startedSteps = steps;
    }
    void advance(int step) override
    {
        advanced.push_back(step);
        if (step == cancelAtStep)
            cancelled = true;
        if (step == actionAtStep && action)
            action();
    }
    bool cancelRequested() const override { return cancelled; }
    void close() override { ++closed; }

    QString startedTitle;
    int startedSteps = -1;
    std::vector<int> advanced;
    int closed = 0;
    int cancelAtStep = -1;
    int actionAtStep = -1;
    std::function<void()> action;
    bool cancelled = false;
};

// The program's path, or empty when it is not installed.
QString tool(const QString& name);

struct ToolRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program with the arguments (no shell); status -1 when it could not
// start or did not end within the time.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000,
                const QStringList& environment = QStringList());

// The mean absolute difference per channel (0-255) of two pictures of the
// same size over rect (the whole picture when empty); 255 for different sizes.
double meanDifference(const QImage& a, const QImage& b, QRect rect = QRect());

} // namespace ExportTest
