// drag-source: a file manager's stand-in for tests under a virtual screen.
//   drag-source FILE...        offers the files as "text/uri-list"
//   drag-source --palette N    offers palette item N
// It shows a 200 × 200 window at the screen's top right corner, prints
// "ready" once it is shown, starts one drag at the first press and prints the
// action the drop target chose ("copy", "move", "link" or "none"). It runs
// until killed.
#include "DragForms.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(QMimeData* (*make)(const QStringList&), QStringList arguments)
        : m_make(make), m_arguments(std::move(arguments))
    {
        setWindowTitle(QStringLiteral("drag-source"));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(40, 120, 200));
        setPalette(colours);
    }

protected:
    void showEvent(QShowEvent*) override
    {
        QTimer::singleShot(0, this, [] { std::printf("ready\n"); std::fflush(stdout); });
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_started)
            return;
        m_started = true;
        auto* drag = new QDrag(this);
        drag->setMimeData(m_make(m_arguments));
        // A file manager offers every action; the target must not pick Move.
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char* name = action == Qt::CopyAction ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        std::printf("%s\n", name);
        std::fflush(stdout);
        // The drop target reads the data after exec() returns, from this
        // process: like a file manager, it stays until it is closed.
    }

private:
    QMimeData* (*m_make)(const QStringList&);
    QStringList m_arguments;
    bool m_started = false;
};

QMimeData* fileList(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
}

QMimeData* paletteItem(const QStringList& arguments)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(arguments.at(1).toInt()));
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool palette = !arguments.isEmpty() && arguments.front() == QStringLiteral("--palette");
    if (arguments.isEmpty() || (palette && arguments.size() != 2)) {
        std::fprintf(stderr, "usage: drag-source FILE... | drag-source --palette N\n");
        return 2;
    }
    DragSource window(palette ? paletteItem : fileList, arguments);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen.right() - 200, screen.top(), 200, 200);
    window.show();
    return QApplication::exec();
}
