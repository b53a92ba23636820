/*
 * Exports a comic as a small web site in a new folder derived from the chosen file. The theme's
 * files are copied in, then come Launcher.html, a pages folder with Page_<n>.jpg for every page
 * plus icon.png from the first, and finally pages.js listing the pages. exportComic() checks the
 * destination, the theme and the page size before creating anything; writeSite() writes in that
 * order, with writePage() and writeFile() recording each path in m_written. Files and folders are
 * created only where nothing exists, so nothing already present is overwritten, and a failed
 * export removes the folder it made.
 */
#include "CHTML_Exporter.h"

#include "CImageFile_Exporter.h"
#include "CSComic.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

namespace {

const QString kThemesFolder = QStringLiteral("HTML Themes");

// Where copying a theme stopped: the file or folder and the system's
// reason, and whether it was the theme's side that could not be read.
struct CopyFailure
{
    QString path;
    QString reason;
    bool reading = false;
};

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The target is opened NewOnly, so an existing file fails the copy rather than being replaced.
// Data moves in 64 KiB blocks until read returns 0 at end of file; a negative read is a read
// error, blamed on the source.
bool copyFile(const QString& source, const QString& target, CopyFailure& failure)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        failure = {source, in.errorString(), true};
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        failure = {target, out.errorString(), false};
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            failure = {source, in.errorString(), true};
            return false;
        }
        if (got == 0)
            return true;
        if (out.write(buffer, got) != got) {
            failure = {target, out.errorString(), false};
            return false;
        }
    }
}

// The regular files and folders of source into the existing destination.
bool copyFolderContents(const QString& source, const QString& destination, CopyFailure& failure)
{
    // Entries come sorted by name. Symbolic links and dot-names are skipped, and entries that are
    // neither folder nor regular file, listed because of QDir::System, are passed over, so only
    // plain files and folders are copied.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // mkdir fails if the name already exists and uses permissions 0777 narrowed by the
            // process umask. The copy then recurses into the new folder.
            if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0) {
                failure = {target, systemReason(), false};
                return false;
            }
            if (!copyFolderContents(entry.filePath(), target, failure))
                return false;
        } else if (entry.isFile()) {
            if (!copyFile(entry.filePath(), target, failure))
                return false;
        }
    }
    return true;
}

// A symbolic link to a folder counts as no folder: it is refused, not followed.
bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

// The destination must not exist yet, since mkdir fails otherwise. The details of a failed copy
// are dropped; only false comes back.
bool copyFolderTree(const QString& source, const QString& destination)
{
    if (!isRealFolder(source))
        return false;
    if (::mkdir(QFile::encodeName(destination).constData(), 0777) != 0)
        return false;
    CopyFailure failure;
    return copyFolderContents(source, destination, failure);
}

QString CHTML_Exporter::identifier() const { return QStringLiteral("HTML_Exporter"); }

QString CHTML_Exporter::displayName() const { return localizedString(u"export html"_key); }

QStringList CHTML_Exporter::themeNames()
{
    // The listing is unsorted subfolders; hidden dot folders are removed next and the rest sorted
    // by the user's collation.
    QStringList names = QDir(resourcePath(QString(), kThemesFolder))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

QString CHTML_Exporter::themeFolder(const QString& theme) { return resourcePath(theme, kThemesFolder); }

QByteArray CHTML_Exporter::launcherText(Size paper)
{
    // The popup is the paper size plus 50 wide and 100 high, truncated: 612 × 792 paper gives
    // width=662,height=892.
    const int width = int(paper.width + 50.0f);
    const int height = int(paper.height + 100.0f);
    QByteArray text;
    text += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
    text += "<html>\n<body>\n";
    text += "<a href=\"javascript:void(0);\" ";
    text += "onclick=\"window.open('Comic.html', 'Comic','width=" + QByteArray::number(width) +
            ",height=" + QByteArray::number(height) +
            ",scrollbars=yes,toolbar=no,status=no,resizable=yes')\">\n";
    text += "<img src=\"pages/icon.png\" border=\"0\" />\n";
    text += "</a>\n";
    text += "</body>\n</html>\n";
    return text;
}

QString CHTML_Exporter::javaScriptStringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            literal += QStringLiteral("\\\\");
        else if (u == u'"')
            literal += QStringLiteral("\\\"");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == u'<')
            literal += QStringLiteral("\\u") + QStringLiteral("%1").arg(unsigned(u), 4, 16, QLatin1Char('0')).toUpper();
        else
            literal += c;
    }
    literal += QLatin1Char('"');
    return literal;
}

// File numbers start at 1 while the array counts from 0: for two pages, pages[0] is
// "pages/Page_1.jpg" and pages[1] is "pages/Page_2.jpg", matching the names writePage() uses.
QByteArray CHTML_Exporter::pagesScript(const QString& title, int pageCount)
{
    QByteArray script;
    script += "document.title = " + javaScriptStringLiteral(title).toUtf8() + ";\n";
    script += "var numPages = " + QByteArray::number(pageCount) + ";\n";
    script += "var curPage = 0;\n";
    script += "var pages = new Array(" + QByteArray::number(pageCount) + ");\n";
    for (int i = 0; i < pageCount; ++i)
        script += "pages[" + QByteArray::number(i) + "] = \"pages/Page_" + QByteArray::number(i + 1) + ".jpg\";\n";
    return script;
}

RefPtr<PAImage> CHTML_Exporter::makeIcon(const QImage& firstPage, Size paper)
{
    // The icon is kIconWidth wide and keeps the paper's aspect: 600 × 800 paper gives aspect 0.75
    // and a height of kIconWidth / 0.75, truncated and never below 1.
    const double aspect = double(paper.width) / double(paper.height);
    const int height = std::max(1, int(double(kIconWidth) / aspect));
    QImage icon(kIconWidth, height, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kIconWidth, height), firstPage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A white triangle, 28 pixels on each side, covers the top-right corner under the corner
    // picture drawn next.
    painter.drawPolygon(QPolygonF{QPointF(kIconWidth - 28, 0), QPointF(kIconWidth, 0), QPointF(kIconWidth, 28)});
    // The stand-in for a missing resource is a black square: better no mark.
    if (const PAImage* corner = PAImage::resourcePicture(u"corner.png"_pic);
        corner && corner != PAImage::placeholderPicture() && corner->isLoaded())
        painter.drawImage(QPointF(kIconWidth - corner->width(), 0), corner->image());
    painter.end();
    return RefPtr<PAImage>(new PAImage(icon));
}

QString CHTML_Exporter::launcherPath() const { return m_folder + QStringLiteral("/Launcher.html"); }

bool CHTML_Exporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    m_written.clear();
    m_failedPage = 0;
    m_failedPath.clear();
    m_failedReason.clear();
    // The chosen file's name without its last suffix becomes the site title: "My.Comic.html" gives
    // "My.Comic".
    m_folder = CImageFile_Exporter::folderForChosenFile(m_choices.chosenFile);
    const QString title = QFileInfo(m_choices.chosenFile).completeBaseName();

    if (comic.pageCount() < 1)
        return finish(Outcome::NoPages);
    if (m_folder.isEmpty()) {
        m_failedPath = m_choices.chosenFile;
        return finish(Outcome::FolderNotCreated);
    }
    // isSymLink also catches a dangling link, which exists() reports as missing.
    if (const QFileInfo existing(m_folder); existing.exists() || existing.isSymLink()) {
        m_failedPath = m_folder;
        return finish(Outcome::DestinationExists);
    }
    const QString theme = themeFolder(m_choices.theme);
    // Only a folder of "HTML Themes" itself: no path reaches outside it.
    const bool plainName = !m_choices.theme.isEmpty() && !m_choices.theme.contains(QLatin1Char('/')) &&
                           !m_choices.theme.startsWith(QLatin1Char('.'));
    // Names such as "../x", "a/b" or an empty name are refused before anything is written, as is a
    // theme that is not a real folder.
    if (!plainName || !isRealFolder(theme)) {
        m_failedPath = theme;
        return finish(Outcome::ThemeNotCopied);
    }

    // Checked before anything is created, so a comic too large to render at 96 dpi fails as page 1
    // and leaves no folder.
    if (PageRenderer::fitAt(comic, float(kDotsPerInch), PageRenderer::kMaxJpegSide) != PageRenderer::Fit::Fits) {
        m_failedPage = 1;
        return finish(Outcome::PageNotRendered);
    }

    // The output dpi guard lasts until this call returns, covering all rendering.
    const OutputDPIGuard outputDPI(comic, kDotsPerInch);
    createRenderer();
    startProgress();
    bool created = false;
    Outcome outcome = Outcome::Written;
    // mkdir is the actual claim on the folder. If something has appeared there since the check
    // above, EEXIST reports it as DestinationExists and nothing is removed.
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0777) != 0) {
        m_failedPath = m_folder;
        m_failedReason = systemReason();
        outcome = errno == EEXIST ? Outcome::DestinationExists : Outcome::FolderNotCreated;
    } else {
        created = true;
        outcome = writeSite(comic, title);
    }
    // Only a folder this call created is removed. Any failure also sets the cancelled flag and
    // forgets the written paths.
    if (outcome != Outcome::Written) {
        markCancelled();
        if (created)
            removeFolderTree(m_folder);
        m_written.clear();
    }
    closeProgress();
    deleteRenderer();
    return finish(outcome);
}

// The theme is copied first into the empty folder. A theme that already holds "pages",
// Launcher.html or pages.js therefore makes the later exclusive creation fail as FolderNotCreated
// or FileNotWritten instead of being overwritten. pages.js comes last, after every page.
CHTML_Exporter::Outcome CHTML_Exporter::writeSite(CSComic& comic, const QString& title)
{
    // A theme file that cannot be read is the theme's fault; one that cannot
    // be written is the destination's, and named as such.
    CopyFailure failure;
    if (!copyFolderContents(themeFolder(m_choices.theme), m_folder, failure)) {
        m_failedPath = failure.path;
        m_failedReason = failure.reason;
        return failure.reading ? Outcome::ThemeNotCopied : Outcome::FileNotWritten;
    }
    const QString pages = m_folder + QStringLiteral("/pages");
    if (::mkdir(QFile::encodeName(pages).constData(), 0777) != 0) {
        m_failedPath = pages;
        m_failedReason = systemReason();
        return Outcome::FolderNotCreated;
    }
    if (const Outcome written = writeFile(launcherPath(), launcherText(comic.orientedSize()));
        written != Outcome::Written)
        return written;
    const int quality = 10 * std::clamp(m_choices.qualitySlider, 2, 10);
    for (int index = 0; index < comic.pageCount(); ++index) {
        // The cancel check comes after advancing, so a cancel pressed during the previous page
        // stops before the next is drawn.
        advanceProgress(index + 1);
        if (isCancelled())
            return Outcome::Cancelled;
        if (const Outcome written = writePage(comic, index, quality); written != Outcome::Written)
            return written;
    }
    return writeFile(m_folder + QStringLiteral("/pages.js"), pagesScript(title, comic.pageCount()));
}

CHTML_Exporter::Outcome CHTML_Exporter::writePage(CSComic& comic, int index, int quality)
{
    const QImage flat = renderFlatPage(index, float(kDotsPerInch));
    if (flat.isNull()) {
        m_failedPage = index + 1;
        return Outcome::PageNotRendered;
    }
    const QString path = m_folder + QStringLiteral("/pages/Page_%1.jpg").arg(index + 1);
    // A failed save writes its reason straight into m_failedReason.
    if (!PAImage::ok(RefPtr<PAImage>(new PAImage(flat))->saveToFile(path, float(kDotsPerInch), quality, &m_failedReason))) {
        m_failedPage = index + 1;
        m_failedPath = path;
        return Outcome::FileNotWritten;
    }
    m_written << path;
    // The icon is made only once, from the first page's flattened picture. Its failure records the
    // path but no page number.
    if (index == 0) {
        const QString iconPath = m_folder + QStringLiteral("/pages/icon.png");
        if (!PAImage::ok(makeIcon(flat, comic.orientedSize())->save(iconPath, &m_failedReason))) {
            m_failedPath = iconPath;
            return Outcome::FileNotWritten;
        }
        m_written << iconPath;
    }
    return Outcome::Written;
}

CHTML_Exporter::Outcome CHTML_Exporter::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly refuses an existing file, and a short write also counts as failure; both record the
    // path and Qt's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size()) {
        m_failedPath = path;
        m_failedReason = file.errorString();
        return Outcome::FileNotWritten;
    }
    m_written << path;
    return Outcome::Written;
}

// Stores the outcome for outcome(); the result is true only for Written.
bool CHTML_Exporter::finish(Outcome outcome)
{
    m_outcome = outcome;
    return outcome == Outcome::Written;
}
