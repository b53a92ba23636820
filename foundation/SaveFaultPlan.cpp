/*
 * Each thread keeps a stack of armed plans: a constructor links to the previous innermost plan,
 * the destructor restores it, and fails() asks only the innermost.
 */
#include "SaveFaultPlan.h"

namespace {

thread_local SaveFaultPlan* t_armed = nullptr;

} // namespace

SaveFaultPlan::SaveFaultPlan()
    : m_outer(t_armed)
{
    t_armed = this;
}

SaveFaultPlan::SaveFaultPlan(Step failing, int occurrence)
    : m_failsSomething(true), m_failing(failing), m_occurrence(occurrence), m_outer(t_armed)
{
    t_armed = this;
}

SaveFaultPlan::~SaveFaultPlan()
{
    t_armed = m_outer;
}

bool SaveFaultPlan::fails(Step step)
{
    return t_armed && t_armed->failsNow(step);
}

bool SaveFaultPlan::failsNow(Step step)
{
    // Post-increment, so the first ask of a step sees 0 and matches occurrence 0.
    const int seen = m_asked[index(step)]++;
    if (!m_failsSomething || step != m_failing || seen != m_occurrence)
        return false;
    m_failed = true;
    return true;
}
