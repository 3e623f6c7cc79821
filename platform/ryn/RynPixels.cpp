// Surfaces, clip regions and the inner pixel loops.
#include "RynCore.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ryn {

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool PixelBuffer::Assign(size_t count, uint32_t fill) {
    Release();
    if (count == 0) return true;
    // Pictures of some size are mapped on their own: freed, their memory goes back at once
    // instead of staying in the allocator's arenas (the decoders' threads keep their own).
    constexpr size_t kMapFrom = 64u * 1024, kHugePage = 2u * 1024 * 1024, kPage = 4096;
    const size_t bytes = count * sizeof(uint32_t);
    if (bytes >= kMapFrom) {
        // Mapped to the small page: the whole huge pages inside take huge pages, and the tail
        // costs only what it holds.
        const size_t mapped = (bytes + kPage - 1) / kPage * kPage;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        if (mapped >= kHugePage) ::madvise(p, mapped, MADV_HUGEPAGE);
        data_ = static_cast<uint32_t*>(p);
        bytes_ = mapped;
    } else {
        data_ = static_cast<uint32_t*>(std::malloc(bytes));
        if (!data_) return false;
    }
    size_ = count;
    std::fill(data_, data_ + count, fill);
    return true;
}

void PixelBuffer::Release() {
    if (data_) {
        if (bytes_)
            ::munmap(data_, bytes_);
        else
            std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    bytes_ = 0;
}

bool Surface::Allocate(int32_t w, int32_t h, uint32_t fill) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return false;
    if (!pixels.Assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill)) return false;
    width = w;
    height = h;
    kindKnown = false;
    kindFromAll = true;
    kindFrom.clear();
    runs.reset();
    return true;
}

void Surface::Touch(const RynRect& r) {
    if (kindKnown) {
        kindKnown = false;
        kindFromAll = false;
        kindFrom.clear();
    }
    if (!kindFromAll && !IsEmpty(r)) {
        if (kindFrom.size() >= 64) {
            kindFromAll = true;
            kindFrom.clear();
        } else {
            kindFrom.push_back(r);
        }
    }
    encoded.reset();
    if (!isBuffer || changedAll || IsEmpty(r)) return;
    // Past a few dozen pieces the whole buffer is sent more cheaply than the list is kept.
    if (changed.size() >= 64) {
        changedAll = true;
        changed.clear();
        return;
    }
    changed.push_back(r);
}

void Surface::TouchDrawn(const RynRect& r) {
    const bool opaque = kindKnown && kind == AlphaKind::Opaque;
    Touch(r);
    if (!opaque) return;
    kindKnown = true;
    kindFromAll = false;
    kindFrom.clear();
}

namespace {

// An opaque or empty stretch shorter than this is drawn more cheaply inside the blended run
// around it than as a run of its own.
constexpr int32_t kOwnRun = 16;

// Adds a run to the row's runs (from out[rowStart]), joined to the last one when it goes on
// from it with the same kind.
void PushRun(std::vector<PackedRun>& out, size_t rowStart, int32_t x, int32_t n, uint32_t at, uint16_t kind) {
    if (n <= 0) return;
    if (out.size() > rowStart) {
        PackedRun& last = out.back();
        if (last.kind == kind && last.x + last.n == x && last.at + last.n == at && last.n + n <= 0xFFFF) {
            last.n = static_cast<uint16_t>(last.n + n);
            return;
        }
    }
    PackedRun r{};
    r.x = static_cast<uint16_t>(x);
    r.kind = kind;
    r.n = static_cast<uint16_t>(n);
    r.at = at;
    out.push_back(r);
}

uint16_t KindCode(AlphaKind k) {
    return static_cast<uint16_t>(k);
}

} // namespace

void AppendKindRuns(const uint32_t* p, int32_t x, int32_t n, uint32_t at, bool keepEmpty, size_t rowStart,
                    std::vector<PackedRun>& out) {
    // The run of mixed pixels open, [from, to): whether it holds soft pixels or empty ones,
    // and whether an empty stretch waits after it (left out unless more of it follows).
    int32_t from = -1, to = 0;
    bool soft = false, holes = false, gap = false;
    auto flush = [&] {
        if (from >= 0) {
            const AlphaKind k = soft ? AlphaKind::Blended : holes ? AlphaKind::Binary : AlphaKind::Opaque;
            PushRun(out, rowStart, x + from, to - from, at + uint32_t(from), KindCode(k));
        }
        from = -1;
        gap = false;
    };
    auto open = [&](int32_t i) {
        if (from >= 0) return;
        from = i;
        soft = holes = gap = false;
    };
    for (int32_t i = 0; i < n;) {
        const uint32_t a = p[i] >> 24;
        int32_t j = i + 1;
        if (a == 0 || a == 255) {
            while (j < n && (p[j] >> 24) == a)
                ++j;
        } else {
            while (j < n && (p[j] >> 24) - 1u < 254u)
                ++j;
        }
        const int32_t len = j - i;
        if (a == 0) {
            if (len >= kOwnRun || (from < 0 && !keepEmpty)) {
                flush();
                if (keepEmpty) PushRun(out, rowStart, x + i, len, at + uint32_t(i), kEmptyRun);
            } else if (keepEmpty) {
                open(i);
                holes = true;
                to = j;
            } else {
                gap = true;
            }
        } else if (a == 255 && len >= kOwnRun) {
            flush();
            PushRun(out, rowStart, x + i, len, at + uint32_t(i), KindCode(AlphaKind::Opaque));
        } else {
            open(i);
            holes |= gap;
            gap = false;
            soft |= a != 255;
            to = j;
        }
        i = j;
    }
    flush();
}

namespace {

// A whole picture's runs by kind, every row looked at.
std::unique_ptr<const RunRows> WholeRuns(const Surface& s) {
    auto r = std::make_unique<RunRows>();
    r->rowRuns.reserve(static_cast<size_t>(s.height) + 1);
    for (int32_t y = 0; y < s.height; ++y) {
        const size_t start = r->runs.size();
        r->rowRuns.push_back(static_cast<uint32_t>(start));
        AppendKindRuns(s.Row(y), 0, s.width, uint32_t(y) * uint32_t(s.width), false, start, r->runs);
    }
    r->rowRuns.push_back(static_cast<uint32_t>(r->runs.size()));
    r->runs.shrink_to_fit();
    return r;
}

// The runs of a picture whose pixels changed only in `changed`: the rest of each row keeps
// the runs it had (`old`, or one opaque run a row when null), cut at the changes. A cut run
// keeps its kind, which holds for any part of it.
std::unique_ptr<const RunRows> SplicedRuns(const Surface& s, const RunRows* old,
                                           const std::vector<RynRect>& changed) {
    std::vector<RynRect> cs;
    for (const RynRect& r : changed) {
        const RynRect c = Intersect(r, RynRect{0, 0, s.width, s.height});
        if (!IsEmpty(c)) cs.push_back(c);
    }
    auto out = std::make_unique<RunRows>();
    out->rowRuns.reserve(static_cast<size_t>(s.height) + 1);
    out->runs.reserve(old ? old->runs.size() + 16 : static_cast<size_t>(s.height));
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t y = 0; y < s.height; ++y) {
        const size_t start = out->runs.size();
        out->rowRuns.push_back(static_cast<uint32_t>(start));
        const uint32_t rowAt = uint32_t(y) * uint32_t(s.width);
        auto keep = [&](int32_t a, int32_t b) {
            if (a >= b) return;
            if (!old) {
                PushRun(out->runs, start, a, b - a, rowAt + uint32_t(a), KindCode(AlphaKind::Opaque));
                return;
            }
            for (uint32_t k = old->rowRuns[size_t(y)]; k < old->rowRuns[size_t(y) + 1]; ++k) {
                const PackedRun& r = old->runs[k];
                const int32_t l = std::max<int32_t>(r.x, a), e = std::min<int32_t>(r.x + r.n, b);
                if (l < e) PushRun(out->runs, start, l, e - l, r.at + uint32_t(l - r.x), r.kind);
            }
        };
        spans.clear();
        for (const RynRect& c : cs)
            if (c.top <= y && y < c.bottom) spans.emplace_back(c.left, c.right);
        std::sort(spans.begin(), spans.end());
        int32_t pos = 0;
        for (size_t k = 0; k < spans.size();) {
            const int32_t a = spans[k].first;
            int32_t b = spans[k].second;
            for (++k; k < spans.size() && spans[k].first <= b; ++k)
                b = std::max(b, spans[k].second);
            keep(pos, a);
            AppendKindRuns(s.Row(y) + a, a, b - a, rowAt + uint32_t(a), false, start, out->runs);
            pos = b;
        }
        keep(pos, s.width);
    }
    out->rowRuns.push_back(static_cast<uint32_t>(out->runs.size()));
    return out;
}

// A packed picture's runs cut by kind: they still hold every pixel kept, in the same order.
void CutByKind(PackedPixels& p) {
    std::vector<PackedRun> runs;
    runs.reserve(p.runs.size());
    const size_t rows = p.rowRuns.size() - 1;
    for (size_t y = 0; y < rows; ++y) {
        const uint32_t first = p.rowRuns[y], last = p.rowRuns[y + 1];
        p.rowRuns[y] = static_cast<uint32_t>(runs.size());
        const size_t start = runs.size();
        for (uint32_t k = first; k < last; ++k) {
            const PackedRun& r = p.runs[k];
            AppendKindRuns(p.pixels.data() + r.at, r.x, r.n, r.at, true, start, runs);
        }
    }
    p.rowRuns[rows] = static_cast<uint32_t>(runs.size());
    p.runs = std::move(runs);
}

// The runs of a packed picture laid out whole, `width` to a row.
std::unique_ptr<const RunRows> RunsLaidOut(const PackedPixels& p, int32_t width) {
    auto out = std::make_unique<RunRows>();
    const size_t rows = p.rowRuns.size() - 1;
    out->rowRuns.reserve(rows + 1);
    out->runs.reserve(p.runs.size());
    for (size_t y = 0; y < rows; ++y) {
        const size_t start = out->runs.size();
        out->rowRuns.push_back(static_cast<uint32_t>(start));
        for (uint32_t k = p.rowRuns[y]; k < p.rowRuns[y + 1]; ++k) {
            const PackedRun& r = p.runs[k];
            if (r.kind != kEmptyRun)
                PushRun(out->runs, start, r.x, r.n, uint32_t(y) * uint32_t(width) + r.x, r.kind);
        }
    }
    out->rowRuns.push_back(static_cast<uint32_t>(out->runs.size()));
    return out;
}

} // namespace

AlphaKind Surface::Kind() {
    // The buffers are copied as they are; their alpha means nothing.
    if (isBuffer) return AlphaKind::Opaque;
    if (kindKnown || packed) return kind;
    const AlphaKind before = kind;
    bool allOpaque = true;
    bool binary = true;
    auto scan = [&](const uint32_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = p[i] >> 24;
            allOpaque &= a == 255;
            binary &= a == 255 || a == 0;
        }
    };
    if (kindFromAll) {
        scan(pixels.data(), pixels.size());
    } else {
        // The rest is as the kind found before says: the changed parts can only add to it. A
        // kind found too general this way draws the same pixels, only by a slower path.
        allOpaque = kind == AlphaKind::Opaque;
        binary = kind != AlphaKind::Blended;
        for (const RynRect& r : kindFrom) {
            const RynRect c = Intersect(r, RynRect{0, 0, width, height});
            if (!binary) break;
            for (int32_t y = c.top; y < c.bottom; ++y)
                scan(Row(y) + c.left, static_cast<size_t>(c.right - c.left));
        }
    }
    kind = allOpaque ? AlphaKind::Opaque : binary ? AlphaKind::Binary : AlphaKind::Blended;
    if (kind == AlphaKind::Opaque)
        runs.reset(); // each row one copy
    else if (kindFromAll || (!runs && before != AlphaKind::Opaque))
        runs = WholeRuns(*this);
    else
        runs = SplicedRuns(*this, before == AlphaKind::Opaque ? nullptr : runs.get(), kindFrom);
    kindKnown = true;
    kindFromAll = false;
    kindFrom.clear();
    return kind;
}

namespace {

// Empty stretches shorter than this cost less inside a run than as a run of their own.
constexpr int32_t kGap = 8;

// Appends one row's runs.
void PackRow(const uint32_t* row, int32_t w, PackedPixels& p) {
    p.rowRuns.push_back(static_cast<uint32_t>(p.runs.size()));
    int32_t x = 0;
    while (x < w) {
        while (x < w && row[x] == 0)
            ++x;
        if (x == w) break;
        const int32_t start = x;
        int32_t end = x;
        while (x < w) {
            if (row[x] != 0) {
                end = ++x;
                continue;
            }
            int32_t z = x;
            while (z < w && row[z] == 0 && z - x < kGap)
                ++z;
            if (z == w || z - x >= kGap) break;
            x = z;
        }
        PackedRun run{};
        run.x = static_cast<uint16_t>(start);
        run.kind = KindCode(AlphaKind::Blended); // cut by kind once the picture is whole
        run.n = static_cast<uint16_t>(end - start);
        run.at = static_cast<uint32_t>(p.pixels.size());
        p.runs.push_back(run);
        p.pixels.insert(p.pixels.end(), row + start, row + end);
        x = end;
    }
}

// Packing pays only when it saves a good part; drawing from runs costs a little per row.
bool PackingPays(const PackedPixels& p, size_t pixels) {
    const size_t bytes = p.pixels.size() * sizeof(uint32_t) + p.runs.size() * sizeof(PackedRun) +
                         (p.rowRuns.size() + 1) * sizeof(uint32_t);
    return bytes * 4 <= pixels * sizeof(uint32_t) * 3;
}

// The rows packed so far laid out whole into `out`, which has the picture's size.
void UnpackRows(const PackedPixels& p, int32_t rows, Surface& out) {
    for (int32_t y = 0; y < rows; ++y)
        for (uint32_t r = p.rowRuns[size_t(y)]; r < p.rowRuns[size_t(y) + 1]; ++r) {
            const PackedRun& run = p.runs[r];
            std::memcpy(out.Row(y) + run.x, p.pixels.data() + run.at, size_t(run.n) * sizeof(uint32_t));
        }
}

void Keep(PackedPixels&& p, Surface& s) {
    CutByKind(p);
    p.runs.shrink_to_fit();
    p.pixels.shrink_to_fit();
    s.packed = std::make_unique<const PackedPixels>(std::move(p));
}

} // namespace

bool PackPixels(Surface& s) {
    if (s.pixels.empty() || s.Kind() == AlphaKind::Opaque) return false;
    PackedPixels p;
    p.rowRuns.reserve(static_cast<size_t>(s.height) + 1);
    for (int32_t y = 0; y < s.height; ++y)
        PackRow(s.Row(y), s.width, p);
    if (!PackingPays(p, s.pixels.size())) return false;
    p.rowRuns.push_back(static_cast<uint32_t>(p.runs.size()));
    Keep(std::move(p), s);
    s.pixels.Release();
    s.runs.reset();
    return true;
}

RowPacker::RowPacker(Surface& out, int32_t width, int32_t height) : out_(out), w_(width), h_(height) {
    p_.rowRuns.reserve(static_cast<size_t>(height) + 1);
}

bool RowPacker::Add(const uint32_t* row) {
    if (y_ >= h_) return false;
    for (int32_t x = 0; x < w_; ++x) {
        const uint32_t a = row[x] >> 24;
        allOpaque_ &= a == 255;
        binary_ &= a == 255 || a == 0;
    }
    if (whole_) {
        std::memcpy(out_.Row(y_++), row, size_t(w_) * sizeof(uint32_t));
        return true;
    }
    PackRow(row, w_, p_);
    ++y_;
    // Once a good number of rows show that packing will not pay, the rest go in whole.
    if (y_ >= 16 && !PackingPays(p_, size_t(w_) * size_t(y_))) return Spill();
    return true;
}

bool RowPacker::Spill() {
    p_.rowRuns.push_back(static_cast<uint32_t>(p_.runs.size()));
    if (!out_.Allocate(w_, h_, 0)) return false;
    UnpackRows(p_, y_, out_);
    p_ = PackedPixels();
    whole_ = true;
    return true;
}

bool RowPacker::Finish() {
    if (y_ != h_) return false;
    const AlphaKind kind = allOpaque_ ? AlphaKind::Opaque : binary_ ? AlphaKind::Binary : AlphaKind::Blended;
    if (!whole_) {
        if (kind == AlphaKind::Opaque || !PackingPays(p_, size_t(w_) * size_t(h_))) {
            if (!Spill()) return false;
        } else {
            p_.rowRuns.push_back(static_cast<uint32_t>(p_.runs.size()));
            out_.pixels.Release();
            out_.width = w_;
            out_.height = h_;
            Keep(std::move(p_), out_);
        }
    }
    out_.kind = kind;
    out_.kindKnown = true;
    out_.kindFromAll = false;
    out_.kindFrom.clear();
    if (whole_ && kind != AlphaKind::Opaque) out_.runs = WholeRuns(out_);
    return true;
}

void Unpack(Surface& s) {
    if (!s.packed) return;
    DrawQueued();
    const std::unique_ptr<const PackedPixels> p = std::move(s.packed);
    const AlphaKind kind = s.Kind();
    if (!s.Allocate(s.width, s.height, 0)) {
        s.width = s.height = 0;
        s.encoded.reset();
        return;
    }
    UnpackRows(*p, s.height, s);
    s.kind = kind;
    s.kindKnown = true;
    s.runs = RunsLaidOut(*p, s.width);
}

void LockPacked(Surface& s) {
    if (s.lock) {
        ++s.lock->count;
        return;
    }
    if (!s.packed) return;
    DrawQueued();
    auto lock = std::make_unique<PackedLock>();
    lock->kind = s.Kind();
    lock->encoded = s.encoded;
    if (!s.Allocate(s.width, s.height, 0)) return; // Unpack then gives up the picture
    lock->packed = std::move(s.packed);
    UnpackRows(*lock->packed, s.height, s);
    s.kind = lock->kind;
    s.kindKnown = true;
    s.runs = RunsLaidOut(*lock->packed, s.width);
    s.lock = std::move(lock);
}

bool UnlockPacked(Surface& s) {
    if (!s.lock || --s.lock->count > 0) return false;
    const std::unique_ptr<PackedLock> lock = std::move(s.lock);
    const PackedPixels& p = *lock->packed;
    // Unchanged means every pixel of every run as it was and every other pixel still zero.
    for (int32_t y = 0; y < s.height; ++y) {
        const uint32_t* row = s.Row(y);
        int32_t x = 0;
        for (uint32_t r = p.rowRuns[size_t(y)]; r < p.rowRuns[size_t(y) + 1]; ++r) {
            const PackedRun& run = p.runs[r];
            for (; x < run.x; ++x)
                if (row[x]) return false;
            if (std::memcmp(row + run.x, p.pixels.data() + run.at, size_t(run.n) * sizeof(uint32_t)) != 0)
                return false;
            x = run.x + run.n;
        }
        for (; x < s.width; ++x)
            if (row[x]) return false;
    }
    DrawQueued();
    s.pixels.Release();
    s.runs.reset();
    s.packed = std::move(lock->packed);
    s.encoded = lock->encoded;
    s.kind = lock->kind;
    s.kindKnown = true;
    s.kindFromAll = false;
    s.kindFrom.clear();
    return true;
}

uint32_t Surface::OwnBlend() const {
    const uint32_t mode = (flags >> 24) & 7;
    return mode >= RYN_BLEND_NORMAL && mode <= RYN_BLEND_LAST ? mode : RYN_BLEND_NORMAL;
}

bool IsEmpty(const RynRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

RynRect Intersect(const RynRect& a, const RynRect& b) {
    return RynRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

RynRect Bounds(const RynRect& a, const RynRect& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RynRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

namespace {

// The parts of `r` outside `cut`, appended to `out` (at most four bands).
void Difference(const RynRect& r, const RynRect& cut, std::vector<RynRect>& out) {
    const RynRect in = Intersect(r, cut);
    if (IsEmpty(in)) {
        out.push_back(r);
        return;
    }
    if (r.top < in.top) out.push_back({r.left, r.top, r.right, in.top});
    if (in.bottom < r.bottom) out.push_back({r.left, in.bottom, r.right, r.bottom});
    if (r.left < in.left) out.push_back({r.left, in.top, in.left, in.bottom});
    if (in.right < r.right) out.push_back({in.right, in.top, r.right, in.bottom});
}

} // namespace

void Region::Add(const RynRect& r) {
    if (IsEmpty(r)) return;
    indexed_ = false;
    // Only the parts not yet covered are added, so the rectangles stay disjoint and no pixel
    // is drawn twice through the region.
    std::vector<RynRect> pieces{r};
    std::vector<RynRect> next;
    for (const RynRect& e : rects) {
        next.clear();
        for (const RynRect& p : pieces)
            Difference(p, e, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void Region::Index() const {
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const RynRect& e : rects) {
        if (IsEmpty(e)) continue;
        top = std::min(top, e.top);
        bottom = std::max(bottom, e.bottom);
    }
    bandTop_ = bottom > top ? top : 0;
    const int64_t bands = bottom > top ? ((int64_t(bottom) - top - 1) >> kBandShift) + 1 : 1;
    bandFirst_.assign(size_t(bands) + 1, 0);
    // Counted first, then laid out by band, each band's rectangles in the region's order.
    auto span = [this](const RynRect& e) {
        return std::pair<size_t, size_t>{size_t((int64_t(e.top) - bandTop_) >> kBandShift),
                                         size_t((int64_t(e.bottom) - 1 - bandTop_) >> kBandShift)};
    };
    for (const RynRect& e : rects) {
        if (IsEmpty(e)) continue;
        const auto [a, b] = span(e);
        for (size_t k = a; k <= b; ++k)
            ++bandFirst_[k + 1];
    }
    for (size_t k = 1; k < bandFirst_.size(); ++k)
        bandFirst_[k] += bandFirst_[k - 1];
    bandRects_.assign(bandFirst_.back(), 0);
    std::vector<uint32_t> at(bandFirst_.begin(), bandFirst_.end() - 1);
    for (uint32_t i = 0; i < rects.size(); ++i) {
        if (IsEmpty(rects[i])) continue;
        const auto [a, b] = span(rects[i]);
        for (size_t k = a; k <= b; ++k)
            bandRects_[at[k]++] = i;
    }
    indexed_ = true;
}

void Region::Subtract(const RynRect& r) {
    if (IsEmpty(r)) return;
    indexed_ = false;
    std::vector<RynRect> next;
    next.reserve(rects.size());
    for (const RynRect& e : rects)
        Difference(e, r, next);
    rects.swap(next);
}

const std::vector<RynRect>& ClipRects(int32_t target, const Surface& surface, const RynRect* extra) {
    Library& lib = Lib();
    std::vector<RynRect>& out = lib.scratchClips;
    out.clear();
    RynRect bounds{0, 0, surface.width, surface.height};
    if (extra) bounds = Intersect(bounds, *extra);
    if (IsEmpty(bounds)) return out;
    const bool buffer = target == RYN_BACK_BUFFER || target == RYN_FRONT_BUFFER;
    if ((!buffer && lib.clipMode != RYN_CLIP_LAYER) || lib.clipMode == RYN_CLIP_NONE) {
        out.push_back(bounds);
        return out;
    }
    const RynRect limit = Intersect(bounds, lib.clipRect);
    if (IsEmpty(limit)) return out;
    auto clipper = lib.clippers.find(lib.activeClipper);
    const bool region = lib.clipMode == RYN_CLIP_REGION || lib.clipMode == RYN_CLIP_LAYER;
    if (!region || clipper == lib.clippers.end()) {
        out.push_back(limit);
        return out;
    }
    clipper->second.ForEachMeeting(limit,
                                   [&out, &limit](const RynRect& r) { out.push_back(Intersect(r, limit)); });
    return out;
}

// Pixel arithmetic. Weights run 0..256 so that alpha 255 copies exactly and 0 keeps exactly.
namespace {

inline uint32_t Weight(uint32_t a) {
    return a + (a >> 7);
}

inline uint32_t Lerp(uint32_t d, uint32_t s, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((s & 0x00FF00FFu) * w + (d & 0x00FF00FFu) * iw) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((s >> 8) & 0x00FF00FFu) * w + ((d >> 8) & 0x00FF00FFu) * iw) & 0xFF00FF00u;
    return rb | ag;
}

// Normal alpha blending; the result's alpha is the source's over the destination's.
inline uint32_t Over(uint32_t d, uint32_t s) {
    return Lerp(d, s | 0xFF000000u, Weight(s >> 24));
}

inline uint32_t Modulate(uint32_t s, uint32_t c) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (s >> shift) & 0xFF;
        const uint32_t k = (c >> shift) & 0xFF;
        out |= ((x * Weight(k)) >> 8) << shift;
    }
    return out;
}

inline uint32_t PerChannel(uint32_t d, uint32_t s, uint32_t blend) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t x = (d >> shift) & 0xFF;
        const uint32_t y = (s >> shift) & 0xFF;
        uint32_t r = 0;
        if (blend == RYN_BLEND_MULTIPLY)
            r = (x * Weight(y)) >> 8;
        else if (blend == RYN_BLEND_ADD)
            r = std::min<uint32_t>(255, x + y);
        else if (blend == RYN_BLEND_MODULATE2X)
            r = std::min<uint32_t>(255, (x * y) >> 7);
        else
            r = (x + y) >> 1;
        out |= r << shift;
    }
    return out | (d & 0xFF000000u);
}

void SpanCopy(uint32_t* dst, const uint32_t* src, int32_t n) {
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
}

// Colour-keyed and one-bit sources: a pixel is either taken or left.
void SpanSelect(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
        const __m128i r = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
    }
#endif
    for (; i < n; ++i)
        dst[i] = (src[i] >> 24) ? src[i] : dst[i];
}

void SpanOver(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i w256 = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Sprites are mostly opaque inside and empty around: such pixels are copied or left,
        // which is what the blend gives them exactly.
        const int alphaMask = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), alphaBits));
        if (alphaMask == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), zero)) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i so = _mm_or_si128(s, alphaBits);
        __m128i lo, hi;
        {
            const __m128i s16 = _mm_unpacklo_epi8(so, zero);
            const __m128i d16 = _mm_unpacklo_epi8(d, zero);
            __m128i a = _mm_unpacklo_epi8(s, zero);
            a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF);
            const __m128i w = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
            const __m128i iw = _mm_sub_epi16(w256, w);
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, w), _mm_mullo_epi16(d16, iw)), 8);
        }
        {
            const __m128i s16 = _mm_unpackhi_epi8(so, zero);
            const __m128i d16 = _mm_unpackhi_epi8(d, zero);
            __m128i a = _mm_unpackhi_epi8(s, zero);
            a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF);
            const __m128i w = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
            const __m128i iw = _mm_sub_epi16(w256, w);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, w), _mm_mullo_epi16(d16, iw)), 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = Over(dst[i], src[i]);
}

} // namespace

uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t blend) {
    const uint32_t a = s >> 24;
    if (blend == RYN_BLEND_NORMAL || blend == RYN_BLEND_TEXTURE) return Over(d, s);
    if (a == 0) return d;
    if (blend == RYN_BLEND_ADD) {
        // Add scales the source by its alpha instead of mixing.
        return PerChannel(d, Modulate(s, 0xFF000000u | (a << 16) | (a << 8) | a), RYN_BLEND_ADD);
    }
    const uint32_t mixed = PerChannel(d, s, blend);
    return (Lerp(d, mixed, Weight(a)) & 0x00FFFFFFu) | (d & 0xFF000000u);
}

void SpanDraw(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t blend, uint32_t colour,
              AlphaKind kind) {
    if (n <= 0) return;
    const bool normal = blend == RYN_BLEND_NORMAL || blend == RYN_BLEND_TEXTURE;
    if (normal && colour == 0xFFFFFFFFu) {
        switch (kind) {
        case AlphaKind::Opaque:
            SpanCopy(dst, src, n);
            return;
        case AlphaKind::Binary:
            SpanSelect(dst, src, n);
            return;
        case AlphaKind::Blended:
            SpanOver(dst, src, n);
            return;
        }
    }
    if (normal) {
        // Tinted or faded: modulate into a row of its own, then blend it in one pass.
        uint32_t tmp[256];
        for (int32_t done = 0; done < n;) {
            const int32_t chunk = std::min<int32_t>(256, n - done);
            for (int32_t i = 0; i < chunk; ++i)
                tmp[i] = Modulate(src[done + i], colour);
            SpanOver(dst + done, tmp, chunk);
            done += chunk;
        }
        return;
    }
    const bool white = colour == 0xFFFFFFFFu;
    if (white && blend == RYN_BLEND_MODULATE2X && kind == AlphaKind::Opaque) {
        // A picture of light laid over a whole scene: each channel on its own, as BlendPixel.
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t d = dst[i], s = src[i];
            const uint32_t r = std::min<uint32_t>(255, (((d >> 16) & 0xFF) * ((s >> 16) & 0xFF)) >> 7);
            const uint32_t g = std::min<uint32_t>(255, (((d >> 8) & 0xFF) * ((s >> 8) & 0xFF)) >> 7);
            const uint32_t b = std::min<uint32_t>(255, ((d & 0xFF) * (s & 0xFF)) >> 7);
            dst[i] = (d & 0xFF000000u) | r << 16 | g << 8 | b;
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t s = white ? src[i] : Modulate(src[i], colour);
        dst[i] = BlendPixel(dst[i], s, blend);
    }
}

void SpanDrawFrom(uint32_t* dst, const Surface& src, int32_t x, int32_t y, int32_t n, uint32_t blend,
                  uint32_t colour, AlphaKind kind) {
    const RunRows* rows = src.packed ? src.packed.get() : src.kindKnown ? src.runs.get() : nullptr;
    if (!rows) {
        SpanDraw(dst, src.Row(y) + x, n, blend, colour, kind);
        return;
    }
    const uint32_t* pixels = src.packed ? src.packed->pixels.data() : src.pixels.data();
    const PackedRun* first = rows->runs.data() + rows->rowRuns[size_t(y)];
    const PackedRun* last = rows->runs.data() + rows->rowRuns[size_t(y) + 1];
    const PackedRun* r =
        std::partition_point(first, last, [x](const PackedRun& run) { return run.x + run.n <= x; });
    const int32_t end = x + n;
    // Each run by its own kind: opaque ones copied, what lies between them left as it is.
    for (; r != last && r->x < end; ++r) {
        if (r->kind == kEmptyRun) continue;
        const int32_t a = std::max<int32_t>(r->x, x), b = std::min<int32_t>(r->x + r->n, end);
        SpanDraw(dst + (a - x), pixels + r->at + (a - r->x), b - a, blend, colour, r->Kind());
    }
}

void SpanFill(uint32_t* dst, int32_t n, uint32_t blend, uint32_t colour) {
    if (n <= 0) return;
    const bool normal = blend == RYN_BLEND_NORMAL || blend == RYN_BLEND_TEXTURE;
    const uint32_t a = colour >> 24;
    if (normal && a == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    if (a == 0) return;
    if (normal) {
        const uint32_t w = Weight(a);
        const uint32_t s = colour | 0xFF000000u;
        for (int32_t i = 0; i < n; ++i)
            dst[i] = Lerp(dst[i], s, w);
        return;
    }
    // With one colour every other blend works on each channel by itself and keeps the
    // destination's alpha: a table per channel gives the same values as BlendPixel.
    struct ChannelTables {
        uint32_t colour = 0, blend = 0;
        bool ready = false;
        uint8_t out[3][256];
    };
    thread_local ChannelTables t;
    if (!t.ready || t.colour != colour || t.blend != blend) {
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t p = BlendPixel(0xFF000000u | x << 16 | x << 8 | x, colour, blend);
            t.out[0][x] = static_cast<uint8_t>(p >> 16);
            t.out[1][x] = static_cast<uint8_t>(p >> 8);
            t.out[2][x] = static_cast<uint8_t>(p);
        }
        t.colour = colour;
        t.blend = blend;
        t.ready = true;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t d = dst[i];
        dst[i] = (d & 0xFF000000u) | uint32_t(t.out[0][(d >> 16) & 0xFF]) << 16 |
                 uint32_t(t.out[1][(d >> 8) & 0xFF]) << 8 | t.out[2][d & 0xFF];
    }
}

uint32_t EffectiveBlend(const Surface* src) {
    const Library& lib = Lib();
    if (lib.blendMode >= RYN_BLEND_NORMAL && lib.blendMode <= RYN_BLEND_LAST) return lib.blendMode;
    return src && !src->isBuffer ? src->OwnBlend() : RYN_BLEND_NORMAL;
}

namespace {

// A few workers that draw pieces of one large draw call beside the calling thread: each
// thread takes the next piece not yet taken, so a piece heavier than the others, or a worker
// late to wake on a busy machine, holds up no one; the call returns when every piece is done.
// A worker still asleep when the last piece is taken is not waited for.
class RowPool {
public:
    ~RowPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // fn(i) for every i in [0, count), each on one thread.
    void RunEach(int32_t count, const std::function<void(int32_t)>& fn) {
        if (threads_.empty()) Start();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &fn;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            ++generation_;
        }
        wake_.notify_all();
        Take(fn);
        std::unique_lock<std::mutex> lock(mutex_);
        // Every piece is taken: those not drawn here are with a worker still at it.
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

    bool Usable() {
        if (threads_.empty()) Start();
        return !threads_.empty();
    }

    int32_t Threads() const { return static_cast<int32_t>(threads_.size()) + 1; }

private:
    void Take(const std::function<void(int32_t)>& fn) {
        for (int32_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
             i = next_.fetch_add(1, std::memory_order_relaxed))
            fn(i);
    }

    void Start() {
        if (started_) return;
        started_ = true;
        // Memory bandwidth, not arithmetic, limits these loops; a few threads reach it.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned workers = cores > 1 ? std::min(cores - 1, 3u) : 0u;
        for (unsigned i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(); });
    }

    void Work() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            const std::function<void(int32_t)>* job = job_;
            if (!job) continue; // woke after the call was over
            ++busy_;
            lock.unlock();
            Take(*job);
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Set under the mutex before the workers are woken, read by them after they took it.
    const std::function<void(int32_t)>* job_ = nullptr;
    int32_t count_ = 0;
    std::atomic<int32_t> next_{0};
    int32_t busy_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    bool started_ = false;
};

RowPool& Pool() {
    static RowPool pool;
    return pool;
}

} // namespace

bool PoolUsable() {
    return Pool().Usable();
}

void RunPieces(int32_t count, const std::function<void(int32_t)>& fn) {
    Pool().RunEach(count, fn);
}

void ForRows(int32_t top, int32_t bottom, int64_t pixelsPerRow,
             const std::function<void(int32_t, int32_t)>& fn) {
    if (top >= bottom) return;
    const int64_t rows = int64_t(bottom) - top;
    if (rows < 8 || rows * pixelsPerRow < 256 * 1024 || !Pool().Usable()) {
        fn(top, bottom);
        return;
    }
    const int32_t parts = Pool().Threads();
    Pool().RunEach(parts, [&](int32_t i) {
        fn(static_cast<int32_t>(top + rows * i / parts), static_cast<int32_t>(top + rows * (i + 1) / parts));
    });
}

namespace {

// A sprite draw waiting in the queue: one clip rectangle of it. Source row y + dy, column
// x + dx is drawn onto destination row y, column x.
struct QueuedDraw {
    Surface* dst;
    const Surface* src;
    RynRect area;
    int32_t dx, dy;
    uint32_t blend, colour;
    AlphaKind kind;
};

std::vector<QueuedDraw>& Queue() {
    static std::vector<QueuedDraw> queue;
    return queue;
}

} // namespace

void SettleFill(const RynRect* within) {
    Library& lib = Lib();
    if (lib.pendingFill.rects.empty()) return;
    Surface& back = lib.back;
    RynRect bounds{0, 0, back.width, back.height};
    if (within) bounds = Intersect(bounds, *within);
    const uint32_t colour = lib.pendingColour;
    for (const RynRect& r : lib.pendingFill.rects) {
        const RynRect c = Intersect(r, bounds);
        if (IsEmpty(c)) continue;
        ForRows(c.top, c.bottom, c.right - c.left, [&](int32_t top, int32_t bottom) {
            for (int32_t y = top; y < bottom; ++y)
                std::fill(back.Row(y) + c.left, back.Row(y) + c.right, colour);
        });
    }
    if (within)
        lib.pendingFill.Subtract(*within);
    else
        lib.pendingFill.Clear();
}

void DrawQueued() {
    std::vector<QueuedDraw>& queue = Queue();
    if (queue.empty()) return;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    int64_t pixels = 0;
    for (const QueuedDraw& q : queue) {
        top = std::min(top, q.area.top);
        bottom = std::max(bottom, q.area.bottom);
        pixels += int64_t(q.area.right - q.area.left) * (q.area.bottom - q.area.top);
    }
    auto draw = [](const QueuedDraw& q, int32_t from, int32_t to) {
        const int32_t a = std::max(q.area.top, from), b = std::min(q.area.bottom, to);
        const int32_t n = q.area.right - q.area.left;
        for (int32_t y = a; y < b; ++y)
            SpanDrawFrom(q.dst->Row(y) + q.area.left, *q.src, q.area.left + q.dx, y + q.dy, n, q.blend,
                         q.colour, q.kind);
    };
    const int64_t rows = int64_t(bottom) - top;
    if (rows < 8 || pixels < 256 * 1024 || !PoolUsable()) {
        for (const QueuedDraw& q : queue)
            draw(q, top, bottom);
        queue.clear();
        return;
    }
    // The rows in bands of a few each, every band with the draws that meet it in the order
    // they were asked for: each pixel sees its draws in that order, whichever thread draws
    // its band. Bands are many more than threads, so that the threads share the work evenly
    // however it lies over the rows.
    constexpr int32_t kBandRows = 16;
    const int32_t bands = static_cast<int32_t>((rows + kBandRows - 1) / kBandRows);
    static std::vector<uint32_t> first, items, at; // drawn on the game thread only
    first.assign(size_t(bands) + 1, 0);
    auto bandOf = [top](int32_t y) { return static_cast<size_t>((int64_t(y) - top) / kBandRows); };
    for (const QueuedDraw& q : queue)
        for (size_t b = bandOf(q.area.top), e = bandOf(q.area.bottom - 1); b <= e; ++b)
            ++first[b + 1];
    for (size_t b = 1; b < first.size(); ++b)
        first[b] += first[b - 1];
    items.resize(first.back());
    at.assign(first.begin(), first.end() - 1);
    for (uint32_t i = 0; i < queue.size(); ++i)
        for (size_t b = bandOf(queue[i].area.top), e = bandOf(queue[i].area.bottom - 1); b <= e; ++b)
            items[at[b]++] = i;
    RunPieces(bands, [&](int32_t band) {
        const int32_t from = static_cast<int32_t>(top + int64_t(band) * kBandRows);
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(bottom, int64_t(from) + kBandRows));
        for (uint32_t k = first[size_t(band)]; k < first[size_t(band) + 1]; ++k)
            draw(queue[items[k]], from, to);
    });
    queue.clear();
}

bool DrawRect(Surface& src, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
              int32_t height, uint32_t blend, uint32_t colour, const RynRect* extraClip, bool mayQueue) {
    Library& lib = Lib();
    // The fill waiting in the back buffer is settled below, unless this draw covers it.
    Surface* dst = lib.dest == RYN_BACK_BUFFER ? BackKeepingFill() : Target(lib.dest);
    // Only pictures drawn into the back buffer wait; anything else reads or writes pixels now.
    const bool queued = mayQueue && dst && dst == &lib.back && !src.isBuffer;
    if (mayQueue && !queued) DrawQueued();
    if (!dst || width <= 0 || height <= 0) return false;
    // Keep the source rectangle inside the source, moving the destination along.
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<int64_t>(w, src.width - sx);
    h = std::min<int64_t>(h, src.height - sy);
    if (w <= 0 || h <= 0) return true;
    if (dx > INT32_MAX || dy > INT32_MAX || dx + w < INT32_MIN || dy + h < INT32_MIN) return true;
    const RynRect area{static_cast<int32_t>(std::max<int64_t>(dx, INT32_MIN)),
                       static_cast<int32_t>(std::max<int64_t>(dy, INT32_MIN)),
                       static_cast<int32_t>(std::min<int64_t>(dx + w, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(dy + h, INT32_MAX))};
    // Only the pieces of the clipping that the picture covers: a region of many rectangles
    // leaves few for each small picture, and most pictures of a frame none at all.
    const RynRect within = extraClip ? Intersect(*extraClip, area) : area;
    const std::vector<RynRect>& clips = ClipRects(lib.dest, *dst, &within);
    if (clips.empty()) return true;
    const AlphaKind kind = src.Kind();
    if (dst == &lib.back && !lib.pendingFill.rects.empty()) {
        // An opaque picture copied as it is leaves nothing of the fill under it. (A draw from
        // the back buffer has made the fill when it looked the buffer up as its source.)
        const bool covers = !src.isBuffer && !src.packed && kind == AlphaKind::Opaque &&
                            colour == 0xFFFFFFFFu &&
                            (blend == RYN_BLEND_NORMAL || blend == RYN_BLEND_TEXTURE);
        if (!covers) {
            for (const RynRect& clip : clips)
                SettleFill(&clip);
        } else {
            for (const RynRect& clip : clips)
                lib.pendingFill.Subtract(Intersect(clip, area));
        }
    }
    // Drawing a surface onto itself reads from a copy of the source rectangle, so that no row
    // is read after it was drawn over.
    std::unique_ptr<Surface> copy;
    const Surface* from = &src;
    if (&src == dst) {
        copy = std::make_unique<Surface>();
        if (!copy->Allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 0)) return false;
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(copy->Row(static_cast<int32_t>(y)), src.Row(static_cast<int32_t>(sy + y)) + sx,
                        static_cast<size_t>(w) * sizeof(uint32_t));
        from = copy.get();
        sx = sy = 0;
    }
    RynRect drawn{};
    if (queued) {
        for (const RynRect& clip : clips) {
            const RynRect c = Intersect(clip, area);
            if (IsEmpty(c)) continue;
            drawn = Bounds(drawn, c);
            Queue().push_back(QueuedDraw{dst, from, c, static_cast<int32_t>(sx - dx),
                                         static_cast<int32_t>(sy - dy), blend, colour, kind});
        }
        if (src.isBuffer)
            dst->Touch(drawn);
        else
            dst->TouchDrawn(drawn);
        return true;
    }
    for (const RynRect& clip : clips) {
        const RynRect c = Intersect(clip, area);
        if (IsEmpty(c)) continue;
        drawn = Bounds(drawn, c);
        const int32_t n = c.right - c.left;
        ForRows(c.top, c.bottom, n, [&](int32_t top, int32_t bottom) {
            for (int32_t y = top; y < bottom; ++y) {
                // Narrow rows lie a page or more apart: ask for the rows ahead early.
                if (n <= 64 && y + 4 < bottom) {
                    const uint32_t* ahead = dst->Row(y + 4) + c.left;
                    __builtin_prefetch(ahead, 1);
                    __builtin_prefetch(ahead + n - 1, 1);
                }
                SpanDrawFrom(dst->Row(y) + c.left, *from, static_cast<int32_t>(sx + (c.left - dx)),
                             static_cast<int32_t>(sy + (y - dy)), n, blend, colour, kind);
            }
        });
    }
    if (src.isBuffer)
        dst->Touch(drawn);
    else
        dst->TouchDrawn(drawn);
    return true;
}

} // namespace ryn
