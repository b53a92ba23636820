#pragma once

#include "CExporter.h"
#include "CRefCountObject.h"
#include "Geometry.h"

#include <QString>
#include <QStringList>

class PAImage;
class QImage;

// Writes the comic as a small web site a browser pages through: a copy of a
// theme (its "Comic.html" and whatever that needs), "Launcher.html" opening
// the comic in a window of the page's size, "pages/Page_<n>.jpg" drawn at 72
// dpi, "pages/icon.png" made from page 1, and "pages.js" listing the pages.
//
// The site goes into a new folder: the chosen path without its extension.
// Anything already there is refused and left untouched. A failed or
// cancelled export removes the folder it made and returns false with the
// outcome saying why.
class CHTML_Exporter : public CExporter
{
public:
    struct Choices
    {
        // "Holiday.html" writes the folder "Holiday" beside it, titled "Holiday".
        QString chosenFile;
        // A sub-folder of the resource folder "HTML Themes".
        QString theme;
        // 2 to 10; the JPEG quality is ten times this.
        int qualitySlider = 8;
    };

    enum class Outcome {
        Written,
        Cancelled,
        NoPages,
        DestinationExists, // a file or folder is already at the site's path
        FolderNotCreated,
        ThemeNotCopied,    // the theme is missing or a file of it could not be read
        PageNotRendered,
        FileNotWritten,
    };

    static constexpr int kDotsPerInch = 72;
    static constexpr int kIconWidth = 128;

    QString identifier() const override;
    QString displayName() const override;
    bool exportComic(CSComic& comic, const QString& documentName) override;

    void setChoices(const Choices& choices) { m_choices = choices; }
    const Choices& choices() const { return m_choices; }

    // The themes offered: the sub-folders of "HTML Themes", sorted by name.
    static QStringList themeNames();
    static QString themeFolder(const QString& theme);

    // The texts of the two files the site is built around, for a paper of
    // the given (oriented) size and a title.
    static QByteArray launcherText(Size paper);
    static QByteArray pagesScript(const QString& title, int pageCount);
    // The text as a double-quoted JavaScript string literal that is also
    // safe inside an HTML script element.
    static QString javaScriptStringLiteral(const QString& text);
    // 128 wide and as high as the page's shape gives, with the corner mark.
    static RefPtr<PAImage> makeIcon(const QImage& firstPage, Size paper);

    // About the last export.
    Outcome outcome() const { return m_outcome; }
    QString folder() const { return m_folder; }
    // The page a browser opens: the folder's "Launcher.html".
    QString launcherPath() const;
    QStringList writtenFiles() const { return m_written; }
    int failedPage() const { return m_failedPage; }
    QString failedPath() const { return m_failedPath; }
    // Why that path could not be made or written, as the system says.
    QString failedReason() const { return m_failedReason; }

private:
    Outcome writeSite(CSComic& comic, const QString& title);
    Outcome writePage(CSComic& comic, int index, int quality);
    Outcome writeFile(const QString& path, const QByteArray& bytes);
    bool finish(Outcome outcome);

    Choices m_choices;
    Outcome m_outcome = Outcome::Written;
    QString m_folder;
    QStringList m_written;
    int m_failedPage = 0;
    QString m_failedPath;
    QString m_failedReason;
};

// Creates destination (which must not exist) and copies source's regular
// files and folders into it, recursively; hidden entries are skipped and
// symbolic links neither followed nor copied. False as soon as something
// cannot be read, made or copied.
bool copyFolderTree(const QString& source, const QString& destination);
