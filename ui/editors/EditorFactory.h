#pragma once

#include <memory>

class CEditorHost;
class CElementEditor;

// The editor for the host's selection: for one element a CPanelEditor
// (panels), a CSFXEditor (lettering) or a CElementEditor (anything else),
// which the host then starts; for two or more a CMultiEditor (never
// started); none for an empty selection. Text editors, the rubber band and
// the panel tagger are made by the view for their own gestures.
std::unique_ptr<CElementEditor> editorForSelection(CEditorHost& host);
