/*
 * Counts the tray steps and records the last dt, finishing any movement on its first step.
 */
#include "PlainLibraryPanel.h"

PlainLibraryPanel::PlainLibraryPanel(QWidget* parent)
    : QWidget(parent)
{
}

LibraryPanel::TrayState PlainLibraryPanel::animateTray(double dt, TrayState moving)
{
    ++m_steps;
    m_lastStep = dt;
    switch (moving) {
    case TrayState::Opening: return TrayState::Open;
    case TrayState::Closing: return TrayState::Closed;
    // Closed or Open passed in come back unchanged.
    default: return moving;
    }
}
