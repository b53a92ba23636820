#pragma once

#include <vector>

class CSElement;
class CSPage;
class CSStylesheet;
class QWidget;

// The sidebar's details inspector as the main view drives it. The widget
// lives in the sidebar; the view tells it what to show.
class DetailsPanel
{
public:
    virtual ~DetailsPanel() = default;

    virtual QWidget* widget() = 0;

    virtual void showPage(CSPage* page) = 0;
    virtual void showElement(CSElement* element) = 0;
    virtual void showMultipleSelection(const std::vector<CSElement*>& elements) = 0;
    // Nothing to show: no comic or no page.
    virtual void showEmpty() = 0;
    // Reads what it shows again (a style or the selection's values changed).
    virtual void refresh() = 0;
    virtual void setStylesheet(CSStylesheet* stylesheet) = 0;
};
