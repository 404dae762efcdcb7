// kit_workers.h — the kit's own drawing threads and the draw batch they work through. Never
// included outside platform/.
//
// While a batch is open (beginDrawBatch) every picture, box and circle draw is recorded with the
// state it was asked with instead of being drawn. Closing the batch, or anything that needs the
// pixels sooner, draws the records: the target's rows are cut into bands of kBandRows, and each band
// is one job that draws every record touching it, in order, clipped to its rows. A draw changes a
// target pixel from that pixel's old value and the source pictures alone, so the bands give the
// same bytes as drawing the records one by one on one thread. A record that reads a picture some
// earlier record writes (or writes one an earlier record reads) draws what came before it first.
#pragma once

#include <cstdint>

#include "platform/kit_blend.h"
#include "platform/kit_internal.h"

namespace kit {

constexpr int kBandRows = 40;

struct PointD {
    double x, y;
};

// Where a draw lands and the state it was asked with.
struct Dest {
    Surface t;
    int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;  // the clip rectangle on the target
    BlendCtx c;
    uint32_t key = 0;  // transparent colour
    bool bilinear = false;
};

enum DrawOpKind { OP_BLIT, OP_MAPPED, OP_RECT, OP_CIRCLE, OP_CLEAR };

struct DrawOp {
    DrawOpKind kind = OP_BLIT;
    Dest d;
    Surface src;                     // blit, mapped: the picture's pixels
    int srcKind = 0;                 // opaque, alpha or keyed
    const RunCache* runs = nullptr;  // blit: the picture's runs for its kind
    int x = 0, y = 0, x2 = 0, y2 = 0;  // blit position; box corners; circle centre and radius in x2
    uint32_t colour = 0;
    bool filled = false;
    int shape = 0;                   // mapped: which of the batch's shapes
};

// A mapped draw's polygon and its target-to-picture map, kept beside the records (few draws need one).
struct MappedShape {
    PointD pts[4];
    int n;
    double m[6];
};

// How a draw reads its picture's alpha: not at all (opaque), from the picture's own alpha, or from
// the transparent colour (keyed).
enum SrcKind { SRC_OPAQUE = 0, SRC_ALPHA = 1, SRC_KEYED = 2 };

// The picture's rows split into runs for its alpha kind, made again when its pixels changed (the
// batch is drawn first, since recorded draws may still read the old runs).
const RunCache& runsOf(Image& img, SrcKind k, uint32_t key);

// Draws one record, clipped to target rows [band1, band2); shape is the record's shape (mapped
// draws). Defined with the drawing kernels (kit_draw_kernels.cpp).
void executeOp(const DrawOp& op, const MappedShape* shape, int band1, int band2);

bool drawBatchOpen();
// Records op, which writes target rows [yTop, yBottom) of `target` and reads `source` (may be null);
// a mapped draw's shape is copied beside it.
void recordOp(const DrawOp& op, const MappedShape* shape, const Pixels* target, const Pixels* source, int yTop,
              int yBottom);
// Draws every record of the batch; the batch stays open. Cheap when there is nothing recorded.
void flushDrawBatch();
bool batchHasRecords();
bool batchWrites(const Pixels* p);  // some record not drawn yet writes these pixels

// Runs job(j, ctx) for every j in [0, jobs) on the workers and the calling thread, each job exactly
// once; returns when every job is done. Jobs must not write anything another job reads or writes.
// With one drawing thread (or one job) everything runs on the caller.
void runJobs(int jobs, void (*job)(int j, void* ctx), void* ctx);

// The same, started without waiting: the workers take the jobs while the caller goes on. At most
// one round is out at a time (starting another finishes the first); finishJobs has the caller take
// the jobs not yet taken and returns when all are done.
void startJobs(int jobs, void (*job)(int j, void* ctx), void* ctx);
void finishJobs();

int workerThreads();            // threads that take jobs, the caller included
int defaultWorkerThreads();     // LANTERNWARD_DRAW_THREADS, else the processors allowed to us, 1 .. 4
void setWorkerThreads(int n);   // 1 .. 8; the workers are started again on the next runJobs

}  // namespace kit
