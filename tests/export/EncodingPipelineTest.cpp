// The page encoding pipeline: jobs encode on a worker, one at a time, while
// everything else about a job stays on the owning thread.

#include "EncodingPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A stand-in for a drawn page: counts how many exist and on which thread
// each was destroyed.
struct Page
{
    // alive counts Pages that exist right now, and mostAlive the highest count seen. Both are
    // static and shared by every test; mostAlive is reset at the start of the test that reads it.
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> mostAlive{0};
    std::vector<std::thread::id>* destroyedOn;

    explicit Page(std::vector<std::thread::id>* destroyed) : destroyedOn(destroyed)
    {
        const int now = ++alive;
        // Raises mostAlive to now only when now is larger. A failed compare_exchange_weak reloads
        // most, so the loop ends once the stored peak is at least now.
        int most = mostAlive;
        while (now > most && !mostAlive.compare_exchange_weak(most, now)) {
        }
    }
    ~Page()
    {
        --alive;
        // Records the destroying thread's id. The test expects every destruction on the owner
        // thread.
        destroyedOn->push_back(std::this_thread::get_id());
    }
};

} // namespace

TEST(EncodingPipeline, EncodesOnAWorkerAndReportsAndReleasesOnTheOwner)
{
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::thread::id> destroyed;
    std::vector<std::thread::id> encodedOn(8);
    std::vector<int> reported;
    Page::mostAlive = 0;
    {
        EncodingPipeline pipeline;
        for (int i = 0; i < 8; ++i) {
            auto page = std::make_shared<Page>(&destroyed);
            EncodingPipeline::Job job;
            // encode holds only a raw pointer, so it keeps nothing alive on the worker. It always
            // returns true here, since raw is never null.
            job.encode = [i, raw = page.get(), &encodedOn] {
                encodedOn[std::size_t(i)] = std::this_thread::get_id();
                return raw != nullptr;
            };
            // finished holds the shared_ptr. After the reset below it is the page's only owner, so
            // the page dies wherever the pipeline drops this closure.
            job.finished = [i, page, &reported, owner](bool written) {
                EXPECT_EQ(std::this_thread::get_id(), owner);
                EXPECT_TRUE(written);
                reported.push_back(i);
            };
            page.reset();
            ASSERT_TRUE(pipeline.submit(std::move(job)));
        }
        EXPECT_TRUE(pipeline.finish());
        EXPECT_FALSE(pipeline.hasFailed());
    }
    // Reports arrive in submission order, all on the owning thread.
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (const std::thread::id& id : encodedOn)
        EXPECT_NE(id, owner);
    ASSERT_EQ(destroyed.size(), 8u);
    for (const std::thread::id& id : destroyed)
        EXPECT_EQ(id, owner);
    // The page being encoded and the one just drawn, never more.
    EXPECT_LE(Page::mostAlive.load(), 2);
    // Every page is gone once the pipeline has been destroyed.
    EXPECT_EQ(Page::alive.load(), 0);
}

TEST(EncodingPipeline, AFailureStopsFurtherJobsAndIsReportedOnce)
{
    // The same failure rules must hold whether jobs encode on a worker or in the caller.
    for (const auto mode : {EncodingPipeline::Mode::Worker, EncodingPipeline::Mode::Inline}) {
        SCOPED_TRACE(mode == EncodingPipeline::Mode::Worker ? "worker" : "inline");
        EncodingPipeline pipeline(mode);
        std::vector<std::pair<int, bool>> reported;
        int submitted = 0;
        for (int i = 0; i < 5; ++i) {
            EncodingPipeline::Job job;
            // Only job 1 fails to encode.
            job.encode = [i] { return i != 1; };
            job.finished = [i, &reported](bool written) { reported.emplace_back(i, written); };
            // submit refuses new jobs once a failure is known, and the loop stops handing them in.
            if (!pipeline.submit(std::move(job)))
                break;
            ++submitted;
        }
        EXPECT_FALSE(pipeline.finish());
        EXPECT_TRUE(pipeline.hasFailed());
        // The failure of job 1 is known at the latest when job 3 is handed in.
        EXPECT_LE(submitted, 3);
        ASSERT_GE(reported.size(), 2u);
        EXPECT_EQ(reported[0], std::make_pair(0, true));
        EXPECT_EQ(reported[1], std::make_pair(1, false));
        // Each accepted job is reported exactly once, whatever happened before it. Refused jobs
        // are never reported.
        EXPECT_EQ(int(reported.size()), submitted);
    }
}

TEST(EncodingPipeline, CancelWaitsForTheRunningJobAndTheNextExportStartsAfresh)
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    std::vector<int> reported;
    EncodingPipeline pipeline;
    EncodingPipeline::Job first;
    // The job spins until released, holding the worker busy so the cancel below finds it running.
    first.encode = [&] {
        started = true;
        while (!release)
            std::this_thread::yield();
        done = true;
        return true;
    };
    first.finished = [&](bool written) { reported.push_back(written ? 1 : -1); };
    ASSERT_TRUE(pipeline.submit(std::move(first)));
    // Waits until the worker has actually entered the job, so cancel meets a running job rather
    // than a queued one.
    while (!started)
        std::this_thread::yield();
    // release is set before cancel because cancel waits for the running job. Without the release,
    // that wait would never end.
    release = true;
    pipeline.cancel();
    // Whatever the cancel found running has finished and been reported.
    EXPECT_TRUE(done);
    EXPECT_EQ(reported, std::vector<int>{1});

    EncodingPipeline::Job second;
    second.encode = [] { return true; };
    second.finished = [&](bool written) { reported.push_back(written ? 2 : -2); };
    // After a cancel the pipeline accepts new work, and nothing left from the first export reaches
    // the second.
    ASSERT_TRUE(pipeline.submit(std::move(second)));
    EXPECT_TRUE(pipeline.finish());
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
}
