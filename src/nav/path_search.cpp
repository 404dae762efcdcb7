// Least-cost routes over the grid's links (the straightening is in route_straighten.cpp).
//
// There is one search, runSearch, and every question about the ways is put to it: the walkers'
// routes (findRoute: one start, one goal, over grid.cells with the towers' costs, answers kept in
// the route memo), the cost fields of the stage tools (searchCosts: no goal, every cell reached,
// forward or over the links turned round), and the routes the tools and the computer player
// foresee (searchRoute in link_reach.cpp: findRoute on a grid of their own, the cells they wall
// blocked by blockCell as a tower's cell is). So what they foresee is what the walkers walk, down
// to the tie-break.
//
// The search is Dijkstra's algorithm over a ring of distance buckets. It closes cells in exactly
// the order of a search that keeps an append-only open list and picks the smallest distance, the
// entry nearest the front winning ties: entries are taken by (distance, the rank of the cell's
// first entry into the open list), and ranks follow the open-list positions. So both reach the
// goal with the same parents, and the route is the same. It stops once the goal is closed, since
// later steps never change a closed cell.
#include "nav/path_search.h"
#include "nav/route_memo.h"

#include <algorithm>
#include <cmath>

static RouteNode nodeAt(const MapGrid& grid, int x, int y, int z) {
    RouteNode node{};
    node.x = x;
    node.z = z;
    node.y = y;
    node.col = x / kCellPixels;
    node.layer = z / kCellPixels;
    node.row = y / kCellPixels;
    node.cell = cellInGrid(grid, node.col, node.layer, node.row) ? cellIndex(grid, node.col, node.layer, node.row) : -1;
    return node;
}

void setRouteStart(MapGrid& grid, int x, int y, int z) {
    grid.start = nodeAt(grid, x, y, z);
}

void setRouteGoal(MapGrid& grid, int x, int y, int z) {
    grid.goal = nodeAt(grid, x, y, z);
}

void setRouteStart(int x, int y, int z) {
    setRouteStart(*g_game.map, x, y, z);
}

void setRouteGoal(int x, int y, int z) {
    setRouteGoal(*g_game.map, x, y, z);
}

static RouteNode cellNode(const MapCell& cell, int index) {
    return RouteNode{cell.x, cell.z, cell.y, cell.col, cell.layer, cell.row, index};
}

int collectRoute(MapGrid& grid, int goalReached) {
    grid.routeLength = 0;
    grid.scratchLength = 0;
    if (!goalReached) return -1;
    int startCell = grid.start.cell, goalCell = grid.goal.cell;
    grid.scratchRoute[0] = grid.goal;
    grid.scratchLength = 1;
    if (startCell == goalCell) {
        // Already in the goal cell: the parents are not this search's, the route is start to goal.
        grid.scratchRoute[1] = grid.start;
        grid.scratchLength = 2;
    } else {
        int current = goalCell;
        while (grid.scratchLength < grid.cellCount) {
            int parent = grid.cells[size_t(current)].parent;
            if (parent < 0 || parent >= grid.cellCount) return -1;
            grid.scratchRoute[size_t(grid.scratchLength++)] = cellNode(grid.cells[size_t(parent)], parent);
            if (parent == startCell) break;
            current = parent;
        }
    }
    int n = grid.scratchLength;
    for (int i = 0; i < n; i++) grid.route[size_t(i)] = grid.scratchRoute[size_t(n - 1 - i)];
    grid.route[0] = grid.start;
    grid.routeLength = n;
    return 0;
}

// The search's own arrays follow the grid's size; distances rest at "unreached" between searches.
static void sizeSearchArrays(MapGrid& grid) {
    size_t cells = size_t(grid.cellCount);
    if (grid.searchDistance.size() == cells) return;
    grid.searchDistance.assign(cells, kUnreachedDistance);
    grid.searchParent.assign(cells, -1);
    grid.searchOrder.assign(cells, 0);
    grid.searchReached.assign(cells, 0);
    grid.searchKeys.assign(size_t(kCellLinks) * 64, 0);
    grid.searchNodes.assign(size_t(kCellLinks) * 256, 0);
    grid.searchBatch.assign(size_t(kCellLinks) * 128, 0);
}

// One byte per link: 0 no link, 1-4 a link of the usual cost to the neighbour in its direction,
// kOtherLink any other link (the stair, an unusual cost or target), read from the cell record.
constexpr unsigned char kOtherLink = 5;
constexpr int kPackedCosts[5] = {0, kStraightCost, kDiagonalCost, kBlockedStraightCost, kBlockedDiagonalCost};

static unsigned char packLink(const MapCell* cells, int cols, int cell, int l) {
    const CellLink& link = cells[cell].links[l];
    if (link.connected != 1) return 0;
    if (l == kStairLink || link.target != cell + kDirections[l].dy * cols + kDirections[l].dx) return kOtherLink;
    for (unsigned char code = 1; code < kOtherLink; code++)
        if (link.cost == kPackedCosts[code]) return code;
    return kOtherLink;
}

// The packed links follow the cells: after one tower change only the cells around it are
// repacked (blockCell and unblockCell touch the links of its eight neighbours), after anything
// else all of them.
static void packLinks(MapGrid& grid) {
    size_t bytes = size_t(grid.cellCount) * kCellLinks;
    if (grid.packedLinks.size() == bytes && grid.packedRevision == grid.linkRevision) return;
    unsigned char* out = nullptr;
    int changed = grid.linkChangedCell;
    if (grid.packedLinks.size() == bytes && grid.packedRevision + 1 == grid.linkRevision && changed >= 0 &&
        changed < grid.cellCount) {
        out = grid.packedLinks.data();
        int col = changed % grid.cols, row = changed / grid.cols % grid.rows, layer = changed / grid.cols / grid.rows;
        for (int r = row - 1; r <= row + 1; r++)
            for (int c = col - 1; c <= col + 1; c++) {
                if (!cellInGrid(grid, c, layer, r)) continue;
                int cell = cellIndex(grid, c, layer, r);
                for (int l = 0; l < kCellLinks; l++) out[size_t(cell) * kCellLinks + size_t(l)] = packLink(grid.cells.data(), grid.cols, cell, l);
            }
    } else {
        grid.packedLinks.resize(bytes);
        out = grid.packedLinks.data();
        for (int c = 0; c < grid.cellCount; c++)
            for (int l = 0; l < kCellLinks; l++) *out++ = packLink(grid.cells.data(), grid.cols, c, l);
    }
    grid.packedRevision = grid.linkRevision;
}

// The open entries. Each is a cell's rank (the order of its first entry into the open list) at a
// distance; ranks keep the order of open-list positions, so the smallest (distance, rank) is the
// entry the linear scan would pick. An improved cell gets a second entry; the outdated one is
// skipped when it comes up (its distance no longer matches the cell's).
//
// Entries less than kRingSpan beyond the last closed distance sit in a ring of buckets, one
// distance per bucket (every ordinary step costs less than the span); farther ones, steps into or
// past towers, wait in a binary heap of keys distance * 2^32 + rank. The bucket of the smallest
// distance is taken whole into a batch sorted by rank, which is then used up in order, each
// entry weighed against the top of the heap (an entry at the batch's own distance, which only a
// step costing nothing could make, would wait there too). Costs are never negative.
constexpr int kRingSpan = 256;
constexpr int kRingMask = kRingSpan - 1;
constexpr int kRingWords = kRingSpan / 64;

struct OpenCells {
    int head[kRingSpan];                   // first node of each bucket, -1 when empty
    int count[kRingSpan];                  // nodes in each bucket
    unsigned long long filled[kRingWords]; // one bit per bucket holding nodes
    int ringCount;
    int base;                              // distance of the last closed entry
    std::vector<int>* nodeStore;           // ring nodes: rank, next
    int* node;
    int nodeCount, freeNode;
    std::vector<int>* batchStore;          // ranks of the batch, ascending
    int* batch;
    int batchNext, batchSize, batchDistance;
    std::vector<unsigned long long>* farStore;
    unsigned long long* far;
    int farSize;
};

static void startOpen(OpenCells& q, MapGrid& grid) {
    std::fill(q.head, q.head + kRingSpan, -1);
    std::fill(q.count, q.count + kRingSpan, 0);
    std::fill(q.filled, q.filled + kRingWords, 0ull);
    q.ringCount = 0;
    q.base = 0;
    q.nodeStore = &grid.searchNodes;
    q.node = grid.searchNodes.data();
    q.nodeCount = 0;
    q.freeNode = -1;
    q.batchStore = &grid.searchBatch;
    q.batch = grid.searchBatch.data();
    q.batchNext = q.batchSize = q.batchDistance = 0;
    q.farStore = &grid.searchKeys;
    q.far = grid.searchKeys.data();
    q.farSize = 0;
}

// Room for the entries one closed cell can add.
static inline void reserveOpen(OpenCells& q) {
    if (size_t(q.nodeCount + kCellLinks) * 2 > q.nodeStore->size()) {
        q.nodeStore->resize(q.nodeStore->size() * 2 + kCellLinks * 2);
        q.node = q.nodeStore->data();
        // A batch never holds more entries than there are nodes.
        q.batchStore->resize(q.nodeStore->size() / 2);
        q.batch = q.batchStore->data();
    }
    if (size_t(q.farSize + kCellLinks) > q.farStore->size()) {
        q.farStore->resize(q.farStore->size() * 2 + kCellLinks);
        q.far = q.farStore->data();
    }
}

__attribute__((noinline)) static void pushFar(OpenCells& q, unsigned long long key) {
    unsigned long long* heap = q.far;
    int slot = q.farSize++;
    while (slot > 0) {
        int parent = (slot - 1) >> 1;
        if (heap[parent] <= key) break;
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = key;
}

static void popFar(OpenCells& q, int* distance, int* rank) {
    unsigned long long* heap = q.far;
    unsigned long long top = heap[0];
    unsigned long long last = heap[--q.farSize];
    int size = q.farSize, slot = 0;
    for (;;) {
        int child = 2 * slot + 1;
        if (child >= size) break;
        if (child + 1 < size && heap[child + 1] < heap[child]) child++;
        if (last <= heap[child]) break;
        heap[slot] = heap[child];
        slot = child;
    }
    heap[slot] = last;
    *distance = q.base = int(top >> 32);
    *rank = int(unsigned(top));
}

// Entries at distances base + 1 ... base + kRingSpan - 1 join their bucket; others go to the far
// heap, which also keeps an entry at the base distance in its place among the batch.
static inline void pushOpen(OpenCells& q, int distance, int rank) {
    if (unsigned(distance - q.base - 1) >= unsigned(kRingSpan - 1)) {
        pushFar(q, (unsigned long long)(unsigned)distance << 32 | unsigned(rank));
        return;
    }
    int n = q.freeNode;
    if (n >= 0) q.freeNode = q.node[2 * n + 1];
    else n = q.nodeCount++;
    int bucket = distance & kRingMask;
    q.node[2 * n] = rank;
    q.node[2 * n + 1] = q.head[bucket];
    q.head[bucket] = n;
    q.count[bucket]++;
    q.filled[bucket >> 6] |= 1ull << (bucket & 63);
    q.ringCount++;
}

// The first bucket holding nodes, going round the ring from the base's bucket.
static int firstFilledBucket(const OpenCells& q) {
    int from = q.base & kRingMask;
    int word = from >> 6;
    unsigned long long bits = q.filled[word] & (~0ull << (from & 63));
    for (int i = 0; i <= kRingWords; i++) {
        if (bits) return (word << 6) + __builtin_ctzll(bits);
        word = (word + 1) & (kRingWords - 1);
        bits = q.filled[word];
    }
    return -1;
}

// Empties a bucket into the batch, ranks ascending. Its nodes go back to the free list.
static void takeBucket(OpenCells& q, int bucket, int distance) {
    int count = q.count[bucket];
    // The list holds the latest entry first, and later entries mostly have higher ranks.
    int* batch = q.batch;
    int i = count, last = -1;
    for (int n = q.head[bucket]; n >= 0; last = n, n = q.node[2 * n + 1]) batch[--i] = q.node[2 * n];
    q.node[2 * last + 1] = q.freeNode;
    q.freeNode = q.head[bucket];
    for (int k = 1; k < count; k++) {
        int rank = batch[k], j = k;
        for (; j > 0 && batch[j - 1] > rank; j--) batch[j] = batch[j - 1];
        batch[j] = rank;
    }
    q.head[bucket] = -1;
    q.count[bucket] = 0;
    q.filled[bucket >> 6] &= ~(1ull << (bucket & 63));
    q.ringCount -= count;
    q.batchNext = 0;
    q.batchSize = count;
    q.batchDistance = distance;
}

// Takes the smallest entry; 0 when none is left.
static inline int popOpen(OpenCells& q, int* distance, int* rank) {
    for (;;) {
        if (q.batchNext < q.batchSize) {
            unsigned long long key = (unsigned long long)(unsigned)q.batchDistance << 32 | unsigned(q.batch[q.batchNext]);
            if (q.farSize > 0 && q.far[0] < key) {
                popFar(q, distance, rank);
                return 1;
            }
            q.batchNext++;
            *distance = q.base = q.batchDistance;
            *rank = int(unsigned(key));
            return 1;
        }
        if (q.ringCount > 0) {
            int bucket = firstFilledBucket(q);
            int ringDistance = q.base + ((bucket - q.base) & kRingMask);
            if (q.farSize > 0 && int(q.far[0] >> 32) < ringDistance) {
                popFar(q, distance, rank);
                return 1;
            }
            takeBucket(q, bucket, ringDistance);
            continue;
        }
        if (q.farSize == 0) return 0;
        popFar(q, distance, rank);
        return 1;
    }
}

// What one run of the search leaves besides the distances and parents in the grid's arrays.
struct SearchRun {
    int goalReached;
    int reachedCount;  // cells given a distance, in searchReached by rank
    long long entries; // open-list positions handed out (one per improvement)
};

// The search itself, from startCell over `cells` and their links packed as packLinks packs them,
// until goalCell is closed or, with goalCell -1, until every reachable cell is. Afterwards
// searchDistance and searchParent hold the answer for the reached cells; the caller reads what it
// needs and puts their distances back to "unreached".
static inline __attribute__((always_inline)) SearchRun runSearch(MapGrid& grid, const MapCell* cells,
                                                                 const unsigned char* packed, int startCell,
                                                                 int goalCell) {
    int step[kCellLinks];
    for (int l = 0; l < kCellLinks; l++) step[l] = kDirections[l].dy * grid.cols + kDirections[l].dx;
    int* distance = grid.searchDistance.data();
    int* parent = grid.searchParent.data();
    int* order = grid.searchOrder.data();
    int* reached = grid.searchReached.data();
    OpenCells open;
    startOpen(open, grid);

    distance[startCell] = 0;
    parent[startCell] = -1;
    order[startCell] = 0;
    reached[0] = startCell;
    int reachedCount = 1;
    long long entries = 1;
    reserveOpen(open);
    pushOpen(open, 0, 0);

    int goalReached = 0;
    int closedDistance, closedRank;
    while (popOpen(open, &closedDistance, &closedRank)) {
        const int closed = reached[closedRank];
        if (closedDistance != distance[closed]) continue; // improved since this entry was made
        if (closed == goalCell) {
            goalReached = 1;
            break;
        }
        reserveOpen(open);
        // First the steps that improve on their target, gathered without a branch (whether a
        // step improves is a coin toss the processor would often guess wrong), then those.
        const unsigned char* code = packed + size_t(closed) * kCellLinks;
        int target[kCellLinks], reach[kCellLinks], better = 0;
        for (int l = 0; l < kCellLinks; l++) {
            if (code[l] == 0) continue;
            int t, d;
            if (code[l] != kOtherLink) {
                t = closed + step[l];
                d = closedDistance + kPackedCosts[code[l]];
            } else {
                const CellLink& link = cells[closed].links[l];
                t = link.target;
                d = closedDistance + link.cost;
            }
            target[better] = t;
            reach[better] = d;
            better += d < distance[t];
        }
        for (int i = 0; i < better; i++) {
            const int t = target[i], d = reach[i];
            const int old = distance[t];
            if (d >= old) continue; // the same target twice: the earlier link has improved it
            int rank;
            if (old == kUnreachedDistance) {
                rank = reachedCount++;
                reached[rank] = t;
                order[t] = rank;
            } else {
                rank = order[t];
            }
            distance[t] = d;
            parent[t] = closed;
            entries++;
            pushOpen(open, d, rank);
        }
    }
    return SearchRun{goalReached, reachedCount, entries};
}

int findRoute(MapGrid& grid) {
    if (grid.cellCount == 0 || grid.start.cell < 0 || grid.goal.cell < 0) {
        grid.routeLength = 0; // an old route must not be copied out
        return -1;
    }
    int recalled = 0;
    if (recallRoute(grid, &recalled)) return collectRoute(grid, recalled);
    sizeSearchArrays(grid);
    packLinks(grid);
    const int startCell = grid.start.cell, goalCell = grid.goal.cell;
    SearchRun run = runSearch(grid, grid.cells.data(), grid.packedLinks.data(), startCell, goalCell);
    const int* distance = grid.searchDistance.data();
    const int* parent = grid.searchParent.data();
    const int* reached = grid.searchReached.data();
    grid.openCount = int(run.entries);
    // The cells keep the search's answer along the route, where collectRoute reads it.
    if (run.goalReached) {
        for (int c = goalCell; c >= 0 && c != startCell; c = parent[c]) {
            grid.cells[size_t(c)].parent = parent[c];
            grid.cells[size_t(c)].distance = distance[c];
            grid.cells[size_t(c)].state = 2;
        }
    }
    rememberRoute(grid, run.goalReached, parent, distance);
    int* reset = grid.searchDistance.data();
    for (int i = 0; i < run.reachedCount; i++) reset[reached[i]] = kUnreachedDistance;
    return collectRoute(grid, run.goalReached);
}

void searchCosts(MapGrid& grid, int from, int backward, std::vector<long>& cost) {
    cost.assign(size_t(grid.cellCount), -1);
    if (from < 0 || from >= grid.cellCount) return;
    sizeSearchArrays(grid);
    const MapCell* cells = grid.cells.data();
    const unsigned char* packed = nullptr;
    std::vector<MapCell> reversed;
    std::vector<unsigned char> reversedPacked;
    if (!backward) {
        packLinks(grid);
        packed = grid.packedLinks.data();
    } else {
        // Every link turned round, into the slot that faces back along it: the link into a cell
        // from its neighbour in direction d sits in the cell's slot for direction d, a stair's in the
        // stair slot (a cell is reached by at most one stair, as the map lays them).
        reversed = grid.cells;
        for (MapCell& cell : reversed)
            for (CellLink& link : cell.links) link = CellLink{};
        for (int c = 0; c < grid.cellCount; c++)
            for (int l = 0; l < kCellLinks; l++) {
                const CellLink& link = grid.cells[size_t(c)].links[l];
                if (link.connected != 1 || link.target < 0 || link.target >= grid.cellCount) continue;
                int back = l == kStairLink ? kStairLink : (l + 4) % 8;
                reversed[size_t(link.target)].links[back] = CellLink{1, c, link.cost};
            }
        cells = reversed.data();
        reversedPacked.resize(size_t(grid.cellCount) * kCellLinks);
        for (int c = 0; c < grid.cellCount; c++)
            for (int l = 0; l < kCellLinks; l++)
                reversedPacked[size_t(c) * kCellLinks + size_t(l)] = packLink(cells, grid.cols, c, l);
        packed = reversedPacked.data();
    }
    SearchRun run = runSearch(grid, cells, packed, from, -1);
    int* distance = grid.searchDistance.data();
    const int* reached = grid.searchReached.data();
    for (int i = 0; i < run.reachedCount; i++) {
        int c = reached[i];
        cost[size_t(c)] = distance[c];
        distance[c] = kUnreachedDistance;
    }
}

int findRoute() {
    return findRoute(*g_game.map);
}

int copyRoute(MapGrid& grid) {
    int n = std::min(grid.routeLength, int(grid.routeCopy.size()));
    std::copy(grid.route.begin(), grid.route.begin() + n, grid.routeCopy.begin());
    grid.routeCopyLength = n;
    return n == 0 ? -1 : 0;
}

int copyRoute() {
    return copyRoute(*g_game.map);
}
