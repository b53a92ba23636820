#pragma once

#include "DetailsPanel.h"

#include <QWidget>

// An empty details panel that remembers what it was asked to show; it
// stands in until the inspector is built, and in the view's tests.
class PlainDetailsPanel : public QWidget, public DetailsPanel
{
    Q_OBJECT

public:
    enum class Shown { Empty, Page, Element, Multiple };

    explicit PlainDetailsPanel(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void showPage(CSPage* page) override;
    void showElement(CSElement* element) override;
    void showMultipleSelection(const std::vector<CSElement*>& elements) override;
    void showEmpty() override;
    void refresh() override { ++m_refreshes; }
    void setStylesheet(CSStylesheet* stylesheet) override { m_stylesheet = stylesheet; }

    Shown shown() const { return m_shown; }
    CSPage* page() const { return m_page; }
    CSElement* element() const { return m_element; }
    int multipleCount() const { return m_multiple; }
    CSStylesheet* stylesheet() const { return m_stylesheet; }
    int refreshCount() const { return m_refreshes; }

private:
    Shown m_shown = Shown::Empty;
    CSPage* m_page = nullptr;
    CSElement* m_element = nullptr;
    int m_multiple = 0;
    CSStylesheet* m_stylesheet = nullptr;
    int m_refreshes = 0;
};
