/*
 * Builds the about pop-up: the constructor paints the version onto the artwork (or onto a plain
 * fill when the artwork is missing), renders the whole credits text once into a tall image, and
 * centres the window on the primary screen. The timer started in showEvent calls tick, which moves
 * the text up one pixel and repaints only the text box, where paintEvent draws the text image
 * shifted by the offset. The layout helper measures and draws with the same code, so the image
 * height always matches what is painted. A click, Escape or loss of activation closes the window.
 */
#include "CAboutWindow.h"

#include "PAImage.h"
#include "ResourceNames.h"
#include "Resources.h"
#include "StringTable.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#ifndef PANELORA_BUILD_NUMBER
// Used when the build defines no build number.
#define PANELORA_BUILD_NUMBER 71
#endif

namespace {

constexpr int kTextMargin = 6;

// Font of the credits text; if the named family is not installed, Qt picks a substitute.
QFont aboutFont()
{
    QFont font(QStringLiteral("Comic Neue"));
    font.setPointSizeF(9);
    return font;
}

constexpr qreal kColumnGap = 10;

// Lays the text out in `width` and draws it when a painter is given; returns
// its height. A line with tabs is a row of cells, each wrapping inside its
// own column (so a long licence name never runs into the next column or
// back under the first); other lines wrap across the whole width.
qreal layOutAboutText(const QStringList& lines, const QFont& font, qreal width, QPaintDevice& device,
                      QPainter* painter)
{
    // Measured against the target device, so widths match the resolution the text is drawn at.
    const QFontMetricsF metrics(font, &device);
    QList<qreal> natural;
    QList<qreal> least;
    for (const QString& line : lines) {
        // First pass: only table rows, lines with at least one tab, set the column widths.
        const QStringList cells = line.split(u'\t');
        if (cells.size() < 2)
            continue;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (natural.size() <= i) {
                natural.append(0);
                least.append(0);
            }
            // natural is each column's widest cell plus the gap; least is its widest single word
            // plus the gap, the narrowest it can wrap to.
            natural[i] = std::max(natural[i], metrics.horizontalAdvance(cells[i]) + kColumnGap);
            for (const QString& word : cells[i].split(u' ', Qt::SkipEmptyParts))
                least[i] = std::max(least[i], metrics.horizontalAdvance(word) + kColumnGap);
        }
    }
    const QList<qreal> widths = CAboutWindow::columnWidths(natural, least, width);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    if (painter)
        painter->setFont(font);
    qreal y = 0;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() < 2) {
            // The 1e6 height only leaves room to measure; the text wraps at width.
            const QRectF area(0, y, width, 1e6);
            // An empty line is measured as a space, so a blank line still takes a line's height.
            const QRectF used = metrics.boundingRect(area, flags, line.isEmpty() ? QStringLiteral(" ") : line);
            if (painter)
                painter->drawText(area, flags, line);
            y += std::max(used.height(), metrics.height());
            continue;
        }
        qreal x = 0;
        qreal rowHeight = metrics.height();
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
            // The last column takes what is left of the line.
            const qreal cellWidth = i + 1 == widths.size() ? width - x : widths[i] - kColumnGap;
            const QRectF area(x, y, std::max<qreal>(1, cellWidth), 1e6);
            // A row is as tall as its tallest wrapped cell.
            rowHeight = std::max(rowHeight, metrics.boundingRect(area, flags, cells[i]).height());
            if (painter)
                painter->drawText(area, flags, cells[i]);
            x += widths[i];
        }
        y += rowHeight;
    }
    return y;
}

} // namespace

int CAboutWindow::buildNumber()
{
    return PANELORA_BUILD_NUMBER;
}

QString CAboutWindow::versionText(const QString& version)
{
    // Example: version "2.1" with build 12 gives "2.1 (12)".
    return version + QStringLiteral(" (") + QString::number(buildNumber()) + QLatin1Char(')');
}

CAboutWindow::CAboutWindow(const QString& version, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Converted to premultiplied ARGB so the version can be painted onto it and it composes with
    // the translucent window.
    if (const RefPtr<PAImage> art(PAImage::resourcePicture(u"About-win.png"_pic)); art)
        m_background = art->toStraightImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_background.isNull()) {
        // Example: with kTextRect at left 55, right 437 and bottom 386, the fill is 493 × 406: the
        // text box with its left margin repeated on the right and 20 pixels below.
        m_background = QImage(kTextRect.right() + kTextRect.left() + 1, kTextRect.bottom() + 20,
                              QImage::Format_ARGB32_Premultiplied);
        m_background.fill(QColor(0xFF, 0xFA, 0xF0));
    }
    {
        QPainter painter(&m_background);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Verdana"));
        font.setPointSizeF(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kVersionColor));
        // The clip keeps a long version string inside its box on the artwork.
        painter.setClipRect(kVersionRect);
        painter.drawText(kVersionRect, Qt::AlignLeft | Qt::AlignVCenter, versionText(version));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rendered at the primary screen's pixel ratio so the text stays sharp on high-density
    // screens.
    m_text = renderText(aboutText(), screen ? screen->devicePixelRatio() : 1.0);
    // The window is exactly the artwork's size; its transparent pixels show through thanks to the
    // translucent-background attribute.
    setFixedSize(m_background.size());
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &CAboutWindow::tick);
}

QString CAboutWindow::aboutText()
{
    const QString path = localizedResourcePath(u"about.txt"_loc);
    if (path.isEmpty())
        return QString();
    // At most the first 1 MiB (1 << 20 bytes) is read and decoded.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The credits are a page or two; a larger file is not ours.
    return StringTable::decodeUtf16WithByteOrderMark(file.read(1 << 20));
}

QList<qreal> CAboutWindow::columnWidths(const QList<qreal>& natural, const QList<qreal>& least, qreal width)
{
    qreal total = 0;
    for (const qreal w : natural)
        total += w;
    // A text with no table rows gives an empty list, returned unchanged.
    if (total <= width || natural.isEmpty())
        return natural;
    // Too wide: every column gives up room in proportion to how much it
    // could lose, never below its longest word.
    qreal spare = 0;
    // spare is the total width the columns can give up before reaching their floors.
    for (qsizetype i = 0; i < natural.size(); ++i)
        spare += natural[i] - std::min(least.value(i), natural[i]);
    const qreal excess = total - width;
    QList<qreal> widths;
    for (qsizetype i = 0; i < natural.size(); ++i) {
        const qreal floor = std::min(least.value(i), natural[i]);
        const qreal share = spare > 0 ? (natural[i] - floor) / spare : 0;
        // Example: natural 200 and 100, least 80 and 100, width 250: excess 50, spare 120, so the
        // first column becomes 150 and the second keeps 100. When the excess is larger than spare,
        // each column stops at its floor and the table stays wider than width.
        widths.append(std::max(floor, natural[i] - excess * share));
    }
    return widths;
}

QImage CAboutWindow::renderText(const QString& text, qreal devicePixelRatio)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QImage();
    QString joined = trimmed;
    // CRLF endings become LF, so no carriage return is left in a line to be drawn.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = joined.split(u'\n');
    const QFont font = aboutFont();
    const qreal width = kTextRect.width() - 2 * kTextMargin;
    // Ratios below 1 are raised to 1.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    // A 1 × 1 image with the same ratio supplies the final image's metrics, so the height is known
    // before the real image is made.
    QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
    measure.setDevicePixelRatio(ratio);
    // Example: a laid-out height of 400 gives 412 with the margins; at ratio 2 the image is 766 ×
    // 824 device pixels.
    const int height = int(std::ceil(layOutAboutText(lines, font, width, measure, nullptr))) + 2 * kTextMargin;
    QImage image(int(std::ceil(kTextRect.width() * ratio)), int(std::ceil(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x2B, 0x22, 0x33));
    // The margin is applied by translating, so the layout works from (0, 0).
    painter.translate(kTextMargin, kTextMargin);
    layOutAboutText(lines, font, width, image, &painter);
    return image;
}

int CAboutWindow::lastOffset() const
{
    if (m_text.isNull())
        return 0;
    // Height in logical pixels, as drawn. Example: 824 device pixels at ratio 2 is 412, minus the
    // box's 187 gives a last offset of 225.
    const int height = int(std::lround(m_text.height() / m_text.devicePixelRatio()));
    return std::max(0, height - kTextRect.height());
}

bool CAboutWindow::tick()
{
    // Also stops the timer when it is called with nothing left to scroll.
    if (m_offset >= lastOffset()) {
        m_timer.stop();
        return false;
    }
    ++m_offset;
    update(kTextRect);
    // Stops on the step that reaches the end, so isScrolling turns false with the last frame on
    // screen.
    if (m_offset >= lastOffset())
        m_timer.stop();
    return true;
}

void CAboutWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode copies the artwork's alpha over whatever was there; the text is then blended on
    // top.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_text.isNull()) {
        // Clipped to the text box, so lines scrolled out of it are not drawn over the artwork.
        painter.setClipRect(kTextRect);
        painter.drawImage(QPointF(kTextRect.left(), kTextRect.top() - m_offset), m_text);
    }
}

void CAboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::PopupFocusReason);
    // Showing again resumes from the current offset; a text that fits the box never starts the
    // timer.
    if (m_offset < lastOffset())
        m_timer.start();
}

void CAboutWindow::mousePressEvent(QMouseEvent*)
{
    close();
}

void CAboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAboutWindow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A pop-up gives the focus to nothing inside it; losing it means the
    // user went elsewhere.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        close();
}

bool CAboutWindow::event(QEvent* event)
{
    // Closes whenever the visible window is deactivated, in addition to the focus check above.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}
