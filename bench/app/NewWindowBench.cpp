// ID_FILE_NEW in a running program: from the command to the new document's
// window shown and painted (offscreen), with one window open already, as
// when the user asks for a second comic.

#include "AppCommands.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "Resources.h"
#include "WidgetBenchApplication.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The application, made once with a home of its own: the windows store
// their placement in the preferences.
void ensureApplication()
{
    static QCoreApplication* application = [] {
        static QTemporaryDir home;
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const QString path = home.path() + u'/' + QLatin1String(name);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(path));
        }
        ensureWidgetApplication();
        CPaneloraApp::setApplicationIdentity();
        CPaneloraApp::registerFonts();
        initializeResources();
        return qApp;
    }();
    (void)application;
}

// Notes when a window other than the known ones paints.
class PaintWatch : public QObject
{
public:
    QPointer<QWidget> window;
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && window)
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->window() == window)
                painted = true;
        return false;
    }
};

void BM_FileNewToShownWindow(benchmark::State& state)
{
    ensureApplication();
    CPaneloraApp app;
    app.newDocument();
    QApplication::processEvents();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        const qsizetype before = app.windows().size();
        app.runCommand(ID_FILE_NEW);
        if (app.windows().size() != before + 1) {
            state.SkipWithError("no window was made");
            break;
        }
        watch.window = app.windows().constLast();
        watch.painted = false;
        while (!watch.painted && watch.window)
            QApplication::processEvents(QEventLoop::AllEvents, 10);

        state.PauseTiming();
        delete watch.window.data();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_FileNewToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
