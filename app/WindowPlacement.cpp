/*
 * Shows the standard message boxes and file dialogs for the document windows' questions. Each
 * method builds a modal QMessageBox or QFileDialog titled with the application's display name,
 * fills its text from localized resources and maps the button pressed back to a plain answer. No
 * state is kept between calls.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <array>

namespace {

// The index counts 4-byte slots: index 3 is bytes 12 to 15. The caller keeps it within the array;
// a record has 11 slots.
void put(QByteArray& bytes, int index, qint32 value)
{
    qToLittleEndian(value, bytes.data() + index * 4);
}

qint32 get(const QByteArray& bytes, int index)
{
    return qFromLittleEndian<qint32>(bytes.constData() + index * 4);
}

bool withinRange(qint32 value)
{
    // kMaxCoordinate is 1 << 20, so values from -1048576 to 1048576 pass.
    return value >= -WindowPlacement::kMaxCoordinate && value <= WindowPlacement::kMaxCoordinate;
}

bool placesWindowsItself()
{
    // On Wayland the compositor places windows, so a saved position cannot be applied.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

QByteArray WindowPlacement::encode() const
{
    QByteArray bytes(kRecordSize, '\0');
    put(bytes, 0, kRecordSize);
    put(bytes, 1, flags);
    put(bytes, 2, showState);
    put(bytes, 3, minimisedPosition.x());
    put(bytes, 4, minimisedPosition.y());
    put(bytes, 5, maximisedPosition.x());
    put(bytes, 6, maximisedPosition.y());
    put(bytes, 7, normal.left());
    put(bytes, 8, normal.top());
    // Right and bottom are stored exclusive: a normal rectangle at (100, 50) of 800 x 600 writes
    // right 900 and bottom 650.
    put(bytes, 9, normal.left() + normal.width());
    put(bytes, 10, normal.top() + normal.height());
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::decode(const QByteArray& record)
{
    if (record.size() != kRecordSize || get(record, 0) != kRecordSize)
        return std::nullopt;
    std::array<qint32, 8> coordinates{};
    for (int i = 0; i < 8; ++i) {
        // Slots 3 to 10 hold the two positions and the rectangle's four edges.
        coordinates[i] = get(record, 3 + i);
        if (!withinRange(coordinates[i]))
            return std::nullopt;
    }
    const qint32 left = coordinates[4], top = coordinates[5], right = coordinates[6], bottom = coordinates[7];
    // A zero or negative width or height refuses the record.
    if (right <= left || bottom <= top)
        return std::nullopt;
    WindowPlacement placement;
    // Flags and show state are taken as stored, without a range check.
    placement.flags = get(record, 1);
    placement.showState = get(record, 2);
    placement.minimisedPosition = QPoint(coordinates[0], coordinates[1]);
    placement.maximisedPosition = QPoint(coordinates[2], coordinates[3]);
    // The exclusive edges turn back into a size: right 900 minus left 100 gives width 800.
    placement.normal = QRect(left, top, right - left, bottom - top);
    return placement;
}

WindowPlacement WindowPlacement::of(const QWidget& window)
{
    WindowPlacement placement;
    // Flags and both positions keep their defaults; only the show state and rectangle come from
    // the window.
    if (window.isMaximized())
        placement.showState = kShowMaximised;
    else if (window.isMinimized())
        placement.showState = kShowMinimised;
    // Falls back to the current geometry when the normal geometry is not valid.
    placement.normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    return placement;
}

QRect WindowPlacement::fitted(const QRect& rectangle, const QList<QRect>& screens, const QRect& primary)
{
    // Only the top strip, at most 50 pixels high, is tested; a window lower than that must show
    // its full height.
    const QRect top(rectangle.left(), rectangle.top(), rectangle.width(), std::min(rectangle.height(), kVisibleHeight));
    for (const QRect& screen : screens) {
        const QRect shown = top.intersected(screen);
        if (shown.width() >= kVisibleWidth && shown.height() >= std::min(kVisibleHeight, rectangle.height()))
            return rectangle;
    }
    // Without a primary screen the rectangle is kept unchanged.
    if (primary.isEmpty())
        return rectangle;
    // Example: a rectangle at (2000, 100), 800 x 600, with one screen (0, 0, 1920, 1080) shows
    // nothing of its strip, so it keeps its size and its centre moves to the screen's, giving
    // (560, 240).
    QRect result(QPoint(0, 0), rectangle.size().boundedTo(primary.size()));
    result.moveCenter(primary.center());
    return result;
}

void WindowPlacement::applyTo(QWidget& window) const
{
    if (placesWindowsItself()) {
        // The size is never below the window's minimum size.
        window.resize(normal.size().expandedTo(window.minimumSize()));
    } else {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect rectangle = fitted(normal, screens, primary ? primary->availableGeometry() : QRect());
        window.setGeometry(QRect(rectangle.topLeft(), rectangle.size().expandedTo(window.minimumSize())));
    }
    if (isMaximised())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
