#pragma once

class QWidget;

// Windows that appear while their caller keeps the event loop busy (the
// splash during start-up, a progress window while a comic is built): unless
// they are painted at once, the user sees a blank rectangle, or nothing.
namespace WindowShowing {

// Shows the window and returns once it is mapped and painted, or after
// `longestWaitMilliseconds` when the window system does not map it.
void showPainted(QWidget& window, int longestWaitMilliseconds = 500);

} // namespace WindowShowing
