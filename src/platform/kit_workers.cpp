// kit_workers.cpp — a small pool of drawing threads, and the draw batch they work through.
//
// One round of jobs at a time: the caller publishes the round under the lock, the workers (and the
// caller, when it waits for the round) claim jobs by an atomic counter, and the last job done wakes
// the caller. Everything a job reads was written before the round was published (the lock orders
// it), and the caller touches the results only after every job has reported under the lock. While a
// round runs, the caller records the next list of draws into other memory.
#include "platform/kit_workers.h"

#include "platform/kit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace kit {

int defaultWorkerThreads() {
    if (const char* env = std::getenv("LANTERNWARD_DRAW_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, 8);
    }
    // The processors this process may run on: a game pinned to two cores (taskset, a container's
    // share) draws on two threads, not on as many as the machine has, which would only take turns.
    int n = int(std::thread::hardware_concurrency());
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        n = n > 0 ? std::min(n, CPU_COUNT(&allowed)) : CPU_COUNT(&allowed);
#endif
    return std::clamp(n, 1, 4);
}

namespace {

// How long a worker looks for the next round before it sleeps.
constexpr std::chrono::microseconds kLookFor{50};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

struct Pool {
    std::mutex lock;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    uint64_t round = 0;  // bumped for every published round
    std::atomic<uint64_t> published{0};  // round, for workers looking without the lock
    bool stopping = false;
    void (*job)(int, void*) = nullptr;
    void* ctx = nullptr;
    int jobs = 0;
    int left = 0;  // jobs not yet finished in this round
    std::atomic<int> next{0};
    int wanted = defaultWorkerThreads();

    int active = 0;  // workers inside the current round
    bool inFlight = false;  // a round was started and not yet finished (the caller's side only)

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
            // The rounds of one frame follow each other within microseconds: a worker that sleeps
            // between them wakes too late for its share, so it looks for the next one a while first.
            const auto until = std::chrono::steady_clock::now() + kLookFor;
            for (int i = 1; published.load(std::memory_order_relaxed) == seen; i++) {
                relax();
                if (i % 32 == 0 && std::chrono::steady_clock::now() >= until) break;
            }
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

    // Takes the jobs of the round out that no worker has taken, and waits for the round to end.
    void finish() {
        if (!inFlight) return;
        work(job, ctx, jobs, false);
        std::unique_lock<std::mutex> g(lock);
        done.wait(g, [&] { return left == 0 && active == 0; });
        job = nullptr;
        ctx = nullptr;
        jobs = 0;
        inFlight = false;
    }

    void stop() {
        finish();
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

void startJobs(int jobs, void (*job)(int, void*), void* ctx) {
    if (jobs <= 0) return;
    finishJobs();
    Pool& p = pool();
    if (p.wanted <= 1) {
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
        p.published.store(p.round, std::memory_order_relaxed);
    }
    p.inFlight = true;
    p.wake.notify_all();
}

void finishJobs() { pool().finish(); }

void runJobs(int jobs, void (*job)(int, void*), void* ctx) {
    if (jobs <= 0) return;
    if (pool().wanted <= 1 || jobs == 1) {
        finishJobs();
        for (int j = 0; j < jobs; j++) job(j, ctx);
        return;
    }
    startJobs(jobs, job, ctx);
    finishJobs();
}

int workerThreads() { return pool().wanted; }

// ---- The draw batch -------------------------------------------------------------------------------

namespace {

// One list of records with its bands.
struct Records {
    std::vector<DrawOp> ops;
    std::vector<MappedShape> shapes;
    std::vector<std::vector<uint32_t>> bands;  // per band, the records touching it in order
    int bandCount = 0;

    void clear() {
        for (int b = 0; b < bandCount; b++) bands[size_t(b)].clear();
        bandCount = 0;
        ops.clear();
        shapes.clear();
    }
};

// Records are kept in two lists: one being drawn by the workers (started once it held kHandOver
// records, so that drawing goes on while the caller keeps asking for draws) and one being filled.
// A list is drawn only after the one before it is finished, so the order of every draw holds.
constexpr size_t kHandOver = 384;

struct Batch {
    int depth = 0;  // nested begin calls
    Records lists[2];
    int filling = 0;         // the list being filled
    bool drawing = false;    // the other list is being drawn
    uint64_t round = 1;      // of the list being filled; buffers carry the round they were last used in
};

Batch s_batch;

void drawBand(int b, void* ctx) {
    const Records& r = *static_cast<const Records*>(ctx);
    const int band1 = b * kBandRows, band2 = band1 + kBandRows;
    for (uint32_t i : r.bands[size_t(b)]) {
        const DrawOp& op = r.ops[i];
        executeOp(op, op.kind == OP_MAPPED ? &r.shapes[size_t(op.shape)] : nullptr, band1, band2);
    }
}

// Waits for the list being drawn (helping with it) and forgets it.
void finishDrawing() {
    if (!s_batch.drawing) return;
    finishJobs();
    s_batch.lists[1 - s_batch.filling].clear();
    s_batch.drawing = false;
}

// Hands the list being filled to the workers; the caller goes on filling the other one.
void handOver() {
    finishDrawing();
    Records& r = s_batch.lists[s_batch.filling];
    s_batch.drawing = true;
    s_batch.filling = 1 - s_batch.filling;
    s_batch.round++;
    startJobs(r.bandCount, drawBand, &r);
}

}  // namespace

// With one drawing thread nothing is recorded: every draw is made at once.
bool drawBatchOpen() { return s_batch.depth > 0 && pool().wanted > 1; }
bool batchHasRecords() { return s_batch.drawing || !s_batch.lists[s_batch.filling].ops.empty(); }
bool batchWrites(const Pixels* p) {
    return p && (p->writtenInRound == s_batch.round || (s_batch.drawing && p->writtenInRound == s_batch.round - 1));
}

void recordOp(const DrawOp& op, const MappedShape* shape, const Pixels* target, const Pixels* source, int yTop,
              int yBottom) {
    if (yTop >= yBottom) return;
    // Within one list a draw must not read what an earlier one writes, nor write what one reads; the
    // list being drawn is finished before this one starts, so only the list being filled counts.
    if ((source && source->writtenInRound == s_batch.round) || target->readInRound == s_batch.round) flushDrawBatch();
    target->writtenInRound = s_batch.round;
    if (source) source->readInRound = s_batch.round;
    Records& r = s_batch.lists[s_batch.filling];
    const uint32_t index = uint32_t(r.ops.size());
    r.ops.push_back(op);
    if (shape) {
        r.ops.back().shape = int(r.shapes.size());
        r.shapes.push_back(*shape);
    }
    const int b1 = yTop / kBandRows, b2 = (yBottom - 1) / kBandRows + 1;
    if (b2 > r.bandCount) {
        if (size_t(b2) > r.bands.size()) r.bands.resize(size_t(b2));
        r.bandCount = b2;
    }
    for (int b = b1; b < b2; b++) r.bands[size_t(b)].push_back(index);
    if (r.ops.size() >= kHandOver) handOver();
}

void flushDrawBatch() {
    finishDrawing();
    Records& r = s_batch.lists[s_batch.filling];
    if (r.ops.empty()) return;
    runJobs(r.bandCount, drawBand, &r);
    r.clear();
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
int cpuDrawPath() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512cd"))
        return DRAW_PATH_AVX512;
    if (__builtin_cpu_supports("avx2")) return DRAW_PATH_AVX2;
#endif
    return DRAW_PATH_BASELINE;
}

int startingDrawPath() {
    const int best = cpuDrawPath();
    const char* env = std::getenv("LANTERNWARD_DRAW_PATH");
    if (!env) return best;
    static const char* const kNames[] = {"baseline", "avx2", "avx512"};
    for (int p = 0; p < 3; p++)
        if (std::strcmp(env, kNames[p]) == 0) return std::min(p, best);
    std::fprintf(stderr, "LANTERNWARD_DRAW_PATH=%s is none of baseline, avx2, avx512; drawing on the best path\n", env);
    return best;
}

int& currentDrawPath() {
    static int path = startingDrawPath();
    return path;
}
}  // namespace

int bestDrawPath() {
    static const int best = cpuDrawPath();
    return best;
}

int setDrawPath(int path) {
    flushDrawBatch();  // recorded draws finish on the path they were recorded under
    const int best = bestDrawPath();
    currentDrawPath() = path >= DRAW_PATH_BASELINE && path <= best ? path : best;
    return currentDrawPath();
}

int drawPath() { return currentDrawPath(); }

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
