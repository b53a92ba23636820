/*
 * Splits the view into bands from the top down and from the left across. The toolbar comes first,
 * then a content row holding the pane, the middle column and the sidebar. Each rectangle is
 * derived from the constants and from the rectangles already placed. Every size goes through span,
 * so a view smaller than the fixed parts yields zero-sized rectangles rather than negative ones.
 */
#include "MainViewLayout.h"

#include <algorithm>

namespace {

QRect span(int x, int y, int width, int height)
{
    // Only the width and height are clamped; the position may still lie past the view's edge.
    return QRect(x, y, std::max(0, width), std::max(0, height));
}

} // namespace

MainViewLayout MainViewLayout::compute(QSize viewSize, bool toolbarHidden, QSize wellPanelSize)
{
    MainViewLayout l;
    const int width = std::max(0, viewSize.width());
    const int height = std::max(0, viewSize.height());
    // A hidden toolbar takes no height, and a view shorter than the toolbar gives it all the
    // height and leaves the content empty.
    const int toolbarHeight = toolbarHidden ? 0 : std::min(kToolbarHeight, height);
    l.toolbar = span(0, 0, width, toolbarHeight);
    l.content = span(0, toolbarHeight, width, height - toolbarHeight);

    const int top = l.content.top();
    const int contentHeight = l.content.height();
    const int bottom = top + contentHeight;

    l.pane = span(0, top, std::min(kPaneWidth, width), contentHeight);
    l.paneBrowser = span(0, top, l.pane.width(), contentHeight - kPaneButtonsHeight);
    // The three buttons take the bottom 22 pixels of the content, or less when the content is
    // shorter.
    const int buttonsTop = std::max(top, bottom - kPaneButtonsHeight);
    const int buttonsHeight = bottom - buttonsTop;
    l.addButton = span(0, buttonsTop, 24, buttonsHeight);
    l.deleteButton = span(24, buttonsTop, 24, buttonsHeight);
    l.menuButton = span(48, buttonsTop, 35, buttonsHeight);

    // The sidebar never starts left of the pane, so a narrow view shrinks the sidebar and the
    // middle width drops to 0; a width of 1000 puts the sidebar at 651 and makes the middle 568
    // wide.
    const int sidebarLeft = std::max(kPaneWidth, width - kSidebarWidth);
    const int middleWidth = sidebarLeft - kPaneWidth;
    const int wellTop = std::max(top, bottom - kWellHeight);
    l.pageView = span(kPaneWidth, top, middleWidth, wellTop - top);
    l.wellStrip = span(kPaneWidth, wellTop, middleWidth, bottom - wellTop);
    // Never wider or taller than its strip: the well gives up room for its
    // hint, not the room of its neighbours.
    const int panelWidth = std::min(wellPanelSize.width(), l.wellStrip.width());
    const int panelHeight = std::min(wellPanelSize.height(), l.wellStrip.height());
    // The panel is centred in the strip: a panel 400 wide in a strip 568 wide starts 84 pixels in.
    const int panelX = l.wellStrip.x() + (l.wellStrip.width() - panelWidth) / 2;
    const int panelY = l.wellStrip.y() + (l.wellStrip.height() - panelHeight) / 2;
    l.wellPanel = span(panelX, panelY, panelWidth, panelHeight);

    l.sidebar = span(sidebarLeft, top, width - sidebarLeft, contentHeight);
    // The two tabs sit side by side, centred in the sidebar: a width of 349 gives (349 − 320) / 2
    // = 14.
    const int tabsLeft = sidebarLeft + std::max(0, (l.sidebar.width() - 2 * kTabWidth) / 2);
    l.librariesTab = span(tabsLeft, top + kTabTop, kTabWidth, kTabHeight);
    l.detailsTab = span(tabsLeft + kTabWidth, top + kTabTop, kTabWidth, kTabHeight);
    const int stackTop = top + kTabTop + kTabHeight;
    // The stack fills the sidebar below the tabs, down to the bottom of the content.
    l.sidebarStack = span(sidebarLeft, stackTop, l.sidebar.width(), bottom - stackTop);
    return l;
}
