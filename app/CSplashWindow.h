#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// The window shown while the program starts: "splash.png" with the
// program's version written onto it, frameless, above other windows,
// transparent where the picture is, centred on the screen.
class CSplashWindow : public QWidget
{
    Q_OBJECT
public:
    // Where the version goes on the picture, and how it looks.
    static constexpr QRect kVersionRect{193, 278, 108, 17};
    static constexpr QRgb kVersionColor = 0xFF4D4D4D;

    explicit CSplashWindow(const QString& version, QWidget* parent = nullptr);

    // Shows the splash and paints it before returning, waiting at most
    // kLongestWaitMilliseconds for the window system to map it.
    void showPainted();
    static constexpr int kLongestWaitMilliseconds = 500;

    // The picture with the version drawn centred in kVersionRect in
    // "Verdana" 13 point bold, anti-aliased.
    static QImage compose(const QImage& picture, const QString& version);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
