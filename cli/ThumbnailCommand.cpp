/*
 * Implements "thumbnail", which writes a PNG of a comic's first page fitted into a square of the
 * given size, for desktop thumbnailers. The page is rendered at the dpi that makes its longer side
 * come out at the asked size. It is rescaled only if rounding misses, then written through
 * QSaveFile, so a failure leaves the output untouched.
 */
#include "CliCommand.h"
#include "ComicFiles.h"

#include "CSComic.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace {

// Desktop thumbnailers call this with the file manager's names: the output
// is a PNG whatever its name, and nothing is written when the comic does
// not read.
int writeThumbnail(const Cli::Arguments& arguments)
{
    const QString path = arguments.positional[0];
    const QString output = arguments.positional[1];
    // The size defaults to 256 and is bounded by 16 and 2048.
    const int size = arguments.intValue(QStringLiteral("size"), 256, 16, 2048);

    // Opened without salvage: a damaged comic ends the command instead of giving a partial
    // thumbnail.
    const Cli::ComicPointer comic = Cli::openComic(path);
    if (comic->pageCount() == 0)
        throw Cli::DataError{path, QStringLiteral("the comic has no pages")};
    const Size paper = comic->orientedSize();
    const float longer = std::max(paper.width, paper.height);
    PageRenderer renderer(*comic);
    // The dpi of 72 × size / longer maps the longer side to size pixels. For a 612 × 792 paper at
    // size 256 that is about 23.27 dpi, giving an image about 198 × 256.
    const RefPtr<PAImage> picture = renderer.renderPage(0, 72.0f * float(size) / longer, true);
    if (!picture)
        throw Cli::DataError{path, QStringLiteral("the first page cannot be drawn")};
    QImage image = picture->toStraightImage();
    // Rounding can leave the longer side a pixel off; the scale fits the image into size × size
    // and keeps its proportions.
    if (std::max(image.width(), image.height()) != size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QSaveFile file(output);
    // QSaveFile replaces the output only on commit, so a failed open, encode or commit leaves no
    // partial file.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw Cli::DataError{output, QStringLiteral("cannot be written: %1").arg(file.errorString())};
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("thumbnail"),
    QStringLiteral("FILE OUT [--size S]"),
    QStringLiteral("write a PNG thumbnail of a comic's first page"),
    QStringLiteral("Draws page 1 of the comic FILE fitted into S x S pixels (16 to 2048, default 256)\n"
                   "and writes it to OUT as a PNG, whatever OUT's name. A file that does not read\n"
                   "ends with status 1 and writes nothing. This is what the desktop's thumbnailer\n"
                   "runs."),
    {
        {QStringLiteral("size"), QStringLiteral("S"), QStringLiteral("the longer side in pixels, 16 to 2048 (default 256)")},
    },
    2,
    2,
    writeThumbnail,
}};

} // namespace
