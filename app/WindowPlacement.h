#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// Where the last closed document window stood, kept in the preference
// "WindowState" as a 44-byte record of little-endian int32: length (44),
// flags, show state (1 normal, 2 minimised, 3 maximised), the minimised and
// maximised positions (x, y) and the normal rectangle (left, top, right,
// bottom, the right and bottom edges exclusive).
struct WindowPlacement
{
    static constexpr int kRecordSize = 44;
    static constexpr qint32 kShowNormal = 1;
    static constexpr qint32 kShowMinimised = 2;
    static constexpr qint32 kShowMaximised = 3;
    // Coordinates beyond this are no screen's: the record is refused.
    static constexpr qint32 kMaxCoordinate = 1 << 20;
    // How much of a window's top must lie on some screen for it to stay put.
    static constexpr int kVisibleWidth = 100;
    static constexpr int kVisibleHeight = 50;

    qint32 flags = 0;
    qint32 showState = kShowNormal;
    QPoint minimisedPosition{-1, -1};
    QPoint maximisedPosition{-1, -1};
    QRect normal;

    bool isMaximised() const { return showState == kShowMaximised; }

    QByteArray encode() const;
    // Only a record of exactly 44 bytes whose length field says so, with a
    // non-empty normal rectangle within kMaxCoordinate.
    static std::optional<WindowPlacement> decode(const QByteArray& record);

    // The window's placement now (its normal geometry when maximised).
    static WindowPlacement of(const QWidget& window);

    // The rectangle where it shows kVisibleWidth x kVisibleHeight of its top
    // on one of the screens, else centred on the primary screen and no larger.
    static QRect fitted(const QRect& rectangle, const QList<QRect>& screens, const QRect& primary);

    // Moves and sizes the window (only its size and state where the window
    // system places windows itself); a minimised window comes back normal.
    void applyTo(QWidget& window) const;
};
