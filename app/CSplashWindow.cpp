/*
 * Builds the splash image once in the constructor and paints that image as the whole window.
 * compose draws the version text onto the picture, or onto a transparent canvas when the picture
 * cannot be loaded. The window then takes the size of the resulting image and is centred on the
 * primary screen's available area.
 */
#include "CSplashWindow.h"

#include "PAImage.h"
#include "ResourceNames.h"
#include "dialogs/WindowShowing.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWindow::CSplashWindow(const QString& version, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QImage picture;
    if (const RefPtr<PAImage> art(PAImage::resourcePicture(u"splash.png"_pic)); art)
        picture = art->toStraightImage();
    m_image = compose(picture, version);
    setFixedSize(m_image.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_image.size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CSplashWindow::showPainted()
{
    WindowShowing::showPainted(*this, kLongestWaitMilliseconds);
}

QImage CSplashWindow::compose(const QImage& picture, const QString& version)
{
    // Without a picture, the canvas is just big enough to hold kVersionRect: 193 + 108 = 301
    // pixels wide and 278 + 17 = 295 pixels high.
    QImage image = picture.isNull() ? QImage(kVersionRect.right() + 1, kVersionRect.bottom() + 1,
                                             QImage::Format_ARGB32_Premultiplied)
                                    : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kVersionColor));
    painter.setClipRect(kVersionRect);
    painter.drawText(kVersionRect, Qt::AlignCenter, version);
    return image;
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode copies the image's alpha unchanged, so transparent pixels stay transparent on
    // the translucent window instead of blending over earlier paint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_image);
}
