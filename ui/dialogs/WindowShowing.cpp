/*
 * Shows a window and runs the event loop, without user input, until the window system exposes it
 * or the wait runs out, then repaints it so it appears at once.
 */
#include "WindowShowing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace WindowShowing {

void showPainted(QWidget& window, int longestWaitMilliseconds)
{
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < longestWaitMilliseconds) {
        // The short sleep keeps the wait loop from spinning the processor.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace WindowShowing
