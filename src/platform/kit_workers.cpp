// kit_workers.cpp — a small pool of drawing threads. One round at a time: the caller publishes the
// round under the lock, the workers and the caller claim jobs by an atomic counter, and the last job
// done wakes the caller. Everything a job reads was written before the round was published (the
// lock orders it), and the caller reads the results only after every job has reported under the lock.
#include "platform/kit_workers.h"

#include "platform/kit.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {
namespace {

int defaultThreads() {
    if (const char* env = std::getenv("LANTERNWARD_DRAW_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, 8);
    }
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(int(n), 1, 4);
}

struct Pool {
    std::mutex lock;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    uint64_t round = 0;  // bumped for every published round
    bool stopping = false;
    void (*job)(int, void*) = nullptr;
    void* ctx = nullptr;
    int jobs = 0;
    int left = 0;  // jobs not yet finished in this round
    std::atomic<int> next{0};
    int wanted = defaultThreads();

    int active = 0;  // workers inside the current round

    // Claims and runs jobs of the round (job, ctx, jobs were read under the lock); the count
    // finished is reported under the lock.
    void work(void (*fn)(int, void*), void* arg, int count, bool worker) {
        int finished = 0;
        for (int j; (j = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            fn(j, arg);
            finished++;
        }
        std::lock_guard<std::mutex> g(lock);
        left -= finished;
        if (worker) active--;
        if (left == 0 && active == 0) done.notify_one();
    }

    void loop() {
        uint64_t seen = 0;
        for (;;) {
            void (*fn)(int, void*);
            void* arg;
            int count;
            {
                std::unique_lock<std::mutex> g(lock);
                wake.wait(g, [&] { return stopping || round != seen; });
                if (stopping) return;
                seen = round;
                if (jobs == 0) continue;  // a round already finished
                fn = job;
                arg = ctx;
                count = jobs;
                active++;
            }
            work(fn, arg, count, true);
        }
    }

    void start() {
        for (int i = 1; i < wanted; i++) threads.emplace_back([this] { loop(); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        stopping = false;
    }

    ~Pool() { stop(); }
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void runJobs(int jobs, void (*job)(int, void*), void* ctx) {
    if (jobs <= 0) return;
    Pool& p = pool();
    if (p.wanted <= 1 || jobs == 1) {
        for (int j = 0; j < jobs; j++) job(j, ctx);
        return;
    }
    if (p.threads.empty()) p.start();
    {
        std::lock_guard<std::mutex> g(p.lock);
        p.job = job;
        p.ctx = ctx;
        p.jobs = jobs;
        p.left = jobs;
        p.next.store(0, std::memory_order_relaxed);
        p.round++;
    }
    p.wake.notify_all();
    p.work(job, ctx, jobs, false);
    std::unique_lock<std::mutex> g(p.lock);
    p.done.wait(g, [&] { return p.left == 0 && p.active == 0; });
    p.job = nullptr;
    p.ctx = nullptr;
    p.jobs = 0;
}

int workerThreads() { return pool().wanted; }

// ---- The draw batch -------------------------------------------------------------------------------

namespace {

struct Batch {
    int depth = 0;  // nested begin calls
    std::vector<DrawOp> ops;
    std::vector<MappedShape> shapes;
    std::vector<std::vector<uint32_t>> bands;  // per band, the records touching it in order
    int bandCount = 0;
    uint64_t round = 1;  // bumped by every flush; buffers carry the round they were last used in
};

Batch s_batch;

void drawBand(int b, void*) {
    const int band1 = b * kBandRows, band2 = band1 + kBandRows;
    for (uint32_t i : s_batch.bands[size_t(b)]) {
        const DrawOp& op = s_batch.ops[i];
        executeOp(op, op.kind == OP_MAPPED ? &s_batch.shapes[size_t(op.shape)] : nullptr, band1, band2);
    }
}

}  // namespace

// With one drawing thread nothing is recorded: every draw is made at once.
bool drawBatchOpen() { return s_batch.depth > 0 && pool().wanted > 1; }
bool batchHasRecords() { return !s_batch.ops.empty(); }
bool batchWrites(const Pixels* p) { return p && p->writtenInRound == s_batch.round; }

void recordOp(const DrawOp& op, const MappedShape* shape, const Pixels* target, const Pixels* source, int yTop,
              int yBottom) {
    if (yTop >= yBottom) return;
    if ((source && source->writtenInRound == s_batch.round) || target->readInRound == s_batch.round) flushDrawBatch();
    target->writtenInRound = s_batch.round;
    if (source) source->readInRound = s_batch.round;
    const uint32_t index = uint32_t(s_batch.ops.size());
    s_batch.ops.push_back(op);
    if (shape) {
        s_batch.ops.back().shape = int(s_batch.shapes.size());
        s_batch.shapes.push_back(*shape);
    }
    const int b1 = yTop / kBandRows, b2 = (yBottom - 1) / kBandRows + 1;
    if (b2 > s_batch.bandCount) {
        if (size_t(b2) > s_batch.bands.size()) s_batch.bands.resize(size_t(b2));
        s_batch.bandCount = b2;
    }
    for (int b = b1; b < b2; b++) s_batch.bands[size_t(b)].push_back(index);
}

void flushDrawBatch() {
    if (s_batch.ops.empty()) return;
    runJobs(s_batch.bandCount, drawBand, nullptr);
    for (int b = 0; b < s_batch.bandCount; b++) s_batch.bands[size_t(b)].clear();
    s_batch.bandCount = 0;
    s_batch.ops.clear();
    s_batch.shapes.clear();
    s_batch.round++;
}

}  // namespace kit

using namespace kit;

void beginDrawBatch() { s_batch.depth++; }

void endDrawBatch() {
    if (s_batch.depth == 0) return;
    if (--s_batch.depth == 0) flushDrawBatch();
}

void setDrawThreads(int count) {
    flushDrawBatch();
    setWorkerThreads(count);
}

int drawThreads() { return workerThreads(); }

namespace {
struct RowWork {
    uint32_t* px;
    int pitch, w, h;
    void (*work)(uint32_t*, int, int, int, int, void*);
    void* ctx;
};
void rowBand(int b, void* p) {
    const RowWork& r = *static_cast<const RowWork*>(p);
    r.work(r.px, r.pitch, r.w, b * kBandRows, std::min(r.h, (b + 1) * kBandRows), r.ctx);
}
}  // namespace

int drawRowBands(int image, void (*work)(uint32_t* px, int pitch, int w, int y1, int y2, void* ctx), void* ctx) {
    flushDrawBatch();
    Image* img = imageFor(image);
    if (!img || !work) return -1;
    img->pix->version++;  // the work changes the pixels: cached runs are stale
    Surface s = surfaceOf(*img);
    RowWork r{s.px, s.pitch, s.w, s.h, work, ctx};
    runJobs((s.h + kBandRows - 1) / kBandRows, rowBand, &r);
    return 0;
}

namespace kit {

void setWorkerThreads(int n) {
    Pool& p = pool();
    n = std::clamp(n, 1, 8);
    if (n == p.wanted) return;
    p.stop();
    p.wanted = n;
}

}  // namespace kit
