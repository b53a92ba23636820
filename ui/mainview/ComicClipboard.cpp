#include "ComicClipboard.h"

#include <QMimeData>

const QString ComicClipboard::kElementFormat = QStringLiteral("PAElementPboardType");
const QString ComicClipboard::kPictureFormat = QStringLiteral("PAImagePboardType");
const QString ComicClipboard::kDocumentFormat = QStringLiteral("PADocumentPboardType");

std::vector<CSElement*> ComicClipboard::elementsToCopy(const std::vector<CSElement*>& selection)
{
    return selection;
}

CopyResult ComicClipboard::copy(const std::vector<CSElement*>&, const ClipboardDocument&, double)
{
    return {};
}

bool ComicClipboard::canPaste(const QMimeData& mime)
{
    return mime.hasFormat(kElementFormat) || mime.hasImage();
}

PasteResult ComicClipboard::paste(const QMimeData&, const PasteTarget&, const ClipboardDocument&)
{
    return {};
}

bool ComicClipboard::importPictureFile(PAImage*, bool, const ClipboardDocument&, QString*)
{
    return false;
}

QString ComicClipboard::generatedPictureName(const QString&, qint64, const QSet<QString>&)
{
    return {};
}
