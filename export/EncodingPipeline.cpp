/*
 * Hands page jobs from the owning thread to a worker thread, which is started by the first submit.
 * The two threads share m_job and m_state under m_mutex, with m_changed as the signal. A job goes
 * from Empty to Queued in submit, to Running and then Done in run, and back to Empty in reap on
 * the owning thread, which is where finished is called. submit, finish and cancel each wait for
 * idleness and reap before doing anything else. Any failure sets m_failed for good, and Inline
 * mode skips the thread and encodes within submit.
 */
#include "EncodingPipeline.h"

#include <utility>

EncodingPipeline::EncodingPipeline(Mode mode) : m_mode(mode) {}

EncodingPipeline::~EncodingPipeline()
{
    // Drops a queued job and waits for and reports a running one before stopping the worker;
    // otherwise run would still start a job left queued, even with m_stopping set.
    cancel();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool EncodingPipeline::submit(Job job)
{
    if (m_mode == Mode::Inline) {
        if (m_failed)
            return false;
        // An empty encode counts as a failed page.
        const bool written = job.encode && job.encode();
        m_failed = m_failed || !written;
        if (job.finished)
            job.finished(written);
        return true;
    }
    std::unique_lock lock(m_mutex);
    waitIdle(lock);
    reap(lock);
    if (m_failed)
        return false;
    // The thread starts only when a first job is queued, so the destructor checks joinable before
    // joining.
    if (!m_worker.joinable())
        m_worker = std::thread([this] { run(); });
    m_job = std::move(job);
    m_state = State::Queued;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool EncodingPipeline::finish()
{
    std::unique_lock lock(m_mutex);
    waitIdle(lock);
    reap(lock);
    return !m_failed;
}

void EncodingPipeline::cancel()
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Queued) {
        // The dropped job is destroyed with the lock released, and its finished call is never
        // made.
        Job dropped = std::move(m_job);
        m_job = Job{};
        m_state = State::Empty;
        lock.unlock();
        dropped = Job{};
        lock.lock();
    }
    waitIdle(lock);
    reap(lock);
}

void EncodingPipeline::waitIdle(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return m_state == State::Empty || m_state == State::Done; });
}

void EncodingPipeline::reap(std::unique_lock<std::mutex>& lock)
{
    if (m_state != State::Done)
        return;
    Job done = std::move(m_job);
    m_job = Job{};
    const bool written = m_written;
    m_state = State::Empty;
    m_failed = m_failed || !written;
    // The report may take its time (and must not hold the worker up).
    lock.unlock();
    if (done.finished)
        done.finished(written);
    done = Job{};
    lock.lock();
}

void EncodingPipeline::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_state == State::Queued; });
        // Reached with nothing queued only once m_stopping is set.
        if (m_state != State::Queued)
            return;
        m_state = State::Running;
        // Only the call happens here: the job object stays the owner's.
        const std::function<bool()>& encode = m_job.encode;
        lock.unlock();
        const bool written = encode && encode();
        lock.lock();
        // reap reads this under the same lock once it sees Done.
        m_written = written;
        m_state = State::Done;
        m_changed.notify_all();
    }
}
