/*
 * Chooses the editor class from the host's current selection, looking at the count first and then
 * at the single element's kind.
 */
#include "EditorFactory.h"

#include "CEditorHost.h"
#include "CElementEditor.h"
#include "CMultiEditor.h"
#include "CPanelEditor.h"
#include "CSElement.h"
#include "CSFXEditor.h"

std::unique_ptr<CElementEditor> editorForSelection(CEditorHost& host)
{
    const auto selected = host.selectedElements();
    // Two or more entries always get the multi-editor, even when the first entry is null.
    if (selected.size() > 1)
        return std::make_unique<CMultiEditor>(host);
    if (selected.empty() || !selected.front())
        return nullptr;
    CSElement* element = selected.front();
    if (element->isPanel())
        return std::make_unique<CPanelEditor>(host, element);
    if (element->isLettering())
        return std::make_unique<CSFXEditor>(host, element);
    return std::make_unique<CElementEditor>(host, element);
}
