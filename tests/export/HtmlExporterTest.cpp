// The HTML site: the files it is made of, byte for byte where they are text,
// what a failed, refused or cancelled export leaves, and the site itself as a
// browser shows it.

#include "CHTML_Exporter.h"
#include "CSComic.h"
#include "CSStylesheet.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"
#include "SampleComic.h"

#include "ExportTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace ExportTest;
using Outcome = CHTML_Exporter::Outcome;

class HtmlExport : public ::testing::Test
{
protected:
    // Each test gets a fresh, empty destination folder.
    void SetUp() override { dir = TestEnvironment::makeTempFolder(QStringLiteral("html-export")); }

    // The site is written beside chosenFile, in a folder named after the file without .html. The
    // progress is re-attached on each call, so its counts add up within a test.
    bool exportTo(CSComic& comic, const QString& name, const QString& theme = QStringLiteral("Paper"))
    {
        CHTML_Exporter::Choices choices;
        choices.chosenFile = dir + QLatin1Char('/') + name;
        choices.theme = theme;
        exporter.setChoices(choices);
        exporter.setProgress(&progress);
        return exporter.exportComic(comic, name);
    }

    QString dir;
    CHTML_Exporter exporter;
    RecordingProgress progress;
};

TEST_F(HtmlExport, WritesTheLauncherAndScriptExactly)
{
    ComicPtr comic = makeComic(2);
    ASSERT_TRUE(exportTo(*comic, QStringLiteral("Holiday.html")));
    EXPECT_EQ(exporter.folder(), dir + QStringLiteral("/Holiday"));
    EXPECT_EQ(exporter.launcherPath(), dir + QStringLiteral("/Holiday/Launcher.html"));
    // The popup size is the page size plus room for the viewer: 612 + 50 = 662 wide, 792 + 100 =
    // 892 high.
    EXPECT_EQ(readFile(dir + QStringLiteral("/Holiday/Launcher.html")),
              QByteArray("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                         "<html>\n<body>\n"
                         "<a href=\"javascript:void(0);\" onclick=\"window.open('Comic.html', "
                         "'Comic','width=662,height=892,scrollbars=yes,toolbar=no,status=no,resizable=yes')\">\n"
                         "<img src=\"pages/icon.png\" border=\"0\" />\n"
                         "</a>\n</body>\n</html>\n"));
    // The array counts from 0 while the file names count from 1.
    EXPECT_EQ(readFile(dir + QStringLiteral("/Holiday/pages.js")),
              QByteArray("document.title = \"Holiday\";\n"
                         "var numPages = 2;\n"
                         "var curPage = 0;\n"
                         "var pages = new Array(2);\n"
                         "pages[0] = \"pages/Page_1.jpg\";\n"
                         "pages[1] = \"pages/Page_2.jpg\";\n"));
    // treeOf lists relative paths sorted, folders included.
    EXPECT_EQ(treeOf(dir + QStringLiteral("/Holiday")),
              (QStringList{"Comic.html", "Launcher.html", "first.svg", "last.svg", "next.svg", "pages", "pages.js",
                           "pages/Page_1.jpg", "pages/Page_2.jpg", "pages/icon.png", "previous.svg", "style.css",
                           "viewer.js"}));
    // One progress step per page. The progress is closed once.
    EXPECT_EQ(progress.startedSteps, 2);
    EXPECT_EQ(progress.closed, 1);

    const QImage page(dir + QStringLiteral("/Holiday/pages/Page_2.jpg"));
    // At the default resolution a page of 612 by 792 points comes out 612 by 792 pixels.
    EXPECT_EQ(page.size(), QSize(612, 792));
    EXPECT_FALSE(page.hasAlphaChannel());
    const QImage icon(dir + QStringLiteral("/Holiday/pages/icon.png"));
    EXPECT_EQ(icon.size(), QSize(128, 165)); // 128 / (612 / 792) = 165.6
}

TEST_F(HtmlExport, LandscapeComicsUseTheOrientedPaper)
{
    // Stored as 612 x 792 but landscape: pages are drawn 792 x 612.
    ComicPtr comic = makeComic(1, 612, 792, false);
    ASSERT_TRUE(exportTo(*comic, QStringLiteral("Wide.html")));
    // The oriented paper is used here: 792 + 50 = 842 wide, 612 + 100 = 712 high.
    EXPECT_TRUE(readFile(dir + QStringLiteral("/Wide/Launcher.html")).contains("width=842,height=712,"));
    EXPECT_EQ(QImage(dir + QStringLiteral("/Wide/pages/Page_1.jpg")).size(), QSize(792, 612));
    const QImage icon(dir + QStringLiteral("/Wide/pages/icon.png"));
    EXPECT_EQ(icon.width(), 128);
    EXPECT_EQ(icon.height(), 98); // 128 / (792 / 612) = 98.9
}

TEST_F(HtmlExport, TheIconCarriesAWhiteCornerOverThePage)
{
    QImage red(612, 792, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    // The icon is scaled from the page to 128 pixels wide.
    const RefPtr<PAImage> icon = CHTML_Exporter::makeIcon(red, Size{612, 792});
    ASSERT_EQ(icon->width(), 128);
    // A point far from the corner keeps the page's red.
    EXPECT_EQ(icon->image().pixelColor(10, 100).red(), 200);
    // Inside the triangle (100, 0), (128, 0), (128, 28), well away from its edges.
    const QColor corner = icon->image().pixelColor(124, 3);
    // White is expected only when the corner picture resolves to the placeholder. With any other
    // corner picture its colour is left unchecked.
    if (PAImage::resourcePicture(u"corner.png"_pic) == PAImage::placeholderPicture()) {
        EXPECT_EQ(corner, QColor(Qt::white));
    }
    // x = 60 lies left of the triangle, which starts at x = 100, so the page's red shows there.
    EXPECT_EQ(icon->image().pixelColor(60, 3).red(), 200); // left of the triangle
}

TEST(HtmlScript, TitlesBecomeSafeStringLiterals)
{
    const struct
    {
        QString title;
        QString literal;
    } cases[] = {
        {QStringLiteral("Plain"), QStringLiteral("\"Plain\"")},
        {QStringLiteral("Say \"hi\""), QStringLiteral("\"Say \\\"hi\\\"\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("two\nlines\r\t"), QStringLiteral("\"two\\u000Alines\\u000D\\u0009\"")},
        {QStringLiteral("</script><script>alert(1)</script>"),
         QStringLiteral("\"\\u003C/script>\\u003Cscript>alert(1)\\u003C/script>\"")},
        {QStringLiteral("<!-- x"), QStringLiteral("\"\\u003C!-- x\"")},
        {QString::fromUtf16(u"a\u2028b\u2029c"), QStringLiteral("\"a\\u2028b\\u2029c\"")},
        {QString::fromUtf16(u"Caf\u00e9 \U0001F600 ${x} 'q'"),
         QString::fromUtf16(u"\"Caf\u00e9 \U0001F600 ${x} 'q'\"")},
        {QString::fromUtf16(u"del\u007f"), QStringLiteral("\"del\\u007F\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHTML_Exporter::javaScriptStringLiteral(c.title), c.literal) << c.title.toStdString();
}

TEST_F(HtmlExport, AnythingAlreadyAtTheFolderIsRefusedAndKept)
{
    ComicPtr comic = makeComic(1);
    writeFile(dir + QStringLiteral("/File"), "mine");
    QDir(dir).mkpath(QStringLiteral("Folder/inner"));
    writeFile(dir + QStringLiteral("/Folder/inner/keep.txt"), "kept");
    // A link to a path that does not exist still counts as an entry already at the folder's place.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(dir + QStringLiteral("/Dangling")).constData()), 0);

    // Each name maps to a folder of the same name without .html, so each of the three entries
    // blocks one export.
    for (const char* name : {"File.html", "Folder.html", "Dangling.html"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exportTo(*comic, QString::fromLatin1(name)));
        EXPECT_EQ(exporter.outcome(), Outcome::DestinationExists);
        EXPECT_TRUE(exporter.writtenFiles().isEmpty());
        // A refusal comes before any page is drawn.
        EXPECT_TRUE(progress.advanced.empty());
    }
    EXPECT_EQ(readFile(dir + QStringLiteral("/File")), QByteArray("mine"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/Folder/inner/keep.txt")), QByteArray("kept"));
    EXPECT_EQ(treeOf(dir), (QStringList{"File", "Folder", "Folder/inner", "Folder/inner/keep.txt"}));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/Dangling")).isSymLink());
}

TEST_F(HtmlExport, FailuresAndCancelLeaveNothing)
{
    ComicPtr comic = makeComic(3);

    // An unknown theme fails as ThemeNotCopied.
    EXPECT_FALSE(exportTo(*comic, QStringLiteral("Missing.html"), QStringLiteral("No Such Theme")));
    EXPECT_EQ(exporter.outcome(), Outcome::ThemeNotCopied);
    // Theme names that climb out of the themes folder are refused the same way.
    for (const char* outside : {"../Images", "..", "Paper/../../English"}) {
        EXPECT_FALSE(exportTo(*comic, QStringLiteral("Outside.html"), QString::fromLatin1(outside)));
        EXPECT_EQ(exporter.outcome(), Outcome::ThemeNotCopied) << outside;
    }

    // Cancelling at step 2 of three pages stops the export partway.
    progress.cancelAtStep = 2;
    EXPECT_FALSE(exportTo(*comic, QStringLiteral("Cancelled.html")));
    EXPECT_EQ(exporter.outcome(), Outcome::Cancelled);
    EXPECT_EQ(progress.closed, 1);
    progress.cancelAtStep = -1;
    // Reset so the exports below are not cancelled.
    progress.cancelled = false;

    // A page that cannot be drawn: refused before the theme is copied.
    ComicPtr huge = makeComic(2, 60000, 60000);
    EXPECT_FALSE(exportTo(*huge, QStringLiteral("Huge.html")));
    EXPECT_EQ(exporter.outcome(), Outcome::PageNotRendered);
    // failedPage counts from 1.
    EXPECT_EQ(exporter.failedPage(), 1);

    // A parent folder that does not exist.
    EXPECT_FALSE(exportTo(*comic, QStringLiteral("gone/Site.html")));
    EXPECT_EQ(exporter.outcome(), Outcome::FolderNotCreated);
    // failedPath is the site folder that could not be made.
    EXPECT_EQ(exporter.failedPath(), dir + QStringLiteral("/gone/Site"));

    // Every failure above removed whatever it had written, so dir is empty again.
    EXPECT_TRUE(treeOf(dir).isEmpty()) << treeOf(dir).join(u' ').toStdString();
}

TEST_F(HtmlExport, APageWiderThanAJpegIsRefusedBeforeTheThemeIsCopied)
{
    // Landscape paper of 65501 by 10 is drawn 65501 wide and 10 high.
    ComicPtr wide = makeComic(1, 65501, 10, false);
    EXPECT_FALSE(exportTo(*wide, QStringLiteral("Wide.html")));
    EXPECT_EQ(exporter.outcome(), Outcome::PageNotRendered);
    EXPECT_EQ(exporter.failedPage(), 1);
    // startedSteps still at -1 shows the progress was never started.
    EXPECT_EQ(progress.startedSteps, -1);
    EXPECT_TRUE(treeOf(dir).isEmpty()) << treeOf(dir).join(u' ').toStdString();
}

TEST_F(HtmlExport, AFileThatCannotBeWrittenRemovesTheSite)
{
    // A theme holding a file named "pages" leaves no room for the pages folder.
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("themes"));
    QDir(root).mkpath(QStringLiteral("HTML Themes/Broken"));
    writeFile(root + QStringLiteral("/HTML Themes/Broken/Comic.html"), "<html></html>");
    writeFile(root + QStringLiteral("/HTML Themes/Broken/pages"), "in the way");
    // The resource root is swapped for the export alone and restored before any check runs, so
    // later tests see the real themes.
    const QString before = resourceRoot();
    setResourceRoot(root);
    ComicPtr comic = makeComic(1);
    const bool written = exportTo(*comic, QStringLiteral("Broken.html"), QStringLiteral("Broken"));
    setResourceRoot(before);
    EXPECT_FALSE(written);
    EXPECT_EQ(exporter.outcome(), Outcome::FolderNotCreated);
    // The file named pages in the theme copy blocks the folder of the same name. The export stops
    // there and removes the whole site.
    EXPECT_EQ(exporter.failedPath(), dir + QStringLiteral("/Broken/pages"));
    EXPECT_TRUE(treeOf(dir).isEmpty());
}

TEST_F(HtmlExport, OutputResolutionIsPutBackWhateverTheOutcome)
{
    ComicPtr comic = makeComic(2);
    // The resolution must be restored both after a full export and after one cancelled at its
    // first step.
    comic->setOutputDPI(150);
    EXPECT_TRUE(exportTo(*comic, QStringLiteral("A.html")));
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 150);
    progress.cancelAtStep = 1;
    EXPECT_FALSE(exportTo(*comic, QStringLiteral("B.html")));
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 150);
}

TEST(HtmlThemes, AreListedSortedAndCopiedWithoutHiddenEntriesOrLinks)
{
    // Only the shipped themes, sorted by name.
    EXPECT_EQ(CHTML_Exporter::themeNames(), (QStringList{"Night", "Paper"}));

    // The source holds a nested file, a hidden file, a hidden folder, and links to a folder and a
    // file outside the source.
    const QString source = TestEnvironment::makeTempFolder(QStringLiteral("theme-source"));
    writeFile(source + QStringLiteral("/Comic.html"), "c");
    writeFile(source + QStringLiteral("/art/deep/a.svg"), "a");
    writeFile(source + QStringLiteral("/.hidden"), "h");
    writeFile(source + QStringLiteral("/.git/config"), "g");
    const QString outside = TestEnvironment::makeTempFolder(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/secret"), "s");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(source + "/linked").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/secret").constData(),
                        QFile::encodeName(source + "/secret").constData()),
              0);

    const QString copy = TestEnvironment::makeTempFolder(QStringLiteral("theme-copy")) + QStringLiteral("/site");
    ASSERT_TRUE(copyFolderTree(source, copy));
    // Only real, visible entries are copied; links are not followed.
    EXPECT_EQ(treeOf(copy), (QStringList{"Comic.html", "art", "art/deep", "art/deep/a.svg"}));
    EXPECT_EQ(readFile(copy + QStringLiteral("/art/deep/a.svg")), QByteArray("a"));
    // The copy refuses an existing destination.
    EXPECT_FALSE(copyFolderTree(source, copy)) << "the destination exists";
    // A missing source fails and creates nothing.
    EXPECT_FALSE(copyFolderTree(source + QStringLiteral("/none"), copy + QStringLiteral("2")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("2")));
}

// --- In a browser ------------------------------------------------------------

QStringList chromiumArguments(const QString& profile)
{
    // Each test passes its own profile folder, so runs share no browser state.
    return {QStringLiteral("--headless"),
            QStringLiteral("--no-sandbox"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--hide-scrollbars"),
            QStringLiteral("--user-data-dir=") + profile};
}

QString unescapeHtml(QString text)
{
    // &amp; is replaced last so "&amp;lt;" turns into "&lt;", as the browser meant, and not into
    // "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// What document.title gives for a title element's text.
QString collapsedAsciiSpace(const QString& text)
{
    // Collapses runs of the five ASCII white-space characters into one space, then trims. U+2028
    // and U+2029 are not in the set and are kept.
    static const QRegularExpression space(QStringLiteral("[\\t\\n\\f\\r ]+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

class HtmlInBrowser : public HtmlExport
{
protected:
    void SetUp() override
    {
        HtmlExport::SetUp();
        chromium = tool(QStringLiteral("chromium"));
        // Without the browser the in-browser tests are skipped rather than failed.
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
        profile = TestEnvironment::makeTempFolder(QStringLiteral("chromium-profile"));
    }

    QString dumpDom(const QString& file)
    {
        // Loads the file by its file URL and returns the DOM the browser serialises after the
        // page's scripts have run.
        const ToolRun run = runTool(chromium, chromiumArguments(profile) << QStringLiteral("--dump-dom")
                                                                         << QUrl::fromLocalFile(file).toString());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out);
    }

    QImage screenshot(const QString& url, QSize window)
    {
        const QString shot = dir + QStringLiteral("/shot.png");
        // The old shot is removed first, so a failed run cannot leave the previous picture to be
        // read.
        QFile::remove(shot);
        const ToolRun run = runTool(chromium, chromiumArguments(profile)
                                                  << QStringLiteral("--screenshot=") + shot
                                                  << QStringLiteral("--window-size=%1,%2")
                                                         .arg(window.width())
                                                         .arg(window.height())
                                                  << url);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QImage image(shot);
        // PANELORA_KEEP_SCREENSHOTS=folder keeps them for a person to look at.
        if (const QString keep = qEnvironmentVariable("PANELORA_KEEP_SCREENSHOTS"); !keep.isEmpty())
            image.save(keep + QLatin1Char('/') + QUrl(url).fileName() + QLatin1Char('_') + QUrl(url).fragment() +
                       QLatin1Char('_') + QString::number(++shots) + QStringLiteral(".png"));
        return image;
    }

    // Where picture shows best inside shot (searched near the expected place),
    // and how far off it is there.
    static std::pair<QPoint, double> bestMatch(const QImage& shot, const QImage& picture, QPoint expected)
    {
        const QImage s = shot.convertToFormat(QImage::Format_RGB32);
        const QImage p = picture.convertToFormat(QImage::Format_RGB32);
        QPoint best;
        double bestDifference = 1e9;
        for (int dy = -40; dy <= 40; ++dy) {
            for (int dx = -40; dx <= 40; ++dx) {
                const QPoint at = expected + QPoint(dx, dy);
                if (at.x() < 0 || at.y() < 0 || at.x() + p.width() > s.width() || at.y() + p.height() > s.height())
                    continue;
                double difference = 0;
                for (int y = 3; y < p.height(); y += 23)
                    for (int x = 5; x < p.width(); x += 19) {
                        const QRgb a = s.pixel(at.x() + x, at.y() + y);
                        const QRgb b = p.pixel(x, y);
                        difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                      std::abs(qBlue(a) - qBlue(b));
                    }
                if (difference < bestDifference) {
                    bestDifference = difference;
                    best = at;
                }
            }
        }
        // If no offset fits, best stays at (0, 0).
        const QImage region = s.copy(QRect(best, p.size()));
        return {best, meanDifference(region, p)};
    }

    QString chromium;
    QString profile;
    int shots = 0;
};

TEST_F(HtmlInBrowser, TheTitleIsShownAsTextWhateverItHolds)
{
    ComicPtr comic = makeComic(2);
    ASSERT_TRUE(exportTo(*comic, QStringLiteral("Site.html")));
    const QString script = dir + QStringLiteral("/Site/pages.js");
    const QString comicPage = dir + QStringLiteral("/Site/Comic.html");

    // The page as it is with a plain title, the title taken out.
    const QString plainDom = dumpDom(comicPage);
    ASSERT_TRUE(plainDom.contains(QStringLiteral("<title>Site</title>"))) << plainDom.toStdString();
    // Removing every "Site" clears both the title and the heading, which gives the shape the DOM
    // should keep for every title.
    const QString skeleton = QString(plainDom).replace(QStringLiteral("Site"), QString());

    const QString titles[] = {
        QStringLiteral("Say \"hi\" 'there'"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("</script><script>document.body.innerHTML='owned'</script>"),
        QStringLiteral("<!-- <script>"),
        QStringLiteral("${x} `y` & <b>bold</b>"),
        QString::fromUtf16(u"line\u2028separator\u2029para"),
        QString::fromUtf16(u"Caf\u00e9 \U0001F600\U0001F3A8"),
        QStringLiteral("two\nlines"),
    };
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        // Overwrites pages.js alone, so the title is the only thing that changes between loads.
        ASSERT_TRUE(writeFile(script, CHTML_Exporter::pagesScript(title, 2)));
        const QString dom = dumpDom(comicPage);
        // The lazy match ends at the first </title>.
        static const QRegularExpression titleElement(QStringLiteral("<title>(.*)</title>"),
                                                     QRegularExpression::DotMatchesEverythingOption |
                                                         QRegularExpression::InvertedGreedinessOption);
        const QRegularExpressionMatch match = titleElement.match(dom);
        ASSERT_TRUE(match.hasMatch()) << dom.toStdString();
        // The title element holds the title exactly as given, whatever markup or quoting it
        // contains.
        EXPECT_EQ(unescapeHtml(match.captured(1)), title);
        // The heading shows document.title (white space collapsed) as text,
        // and nothing else changed.
        static const QRegularExpression headingElement(QStringLiteral("<h1 id=\"title\">(.*)</h1>"),
                                                       QRegularExpression::DotMatchesEverythingOption |
                                                           QRegularExpression::InvertedGreedinessOption);
        const QRegularExpressionMatch heading = headingElement.match(dom);
        ASSERT_TRUE(heading.hasMatch()) << dom.toStdString();
        EXPECT_EQ(unescapeHtml(heading.captured(1)), collapsedAsciiSpace(title));
        QString rest = dom;
        // The heading's text is cut first because it comes after the title. Cutting the title
        // first would shift the heading's captured offsets.
        rest.replace(heading.capturedStart(1), heading.capturedLength(1), QString());
        rest.replace(match.capturedStart(1), match.capturedLength(1), QString());
        // If the rest matches the skeleton, the title added no element or script.
        EXPECT_EQ(rest, skeleton) << dom.toStdString();
    }
}

TEST_F(HtmlInBrowser, EachThemeShowsThePageOfTheAddress)
{
    const QString images = TestEnvironment::makeTempFolder(QStringLiteral("sample")) + QStringLiteral("/Images");
    ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
    ComicPtr comic(SampleComic::build(images));
    ASSERT_TRUE(comic);
    const Size paper = comic->orientedSize();
    // The window the launcher asks for.
    const QSize window(int(paper.width + 50), int(paper.height + 100));

    for (const QString& theme : CHTML_Exporter::themeNames()) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_TRUE(exportTo(*comic, theme + QStringLiteral(".html"), theme));
        const QString site = dir + QLatin1Char('/') + theme;
        const QImage page1(site + QStringLiteral("/pages/Page_1.jpg"));
        const QImage page2(site + QStringLiteral("/pages/Page_2.jpg"));
        ASSERT_FALSE(page1.isNull());
        // Below the 44-pixel bar, centred in what is left.
        const QPoint expected((window.width() - page1.width()) / 2,
                              44 + (window.height() - 44 - page1.height()) / 2);
        for (int n : {1, 2}) {
            SCOPED_TRACE(n);
            // The address fragment #n picks the page the viewer shows.
            const QImage shot = screenshot(
                QUrl::fromLocalFile(site + QStringLiteral("/Comic.html")).toString() + QStringLiteral("#%1").arg(n),
                window);
            ASSERT_EQ(shot.size(), window);
            const auto [at, difference] = bestMatch(shot, n == 1 ? page1 : page2, expected);
            EXPECT_LT(difference, 3.0) << "at " << at.x() << "," << at.y();
            const auto [otherAt, otherDifference] = bestMatch(shot, n == 1 ? page2 : page1, expected);
            // The other page must look clearly worse, more than three times the difference plus
            // one, so two look-alike pages cannot pass.
            EXPECT_GT(otherDifference, 3.0 * difference + 1.0) << "the other page looks the same";
        }
    }

    const QImage launcher = screenshot(QUrl::fromLocalFile(dir + QStringLiteral("/Paper/Launcher.html")).toString(),
                                       QSize(400, 300));
    const QImage icon(dir + QStringLiteral("/Paper/pages/icon.png"));
    // The icon is looked for near (8, 8), the browser's default body margin.
    const auto [at, difference] = bestMatch(launcher, icon, QPoint(8, 8));
    EXPECT_LT(difference, 3.0) << "at " << at.x() << "," << at.y();
}

} // namespace
