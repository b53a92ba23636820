#pragma once

#include "CAGGraphicsPath.h"

#include <agg_scanline_storage_aa.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The anti-aliased coverage of paths a context rasterised recently, so that a
// picture drawn again unchanged (a page view repainting its page) replays the
// scanlines of its shapes instead of flattening, stroking and rasterising
// them anew.
//
// A shape is known by everything its coverage depends on: the vertices of
// its path, what is done with it (a fill, or a stroke with the pen's width
// and dash), the CTM and the box the rasteriser clips to. Replayed coverage
// is the very bytes the rasteriser gave, so a drawing never depends on what
// the context drew before; only the time it takes does.
//
// Coverage is kept from a shape's second drawing on: a picture drawn once
// (an export, a print) pays for the key alone. The least recently used
// entries make room when the cache grows past its byte budget.
class CoverageCache
{
public:
    // What is done with a path.
    struct Operation
    {
        enum Kind : std::uint8_t { Fill, Stroke } kind = Fill;
        double width = 0.0;
        double dash = 0.0;
        double gap = 0.0;
        bool dashed = false;

        friend bool operator==(const Operation&, const Operation&) = default;
    };

    // Leaves bytes a resize adds as they are: the serialised coverage
    // overwrites them at once, and a large shape's are megabytes.
    template <class T>
    struct UninitialisedAllocator : std::allocator<T>
    {
        template <class U>
        struct rebind
        {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template <class U>
        UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
        {
        }
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    // A stored coverage, serialised as AGG's scanline storage writes it (so
    // agg::serialized_scanlines_adaptor_aa8 reads it back), and the
    // rasteriser's bounding box of its cells, which can be wider than the
    // spans that kept any coverage.
    struct Entry
    {
        std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> scanlines;
        int minX = 0, minY = 0, maxX = -1, maxY = -1;
    };

    // Serialises swept scanlines straight into an entry, as
    // agg::scanline_storage_aa8::serialize lays them out. Fed packed
    // scanlines, a run of one coverage takes one byte however long it is,
    // so a large filled shape keeps a few bytes a row.
    class Writer
    {
    public:
        explicit Writer(Entry& entry);
        // The rasteriser's sweep calls these.
        void prepare() {}
        template <class Scanline>
        void render(const Scanline& scanline);
        // Writes the bounds of the spans into the header.
        void finish();

    private:
        void put(std::int32_t value);
        Entry& m_entry;
        int m_minX, m_minY, m_maxX, m_maxY;
    };

    // Reads an entry's rows from firstY to lastY into scanline, one at a
    // time, and hands each to use(scanline); the rows above are stepped
    // over by their sizes.
    template <class Scanline, class Use>
    static void replayRows(const Entry& entry, int firstY, int lastY, Scanline& scanline, Use&& use);

    // A budget that grows with the surface: a thumbnail keeps little, a page
    // view or a print page up to the cap.
    static std::size_t budgetForSurface(int width, int height);

    explicit CoverageCache(std::size_t byteBudget);
    ~CoverageCache();
    CoverageCache(const CoverageCache&) = delete;
    CoverageCache& operator=(const CoverageCache&) = delete;

    // Makes the key of a shape the next find or store refers to.
    void prepare(const CAGGraphicsPath& path, const Operation& operation, const agg::trans_affine& ctm, int boxX1,
                 int boxY1, int boxX2, int boxY2);
    // The stored coverage of the prepared shape, or null.
    Entry* find();
    // After a miss: a fresh entry to render the prepared shape into when the
    // shape has been seen before (its coverage is worth keeping), else null.
    Entry* entryToStore();
    // Keeps the filled entry and returns it, or drops it and returns null
    // when it alone would take too much of the budget.
    Entry* commit();

    void clear();
    std::size_t byteSize() const { return m_bytes; }
    int entryCount() const { return int(m_entries.size()); }
    // Replays and stores since the cache was made (for tests and benchmarks).
    long long hits() const { return m_hits; }
    long long stores() const { return m_stores; }

private:
    struct Key
    {
        std::uint64_t hash = 0;
        Operation operation;
        double matrix[6] = {};
        int box[4] = {};
        std::vector<PathVertex> vertices;

        bool sameAs(const Key& other) const;
    };
    struct Stored
    {
        Key key;
        std::unique_ptr<Entry> entry;
        std::size_t bytes = 0;
    };
    using List = std::list<Stored>;

    void evictToBudget();
    void forgetSighting(std::uint64_t hash);

    std::size_t m_budget;
    std::size_t m_bytes = 0;
    Key m_probe;
    List m_entries;  // most recently used first
    std::unordered_multimap<std::uint64_t, List::iterator> m_byHash;
    // Hashes of shapes drawn once and not stored, oldest first.
    std::list<std::uint64_t> m_sightings;
    std::unordered_map<std::uint64_t, std::list<std::uint64_t>::iterator> m_sightingByHash;
    std::unique_ptr<Entry> m_pending;
    long long m_hits = 0;
    long long m_stores = 0;
};

template <class Scanline>
void CoverageCache::Writer::render(const Scanline& scanline)
{
    const std::size_t start = m_entry.scanlines.size();
    put(0);  // the row's size in bytes, written below
    put(scanline.y());
    put(std::int32_t(scanline.num_spans()));
    m_minY = std::min(m_minY, scanline.y());
    m_maxY = std::max(m_maxY, scanline.y());
    auto span = scanline.begin();
    for (unsigned n = scanline.num_spans(); n > 0; --n, ++span) {
        const int x = int(span->x);
        const int length = int(span->len);
        put(x);
        put(length);
        const std::size_t covers = length < 0 ? 1u : std::size_t(length);
        const std::size_t at = m_entry.scanlines.size();
        m_entry.scanlines.resize(at + covers);
        std::memcpy(m_entry.scanlines.data() + at, span->covers, covers);
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x + std::abs(length) - 1);
    }
    const auto size = std::int32_t(m_entry.scanlines.size() - start);
    std::memcpy(m_entry.scanlines.data() + start, &size, sizeof size);
}

template <class Scanline, class Use>
void CoverageCache::replayRows(const Entry& entry, int firstY, int lastY, Scanline& scanline, Use&& use)
{
    const std::uint8_t* data = entry.scanlines.data();
    const std::uint8_t* const end = data + entry.scanlines.size();
    const auto read = [](const std::uint8_t* at) {
        std::int32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (end - data < 16)
        return;
    const int minX = read(data), maxX = read(data + 8);
    if (maxX < minX)
        return;
    scanline.reset(minX, maxX);
    for (const std::uint8_t* row = data + 16; end - row >= 12;) {
        const std::int32_t bytes = read(row);
        const int y = read(row + 4);
        if (y > lastY || bytes < 12)
            break;
        if (y >= firstY) {
            scanline.reset_spans();
            const std::uint8_t* at = row + 12;
            for (std::int32_t spans = read(row + 8); spans > 0; --spans) {
                const int x = read(at);
                const int length = read(at + 4);
                at += 8;
                if (length < 0) {
                    scanline.add_span(x, unsigned(-length), *at);
                    at += 1;
                } else {
                    scanline.add_cells(x, unsigned(length), at);
                    at += length;
                }
            }
            if (scanline.num_spans()) {
                scanline.finalize(y);
                use(scanline);
            }
        }
        row += bytes;
    }
}

