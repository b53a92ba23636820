/*
 * Keeps recently rasterised path coverage so it can be replayed. A caller prepares a probe key and
 * calls find. On a miss it calls entryToStore, which either records a first sighting and returns
 * null or hands out a pending entry; a Writer fills that entry and commit files it under a copy of
 * the probe. find, entryToStore and commit all act on the last prepared key. The list owns the
 * entries in recency order, and the hash multimap points into it by iterators that splicing keeps
 * valid.
 */
#include "CoverageCache.h"

#include <algorithm>
#include <cstring>

namespace {

// Sightings remembered without coverage; older ones are forgotten.
constexpr std::size_t kMaxSightings = 8192;
// The lower and upper bounds budgetForSurface clamps to, 2 MiB and 32 MiB.
constexpr std::size_t kMinBudget = 2u * 1024u * 1024u;
constexpr std::size_t kMaxBudget = 32u * 1024u * 1024u;

// Folds one word into the running hash; prepare chains one call per key field, starting from a
// fixed seed, so equal fields in equal order give equal hashes.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    // FNV-1a over 64-bit words, with a final avalanche of each word.
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return (hash ^ value) * 0x100000001b3ULL;
}

// Takes the exact bit pattern, copied to avoid aliasing; 0.0 and -0.0 hash apart, just as the byte
// comparison in sameAs tells them apart.
std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

bool CoverageCache::Key::sameAs(const Key& other) const
{
    // The hash is compared first as the cheap test; the full comparison then rules out different
    // shapes that share a hash.
    return hash == other.hash && operation == other.operation
        && std::memcmp(matrix, other.matrix, sizeof matrix) == 0 && std::memcmp(box, other.box, sizeof box) == 0
        && vertices == other.vertices;
}

CoverageCache::Writer::Writer(Entry& entry)
    : m_entry(entry)
    // Empty bounds as the scanline storage starts them.
    , m_minX(0x7FFFFFFF)
    , m_minY(0x7FFFFFFF)
    , m_maxX(-0x7FFFFFFF)
    , m_maxY(-0x7FFFFFFF)
{
    // The first 16 bytes wait for the four bounds that finish writes, so finish must follow the
    // last render before the entry is replayed.
    m_entry.scanlines.clear();
    m_entry.scanlines.resize(4 * sizeof(std::int32_t));
}

void CoverageCache::Writer::put(std::int32_t value)
{
    const std::size_t at = m_entry.scanlines.size();
    m_entry.scanlines.resize(at + sizeof value);
    std::memcpy(m_entry.scanlines.data() + at, &value, sizeof value);
}

void CoverageCache::Writer::finish()
{
    const std::int32_t header[4] = {m_minX, m_minY, m_maxX, m_maxY};
    std::memcpy(m_entry.scanlines.data(), header, sizeof header);
}

std::size_t CoverageCache::budgetForSurface(int width, int height)
{
    // Four times the surface's bytes, clamped: 1000 by 800 pixels gives 12,800,000 bytes, while a
    // 100 by 100 thumbnail's 160,000 rises to 2 MiB. Negative sizes count as zero and so get the
    // minimum.
    const std::size_t surfaceBytes = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * 4;
    return std::clamp(surfaceBytes * 4, kMinBudget, kMaxBudget);
}

CoverageCache::CoverageCache(std::size_t byteBudget) : m_budget(byteBudget) {}

CoverageCache::~CoverageCache() = default;

void CoverageCache::prepare(const CAGGraphicsPath& path, const Operation& operation, const agg::trans_affine& ctm,
                            int boxX1, int boxY1, int boxX2, int boxY2)
{
    Key& key = m_probe;
    key.operation = operation;
    const double matrix[6] = {ctm.sx, ctm.shy, ctm.shx, ctm.sy, ctm.tx, ctm.ty};
    std::memcpy(key.matrix, matrix, sizeof matrix);
    key.box[0] = boxX1;
    key.box[1] = boxY1;
    key.box[2] = boxX2;
    key.box[3] = boxY2;

    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hash = mix(hash, std::uint64_t(operation.kind) | (std::uint64_t(operation.dashed) << 8));
    for (double value : {operation.width, operation.dash, operation.gap})
        hash = mix(hash, bitsOf(value));
    for (double value : matrix)
        hash = mix(hash, bitsOf(value));
    for (int value : key.box)
        hash = mix(hash, std::uint64_t(std::uint32_t(value)));

    const agg::path_storage& storage = path.storage();
    const unsigned count = storage.total_vertices();
    // The vertices are copied, not only hashed, so sameAs can compare keys exactly; resizing
    // reuses the probe's storage from the last prepare.
    key.vertices.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        PathVertex& v = key.vertices[i];
        v.command = storage.vertex(i, &v.x, &v.y);
        hash = mix(mix(mix(hash, bitsOf(v.x)), bitsOf(v.y)), v.command);
    }
    key.hash = hash;
}

CoverageCache::Entry* CoverageCache::find()
{
    const auto [first, last] = m_byHash.equal_range(m_probe.hash);
    for (auto it = first; it != last; ++it) {
        if (!it->second->key.sameAs(m_probe))
            continue;
        // The front of the list means most recently used; splice keeps the iterator held in
        // m_byHash valid.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        ++m_hits;
        return it->second->entry.get();
    }
    return nullptr;
}

CoverageCache::Entry* CoverageCache::entryToStore()
{
    const auto seen = m_sightingByHash.find(m_probe.hash);
    // A first miss only records the hash. Past 8192 sightings the oldest is dropped, so a second
    // miss must come before that many other new shapes for the shape to be stored.
    if (seen == m_sightingByHash.end()) {
        m_sightings.push_back(m_probe.hash);
        m_sightingByHash.emplace(m_probe.hash, std::prev(m_sightings.end()));
        if (m_sightings.size() > kMaxSightings)
            forgetSighting(m_sightings.front());
        return nullptr;
    }
    // Second miss: the sighting is used up and a pending entry, owned by the cache until commit,
    // is handed out.
    forgetSighting(m_probe.hash);
    m_pending = std::make_unique<Entry>();
    return m_pending.get();
}

CoverageCache::Entry* CoverageCache::commit()
{
    if (!m_pending)
        return nullptr;
    // Counts the buffer's capacity, the copied vertices and the bookkeeping; with a 2 MiB budget,
    // a shape counted at over 524,288 bytes is dropped below.
    const std::size_t bytes = m_pending->scanlines.capacity() + m_probe.vertices.size() * sizeof(PathVertex)
        + sizeof(Stored) + sizeof(Entry);
    // A shape larger than a quarter of the budget would push out everything
    // else; it is rasterised each time instead.
    if (bytes > m_budget / 4) {
        m_pending.reset();
        return nullptr;
    }
    Entry* entry = m_pending.get();
    // The key is a copy, since the next prepare overwrites the probe.
    m_entries.push_front(Stored{m_probe, std::move(m_pending), bytes});
    m_byHash.emplace(m_probe.hash, m_entries.begin());
    m_bytes += bytes;
    ++m_stores;
    // The new entry is at most a quarter of the budget and sits at the front, so eviction removes
    // only older entries and the returned pointer stays valid.
    evictToBudget();
    return entry;
}

void CoverageCache::clear()
{
    m_entries.clear();
    m_byHash.clear();
    m_sightings.clear();
    m_sightingByHash.clear();
    m_pending.reset();
    m_bytes = 0;
}

void CoverageCache::evictToBudget()
{
    while (m_bytes > m_budget && !m_entries.empty()) {
        auto oldest = std::prev(m_entries.end());
        // Entries can share a hash; only the element pointing at this very node is erased.
        const auto [first, last] = m_byHash.equal_range(oldest->key.hash);
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                m_byHash.erase(it);
                break;
            }
        }
        m_bytes -= oldest->bytes;
        m_entries.erase(oldest);
    }
}

void CoverageCache::forgetSighting(std::uint64_t hash)
{
    const auto it = m_sightingByHash.find(hash);
    if (it == m_sightingByHash.end())
        return;
    m_sightings.erase(it->second);
    m_sightingByHash.erase(it);
}
