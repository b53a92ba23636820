#pragma once

#include "ToolbarStrip.h"

#include <QWidget>

// An empty toolbar; it stands in until the customisable toolbar is built,
// and in the view's tests.
class PlainToolbarStrip : public QWidget, public ToolbarStrip
{
    Q_OBJECT

public:
    explicit PlainToolbarStrip(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void updateItemStates(const CommandSet&) override { ++m_updates; }
    bool canCustomize() const override { return false; }
    void openCustomization() override {}

    int updateCount() const { return m_updates; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_updates = 0;
};
