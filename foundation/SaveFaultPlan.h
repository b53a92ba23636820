#pragma once

#include <array>

// Failures on demand in the steps of saving a file. The program's savers
// (XmlSupport::saveDocument, AtomicFileWriter) ask the armed plan before each
// step whether it is to fail, so that a test can make a save fail at any
// step and show that the old file stays as it was, the failure is reported
// and nothing is left behind. Nothing fails while no plan is armed.
//
// A plan is armed for its lifetime on the thread that made it (plans nest;
// the innermost one answers). Every step is counted over that lifetime, so a
// plan that fails nothing tells how many writes, flushes and renames a save
// makes, and a second run can fail each of them in turn.
class SaveFaultPlan
{
public:
    enum class Step { Write, Flush, Rename };
    static constexpr int kStepCount = 3;

    // Fails nothing; counts the steps.
    SaveFaultPlan();
    // Fails the occurrence-th time (from 0) the step is asked for, and no
    // other step.
    SaveFaultPlan(Step failing, int occurrence);
    ~SaveFaultPlan();
    SaveFaultPlan(const SaveFaultPlan&) = delete;
    SaveFaultPlan& operator=(const SaveFaultPlan&) = delete;

    int timesAsked(Step step) const { return m_asked[index(step)]; }
    // Whether the planned failure happened (false shows that no saver asked).
    bool hasFailed() const { return m_failed; }

    // Asked by the savers before each step; true when it is to fail.
    static bool fails(Step step);

private:
    static constexpr int index(Step step) { return static_cast<int>(step); }

    bool failsNow(Step step);

    bool m_failsSomething = false;
    Step m_failing = Step::Write;
    int m_occurrence = -1;
    bool m_failed = false;
    std::array<int, kStepCount> m_asked{};
    SaveFaultPlan* m_outer = nullptr;
};
