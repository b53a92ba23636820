#pragma once

class QLabel;
class QWidget;

// The line under a dialog's fields that says why OK was refused: red,
// wrapped, hidden until there is something to say.
QLabel* makeProblemLabel(QWidget* parent);
