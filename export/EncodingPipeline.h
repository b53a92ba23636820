#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Encodes drawn pages on a worker thread while the owning thread draws the
// next one. Every exporter that writes page pictures (picture files, the
// HTML site, e-mail, the movie) can feed it:
//
//   EncodingPipeline pipeline;
//   for each page:
//       RefPtr<PAImage> picture = renderPage(...);          // owning thread
//       if (!pipeline.submit({[picture, path] { return encode(*picture, path); },
//                             [&](bool written) { note(path, written); }}))
//           break;                                          // an earlier page failed
//   bool ok = pipeline.finish();
//
// A job's encode runs on the worker and must use only what it captured
// (pixels, paths, settings), never model objects. Everything else about a
// job happens on the owning thread: it is made there, its finished call runs
// there (during a later submit, finish or cancel), and it is destroyed there,
// so the captured picture is released where it was made.
//
// At most one job waits or runs at a time: submit waits for the previous
// one, so the pages held are the one being encoded and the one just drawn.
class EncodingPipeline
{
public:
    struct Job
    {
        // On the worker: writes the page; true when it was written.
        std::function<bool()> encode;
        // On the owning thread, with encode's answer; may be empty.
        std::function<void(bool written)> finished;
    };

    // Worker: jobs run on a worker thread. Inline: each job runs within its
    // submit, one page at a time (the same files, for comparison).
    enum class Mode { Worker, Inline };

    explicit EncodingPipeline(Mode mode = Mode::Worker);
    // Cancels what is left and stops the worker.
    ~EncodingPipeline();
    EncodingPipeline(const EncodingPipeline&) = delete;
    EncodingPipeline& operator=(const EncodingPipeline&) = delete;

    // Waits until the previous job is done, reports it, then queues this
    // one. False, without running the job (its finished is not called), once
    // a job has failed.
    bool submit(Job job);
    // Waits for the queued job and reports it; true when no job failed.
    bool finish();
    // Drops a job that has not started and waits for one that has (its
    // finished call still reports what it did).
    void cancel();
    // Whether a job failed since the pipeline was made.
    bool hasFailed() const { return m_failed; }

private:
    enum class State { Empty, Queued, Running, Done };

    void run();
    // With the lock held: waits until no job is queued or running.
    void waitIdle(std::unique_lock<std::mutex>& lock);
    // With the lock held: reports and destroys a finished job.
    void reap(std::unique_lock<std::mutex>& lock);

    Mode m_mode;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;
    Job m_job;
    State m_state = State::Empty;
    bool m_written = false;
    bool m_stopping = false;
    bool m_failed = false;
};
