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
#include <QTextOption>

#include <algorithm>
#include <cmath>

#ifndef PANELORA_BUILD_NUMBER
#define PANELORA_BUILD_NUMBER 71
#endif

namespace {

constexpr int kTextMargin = 6;

QFont aboutFont()
{
    QFont font(QStringLiteral("Comic Neue"));
    font.setPointSizeF(9);
    return font;
}

// Tab stops that fit the text's columns: each column as wide as its widest
// cell that another cell follows, within a share of the line, so that the
// last column keeps room.
QTextOption aboutTextOption(const QString& text, const QFont& font, qreal lineWidth)
{
    constexpr qreal kGap = 10;
    const QFontMetricsF metrics(font);
    QList<qreal> widths;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], metrics.horizontalAdvance(cells[i]) + kGap);
        }
    }
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    QList<QTextOption::Tab> tabs;
    qreal position = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const qreal room = lineWidth - position;
        position += std::min(widths[i], room * 0.45);
        tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
    }
    option.setTabs(tabs);
    return option;
}

} // namespace

int CAboutWindow::buildNumber()
{
    return PANELORA_BUILD_NUMBER;
}

QString CAboutWindow::versionText(const QString& version)
{
    return version + QStringLiteral(" (") + QString::number(buildNumber()) + QLatin1Char(')');
}

CAboutWindow::CAboutWindow(const QString& version, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (const RefPtr<PAImage> art(PAImage::resourcePicture(u"About-win.png"_pic)); art)
        m_background = art->toStraightImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_background.isNull()) {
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
        painter.setClipRect(kVersionRect);
        painter.drawText(kVersionRect, Qt::AlignLeft | Qt::AlignVCenter, versionText(version));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_text = renderText(aboutText(), screen ? screen->devicePixelRatio() : 1.0);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The credits are a page or two; a larger file is not ours.
    return StringTable::decodeUtf16WithByteOrderMark(file.read(1 << 20));
}

QImage CAboutWindow::renderText(const QString& text, qreal devicePixelRatio)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QImage();
    QString lines = trimmed;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QFont font = aboutFont();
    const QRectF column(kTextMargin, kTextMargin, kTextRect.width() - 2 * kTextMargin, 1e6);
    const QTextOption option = aboutTextOption(lines, font, column.width());

    QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
    QRectF used;
    {
        QPainter painter(&measure);
        painter.setFont(font);
        used = painter.boundingRect(column, lines, option);
    }
    const int height = int(std::ceil(used.bottom())) + kTextMargin;
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    QImage image(int(std::ceil(kTextRect.width() * ratio)), int(std::ceil(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0x2B, 0x22, 0x33));
    painter.drawText(column, lines, option);
    return image;
}

int CAboutWindow::lastOffset() const
{
    if (m_text.isNull())
        return 0;
    const int height = int(std::lround(m_text.height() / m_text.devicePixelRatio()));
    return std::max(0, height - kTextRect.height());
}

bool CAboutWindow::tick()
{
    if (m_offset >= lastOffset()) {
        m_timer.stop();
        return false;
    }
    ++m_offset;
    update(kTextRect);
    if (m_offset >= lastOffset())
        m_timer.stop();
    return true;
}

void CAboutWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_text.isNull()) {
        painter.setClipRect(kTextRect);
        painter.drawImage(QPointF(kTextRect.left(), kTextRect.top() - m_offset), m_text);
    }
}

void CAboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::PopupFocusReason);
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
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}
