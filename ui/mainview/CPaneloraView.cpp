#include "CPaneloraView.h"

#include "CommandSet.h"
#include "DocumentPackage.h"

CPaneloraView::CPaneloraView(QWidget* parent)
    : QWidget(parent)
    , m_commands(std::make_unique<CommandSet>(this))
{
    m_commands->setView(this);
}

CPaneloraView::~CPaneloraView() = default;

void CPaneloraView::attach(DocumentPackage& document)
{
    detach();
    m_document = &document;
}

void CPaneloraView::detach()
{
    m_document = nullptr;
}

CSComic* CPaneloraView::comic() const
{
    return m_document ? m_document->comic() : nullptr;
}

bool CPaneloraView::isUnused() const
{
    return comic() == nullptr;
}

void CPaneloraView::finishEditing()
{
}

void CPaneloraView::setPrinting(bool printing)
{
    m_printing = printing;
}
