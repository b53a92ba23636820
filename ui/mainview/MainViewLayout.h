#pragma once

#include <QRect>
#include <QSize>

// Where the main view's children go, as a function of the view's size
// alone: the toolbar across the top, then the page pane on the left, the
// sidebar on the right, and between them the page view over the element
// well's strip.
struct MainViewLayout
{
    static constexpr int kToolbarHeight = 55;
    static constexpr int kPaneWidth = 83;
    static constexpr int kPaneButtonsHeight = 22;
    static constexpr int kWellHeight = 120;
    static constexpr int kSidebarWidth = 349;
    static constexpr int kTabWidth = 160;
    static constexpr int kTabHeight = 26;
    static constexpr int kTabTop = 4;

    QRect toolbar;
    QRect content;
    QRect pane;
    QRect paneBrowser;
    QRect addButton;
    QRect deleteButton;
    QRect menuButton;
    QRect pageView;
    QRect wellStrip;
    // The well's buttons and hint, centred in the strip; as wide as the
    // strip when that is narrower (the well then puts its hint elsewhere).
    QRect wellPanel;
    QRect sidebar;
    QRect librariesTab;
    QRect detailsTab;
    QRect sidebarStack;

    // Sizes smaller than the fixed parts leave empty rectangles, never
    // negative ones.
    static MainViewLayout compute(QSize viewSize, bool toolbarHidden, QSize wellPanelSize);
};
