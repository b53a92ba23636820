#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

// The about window: "About-win.png" with the version and build number on
// it, and the localised "about.txt" scrolling through the artwork's text
// box, one pixel per tick, until its end shows. A frameless pop-up that
// closes at a click, when it loses the focus and on Escape.
class CAboutWindow : public QWidget
{
    Q_OBJECT
public:
    // Where the text scrolls and where the version goes on the artwork.
    static constexpr QRect kTextRect{55, 200, 383, 187};
    static constexpr QRect kVersionRect{40, 140, 260, 22};
    static constexpr QRgb kVersionColor = 0xFF4D4D4D;
    static constexpr int kTickMilliseconds = 50;

    // The build number shown after the version (a build setting).
    static int buildNumber();
    // "VERSION (BUILD)".
    static QString versionText(const QString& version);

    explicit CAboutWindow(const QString& version, QWidget* parent = nullptr);

    // The text of the language's "about.txt" (UTF-16 with a byte-order
    // mark); empty when the file is missing or unreadable.
    static QString aboutText();
    // The text drawn once, as tall as it needs, kTextRect's width; null for
    // an empty text.
    static QImage renderText(const QString& text, qreal devicePixelRatio = 1.0);
    // The widths of a table's columns in a line of `width`: as wide as
    // their widest cell when all fit, else narrowed in proportion to what
    // each can give, never below its longest word (`least`).
    static QList<qreal> columnWidths(const QList<qreal>& natural, const QList<qreal>& least, qreal width);

    // The artwork with the version, before any text.
    const QImage& background() const { return m_background; }
    const QImage& textImage() const { return m_text; }
    // How far the text has scrolled, in pixels; the last offset shows its end.
    int offset() const { return m_offset; }
    int lastOffset() const;

    // One step of the animation (the timer calls it); false once at the end.
    bool tick();
    bool isScrolling() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage m_background;
    QImage m_text;
    int m_offset = 0;
    QTimer m_timer;
};
