// Puts data of the given formats on the X clipboard, as another program
// would, and keeps offering it until it is ended:
//   clipboard-offer FORMAT FILE [FORMAT FILE ...]
// Prints "offered" once the clipboard holds the data.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        std::fprintf(stderr, "usage: clipboard-offer FORMAT FILE [FORMAT FILE ...]\n");
        return 2;
    }
    auto* mime = new QMimeData;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        QFile file(arguments[i + 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "clipboard-offer: cannot read %s\n", qPrintable(arguments[i + 1]));
            return 1;
        }
        mime->setData(arguments[i], file.readAll());
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    std::printf("offered\n");
    std::fflush(stdout);
    return app.exec();
}
