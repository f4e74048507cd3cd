#include "foundation/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace ravlo {

namespace {

// Longest record body BIFF8 allows; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;

constexpr quint16 RecBof = 0x0809, RecEof = 0x000A, RecCodepage = 0x0042, RecWindow1 = 0x003D,
                  RecFont = 0x0031, RecXf = 0x00E0, RecStyle = 0x0293, RecBoundSheet = 0x0085,
                  RecSst = 0x00FC, RecContinue = 0x003C, RecExtSst = 0x00FF,
                  RecDefaultRowHeight = 0x0225, RecWsBool = 0x0081, RecDimensions = 0x0200,
                  RecLabelSst = 0x00FD, RecWindow2 = 0x023E;

constexpr quint16 CellXf = 15;     // the built-in default cell format
constexpr quint16 HeaderXf = 16;   // our one extra format: bold font

inline void put16(char *p, quint16 v)
{
    qToLittleEndian(v, p);
}

inline void put32(char *p, quint32 v)
{
    qToLittleEndian(v, p);
}

// Growable byte buffer; grow() hands out room to fill in place, without the
// zero-filling a std::vector would do on every record.
class Buffer {
public:
    explicit Buffer(size_t reserve = 0) { reallocate(std::max<size_t>(reserve, 64)); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    const char *data() const { return m_data.get(); }
    char *at(size_t pos) { return m_data.get() + pos; }
    char *grow(size_t n)
    {
        if (m_size + n > m_capacity)
            reallocate(std::max(m_capacity * 2, m_size + n));
        char *p = m_data.get() + m_size;
        m_size += n;
        return p;
    }
    // Adds a record header and returns its zeroed body of len bytes.
    char *record(quint16 id, quint16 len)
    {
        char *p = grow(4 + size_t(len));
        put16(p, id);
        put16(p + 2, len);
        std::memset(p + 4, 0, len);
        return p + 4;
    }

private:
    void reallocate(size_t capacity)
    {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size)
            std::memcpy(bigger.get(), m_data.get(), m_size);
        m_data = std::move(bigger);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

bool isLatin1(QStringView s)
{
    char16_t any = 0;
    for (QChar c : s)
        any |= c.unicode();
    return any < 0x100;
}

// memcpy and memcmp want valid pointers even for no bytes at all, and an empty
// view (a null cell) has none: empty texts copy and compare nothing.
inline void copyUnits(void *to, QStringView from)
{
    if (!from.isEmpty())
        std::memcpy(to, from.utf16(), size_t(from.size()) * 2);
}

void putChars(char *p, QStringView s, bool wide)
{
    const char16_t *u = s.utf16();
    const qsizetype n = s.size();
    if (n == 0) {
        return;
    } else if (!wide) {
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(u[i]);
    } else if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(p, u, size_t(n) * 2);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            put16(p + 2 * i, u[i]);
    }
}

// Appends a ShortXLUnicodeString (8-bit count) for font and sheet names, as
// the last field of the record whose length field is at lenPos.
void putShortString(Buffer &b, size_t lenPos, QStringView s)
{
    const bool wide = !isLatin1(s);
    char *p = b.grow(2 + size_t(s.size()) * (wide ? 2 : 1));
    p[0] = char(s.size());
    p[1] = char(wide ? 1 : 0);
    putChars(p + 2, s, wide);
    put16(b.at(lenPos), quint16(b.size() - lenPos - 2));
}

void putBof(Buffer &b, quint16 substream)
{
    char *p = b.record(RecBof, 16);
    put16(p, 0x0600);        // BIFF8
    put16(p + 2, substream); // 0x0005 globals, 0x0010 worksheet
    put16(p + 4, 0x0DBB);    // build
    put16(p + 6, 0x07CC);    // year
    put32(p + 12, 0x00000006);
}

// The shared string table: SST + CONTINUE records, built while the cells are
// read, and the index that finds a repeated text's entry. A QHash<QString,
// quint32> took three quarters of the export time, so the index is a flat
// open-addressing table of 4-byte slots with a cheap hash (the data is not
// hostile), and it compares a text with its encoded form in the table itself
// rather than keeping a second copy: memory traffic, not arithmetic, is what
// costs here.
class SharedStrings {
public:
    explicit SharedStrings(qsizetype expectedCells)
        : m_out(size_t(std::min<qsizetype>(expectedCells, 1 << 20)) * 16 + 64)
    {
        m_out.record(RecSst, 8);   // cstTotal, cstUnique patched in finish()
        size_t capacity = 1024;
        while (capacity < size_t(std::min<qsizetype>(expectedCells, 1 << 22)))
            capacity *= 2;
        allocateSlots(capacity);
        m_entries.reserve(size_t(std::min<qsizetype>(expectedCells, 1 << 20)));
    }

    static quint32 hashOf(QStringView text)
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ull;
        const char16_t *u = text.utf16();
        const size_t bytes = size_t(text.size()) * 2;
        quint64 h = k ^ bytes;
        if (bytes >= 8) {
            // Whole 8-byte words, the last one overlapping the one before.
            const char *p = reinterpret_cast<const char *>(u);
            const char *last = p + bytes - 8;
            quint64 v;
            for (; p < last; p += 8) {
                std::memcpy(&v, p, 8);
                h = (h ^ v) * k;
                h ^= h >> 29;
            }
            std::memcpy(&v, last, 8);
            h = (h ^ v) * k;
        } else {
            quint64 v = 0;
            for (qsizetype i = 0; i < text.size(); ++i)
                v = (v << 16) | u[i];
            h = (h ^ v) * k;
        }
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return quint32(h ^ (h >> 32));
    }

    // Starts loading the slot a text with this hash is looked up in, so
    // several lookups wait for memory together.
    void prefetch(quint32 hash) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(&m_slots[hash & m_mask], 1);   // for writing: most texts are new
#else
        Q_UNUSED(hash);
#endif
    }

    // The SST index of text (at most MaxCellText units), adding it if new.
    quint32 indexOf(QStringView text, quint32 hash)
    {
        if (m_entries.size() * 2 >= m_mask)
            growSlots();
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (slot == 0) {
                const quint32 index = quint32(m_entries.size());
                if (append(text, index))
                    slot = (hash & TagBits) | (index + 1);
                return index;
            }
            if ((slot & TagBits) == (hash & TagBits) && matches(m_entries[(slot & IdBits) - 1], text))
                return (slot & IdBits) - 1;
        }
    }

    quint32 uniqueCount() const { return quint32(m_entries.size()); }

    // Closes the table for `cells` cells in all.
    void finish(size_t cells)
    {
        closeRecord();
        put32(m_out.at(4), quint32(cells));
        put32(m_out.at(8), uniqueCount());
    }

    const Buffer &bytes() const { return m_out; }

    // EXTSST, for the SST written at stream offset sstOffset.
    void putExtSst(Buffer &b, quint32 sstOffset) const
    {
        // A bucket's first string is one whose start we noted (every 8th).
        quint32 perBucket = std::max<quint32>(8, (uniqueCount() + 127) / 128);
        perBucket = std::min<quint32>((perBucket + 7) / 8 * 8, 0xFFF8);
        const quint32 buckets = (uniqueCount() + perBucket - 1) / perBucket;
        char *p = b.record(RecExtSst, quint16(2 + 8 * buckets));
        put16(p, quint16(perBucket));
        for (quint32 i = 0; i < buckets; ++i) {
            const StringStart &s = m_starts[i * perBucket / 8];
            put32(p + 2 + 8 * i, sstOffset + s.offset);
            put16(p + 6 + 8 * i, quint16(s.offset - s.recordStart));
        }
    }

private:
    using Slot = quint32;   // high 7 bits: part of the hash; low 25 bits: index + 1 (0: free)
    static constexpr quint32 TagBits = 0xFE000000u, IdBits = 0x01FFFFFFu;
    enum Form : quint16 { Compressed, Wide, Copied };
    // Where a string's characters are: in one piece in m_out, or (when they
    // go on in a CONTINUE record) in m_copies.
    struct Entry {
        quint32 offset;
        quint16 units;
        Form form;
    };
    struct StringStart {
        quint32 offset;        // of the string's header within the SST bytes
        quint32 recordStart;   // of the record holding it
    };
    struct Free {
        void operator()(void *p) const { std::free(p); }
    };

    static bool sameBytes(const char *a, const char *b, size_t bytes)
    {
        // Cell texts are short; comparing in place beats calling memcmp.
        quint64 x, y;
        if (bytes >= 8) {
            for (size_t i = 0; i + 8 < bytes; i += 8) {
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                if (x != y)
                    return false;
            }
            std::memcpy(&x, a + bytes - 8, 8);
            std::memcpy(&y, b + bytes - 8, 8);
            return x == y;
        }
        for (size_t i = 0; i < bytes; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    bool matches(const Entry &e, QStringView text) const
    {
        if (e.units != text.size())
            return false;
        const char16_t *u = text.utf16();
        if (e.form == Copied)
            return sameBytes(reinterpret_cast<const char *>(m_copies.data() + e.offset),
                             reinterpret_cast<const char *>(u), size_t(e.units) * 2);
        const char *p = m_out.data() + e.offset;
        if (e.form == Compressed) {
            for (quint16 i = 0; i < e.units; ++i) {
                if (u[i] != quint8(p[i]))
                    return false;
            }
            return true;
        }
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            return sameBytes(p, reinterpret_cast<const char *>(u), size_t(e.units) * 2);
        for (quint16 i = 0; i < e.units; ++i) {
            if (u[i] != quint16(quint8(p[2 * i]) | quint8(p[2 * i + 1]) << 8))
                return false;
        }
        return true;
    }

    QString textOf(const Entry &e) const
    {
        if (e.form == Copied)
            return QString(reinterpret_cast<const QChar *>(m_copies.data() + e.offset), e.units);
        const char *p = m_out.data() + e.offset;
        if (e.form == Compressed)
            return QString::fromLatin1(p, e.units);
        QString text(e.units, Qt::Uninitialized);
        for (quint16 i = 0; i < e.units; ++i)
            text[i] = QChar(quint16(quint8(p[2 * i]) | quint8(p[2 * i + 1]) << 8));
        return text;
    }

    void allocateSlots(size_t capacity)
    {
        // Cleared by hand rather than calloc'd: a lookup that first reads a
        // fresh page and then writes it would take two page faults.
        m_slots.reset(static_cast<Slot *>(std::malloc(capacity * sizeof(Slot))));
        if (!m_slots)
            throw std::bad_alloc();
        std::memset(static_cast<void *>(m_slots.get()), 0, capacity * sizeof(Slot));
        m_mask = capacity - 1;
    }

    void growSlots()
    {
        std::unique_ptr<Slot[], Free> old = std::move(m_slots);
        const size_t oldCapacity = m_mask + 1;
        allocateSlots(oldCapacity * 2);
        for (size_t j = 0; j < oldCapacity; ++j) {
            if (old[j] == 0)
                continue;
            size_t i = hashOf(textOf(m_entries[(old[j] & IdBits) - 1])) & m_mask;
            while (m_slots[i] != 0)
                i = (i + 1) & m_mask;
            m_slots[i] = old[j];
        }
    }

    int freeSpace() const { return MaxRecordData - int(m_out.size() - m_recordStart - 4); }

    void closeRecord() { put16(m_out.at(m_recordStart + 2), quint16(m_out.size() - m_recordStart - 4)); }

    void startContinue()
    {
        closeRecord();
        m_recordStart = m_out.size();
        m_out.record(RecContinue, 0);
    }

    // Adds string `index` as an XLUnicodeRichExtendedString without rich text
    // or phonetics. The header and the first character share a record; the
    // rest may go on in CONTINUE records, each starting with a fresh flags
    // byte. A surrogate pair is never split. False when the string cannot be
    // found again (only past 4 GB of strings).
    bool append(QStringView s, quint32 index)
    {
        const qsizetype n = s.size();
        const bool wide = !isLatin1(s);
        const int unit = wide ? 2 : 1;
        const int firstUnits = n == 0 ? 0 : (n > 1 && s[0].isHighSurrogate() ? 2 : 1);
        if (freeSpace() < 3 + firstUnits * unit)
            startContinue();
        if (index % 8 == 0)
            m_starts.push_back({quint32(m_out.size()), quint32(m_recordStart)});

        char *p = m_out.grow(3);
        put16(p, quint16(n));
        p[2] = char(wide ? 1 : 0);
        const size_t charsAt = m_out.size();
        qsizetype done = 0;
        while (true) {
            qsizetype take = std::min<qsizetype>(freeSpace() / unit, n - done);
            if (done + take < n && take > 0 && s[done + take - 1].isHighSurrogate())
                --take;
            putChars(m_out.grow(size_t(take * unit)), s.mid(done, take), wide);
            done += take;
            if (done == n)
                break;
            startContinue();
            *m_out.grow(1) = char(wide ? 1 : 0);
        }

        Entry entry{quint32(charsAt), quint16(n), wide ? Wide : Compressed};
        if (m_out.size() - charsAt != size_t(n) * unit) {   // interrupted by CONTINUE headers
            entry = {quint32(m_copies.size()), quint16(n), Copied};
            m_copies.insert(m_copies.end(), s.utf16(), s.utf16() + n);
        }
        const bool findable = m_out.size() <= 0xFFFFFFFFu && m_copies.size() <= 0xFFFFFFFFu;
        m_entries.push_back(entry);
        return findable;
    }

    Buffer m_out;
    size_t m_recordStart = 0;
    std::unique_ptr<Slot[], Free> m_slots;
    size_t m_mask = 0;
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_copies;
    std::vector<StringStart> m_starts;
};

// Cell texts on their way from the reading thread to the lookup thread: the
// characters copied into one block, so the lookup thread reads plain memory
// of its own rather than strings another thread counts references on.
class CellBatch {
public:
    static constexpr size_t MaxCells = 2048;
    static constexpr size_t MaxChars = 64 * 1024;   // room for the longest cell, twice
    static_assert(MaxChars >= 2 * size_t(TableWriter::MaxCellText));

    CellBatch() : m_chars(std::make_unique_for_overwrite<char16_t[]>(MaxChars)) { m_start.reserve(MaxCells + 1); }

    bool fits(qsizetype units) const { return cells() < MaxCells && used() + size_t(units) <= MaxChars; }
    void add(QStringView text, quint32 hash)
    {
        if (m_start.empty())
            m_start.push_back(0);
        copyUnits(m_chars.get() + used(), text);
        m_hash[cells()] = hash;
        m_sameAs[cells()] = 0;
        m_start.push_back(quint32(used() + size_t(text.size())));
    }
    // A cell with the same text as the earlier cell number `cell`.
    void addRepeat(size_t cell, quint32 hash)
    {
        if (m_start.empty())
            m_start.push_back(0);
        m_hash[cells()] = hash;
        m_sameAs[cells()] = quint32(cell + 1);
        m_start.push_back(m_start.back());
    }
    // 1 + the number of the earlier cell with the same text, else 0.
    quint32 sameAs(size_t i) const { return m_sameAs[i]; }
    size_t cells() const { return m_start.empty() ? 0 : m_start.size() - 1; }
    QStringView text(size_t i) const
    {
        return QStringView(m_chars.get() + m_start[i], qsizetype(m_start[i + 1] - m_start[i]));
    }
    quint32 hash(size_t i) const { return m_hash[i]; }
    void clear() { m_start.clear(); }

private:
    size_t used() const { return m_start.empty() ? 0 : m_start.back(); }

    std::unique_ptr<char16_t[]> m_chars;
    std::vector<quint32> m_start;   // cell i is m_chars[m_start[i], m_start[i + 1])
    quint32 m_hash[MaxCells];
    quint32 m_sameAs[MaxCells];
};

// The last few short texts read and the cells they were in, so a text that
// comes round again (a status, an account, a date) is known as a repeat
// without a lookup in the string table.
class RecentTexts {
public:
    // The earlier cell with this text, else -1; remembers `cell` in its place.
    qint64 seen(QStringView text, quint32 hash, size_t cell)
    {
        if (text.size() > MaxUnits)
            return -1;
        Entry &e = m_entries[hash >> (32 - Bits)];
        if (e.used && e.hash == hash && e.units == text.size()
            && (text.isEmpty() || std::memcmp(e.chars, text.utf16(), size_t(text.size()) * 2) == 0))
            return qint64(e.cell);
        e.used = true;
        e.hash = hash;
        e.units = quint16(text.size());
        e.cell = cell;
        copyUnits(e.chars, text);
        return -1;
    }

private:
    static constexpr int Bits = 9, MaxUnits = 22;
    struct Entry {
        bool used = false;
        quint16 units = 0;
        quint32 hash = 0;
        size_t cell = 0;
        char16_t chars[MaxUnits];
    };
    Entry m_entries[1 << Bits];
};

// Waits for ready() to hold: spinning first, since the other side is
// normally only moments away, then yielding, then sleeping. Waking a sleeping
// thread costs far more than a batch's worth of work on a virtual machine.
template <class Ready>
void waitUntil(Ready ready)
{
    for (int round = 0; !ready(); ++round) {
        if (round < 2000) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else if (round < 4000) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
}

// Looks the cells up in the string table on a second thread, in the order
// they were read, and writes each cell's string index. Batches go round a
// ring: the reading thread fills them in turn, the lookup thread empties
// them in the same turn. Without a second thread the reading thread does
// the lookups itself.
class CellPipeline {
public:
    CellPipeline(SharedStrings &strings, quint32 *cellString) : m_strings(strings), m_cellString(cellString)
    {
        try {
            m_thread = std::thread([this] { lookUpAll(); });
        } catch (const std::system_error &) {
            // No thread to be had: look up in this one.
        }
    }
    ~CellPipeline() { cancel(); }

    // The batch to fill first.
    CellBatch *emptyBatch() { return nextEmpty(); }

    // Passes a filled batch on and returns the next one to fill; null once
    // the lookups failed.
    CellBatch *handOver(CellBatch *filled)
    {
        if (!m_thread.joinable()) {
            lookUp(*filled);
            filled->clear();
            return filled;
        }
        m_slots[m_produced % Ring].state.store(Full, std::memory_order_release);
        ++m_produced;
        return nextEmpty();
    }

    // Waits for the last lookups; rethrows a failure of the lookup thread.
    void finish()
    {
        stop(false);
        if (m_failed.load(std::memory_order_acquire))
            std::rethrow_exception(m_failure);
    }

    void cancel() { stop(true); }

private:
    enum State { Empty, Full };
    static constexpr size_t Ring = 4;
    struct Slot {
        std::atomic<int> state{Empty};
        CellBatch batch;
    };

    CellBatch *nextEmpty()
    {
        Slot &slot = m_slots[m_produced % Ring];
        waitUntil([&] {
            return slot.state.load(std::memory_order_acquire) == Empty || m_failed.load(std::memory_order_acquire);
        });
        if (m_failed.load(std::memory_order_acquire))
            return nullptr;
        return &slot.batch;
    }

    void stop(bool cancelled)
    {
        if (cancelled)
            m_cancelled.store(true, std::memory_order_relaxed);
        m_end.store(m_produced, std::memory_order_release);
        if (m_thread.joinable())
            m_thread.join();
    }

    void lookUpAll()
    {
        try {
            for (size_t taken = 0;; ++taken) {
                Slot &slot = m_slots[taken % Ring];
                waitUntil([&] {
                    return slot.state.load(std::memory_order_acquire) == Full
                           || m_end.load(std::memory_order_acquire) <= taken;
                });
                if (slot.state.load(std::memory_order_acquire) != Full || m_cancelled.load(std::memory_order_relaxed))
                    return;
                lookUp(slot.batch);
                slot.batch.clear();
                slot.state.store(Empty, std::memory_order_release);
            }
        } catch (...) {
            m_failure = std::current_exception();
            m_failed.store(true, std::memory_order_release);
        }
    }

    void lookUp(const CellBatch &b)
    {
        // The slots of the cells a few places on start loading early, so
        // the lookups do not wait for memory one after the other.
        constexpr size_t Ahead = 16;
        const size_t n = b.cells();
        for (size_t i = 0; i < std::min(Ahead, n); ++i)
            m_strings.prefetch(b.hash(i));
        for (size_t i = 0; i < n; ++i) {
            if (i + Ahead < n)
                m_strings.prefetch(b.hash(i + Ahead));
            const quint32 same = b.sameAs(i);
            m_cellString[m_next] = same ? m_cellString[same - 1] : m_strings.indexOf(b.text(i), b.hash(i));
            ++m_next;
        }
    }

    SharedStrings &m_strings;
    quint32 *m_cellString;
    std::array<Slot, Ring> m_slots;
    size_t m_produced = 0;                              // the reading thread's alone
    size_t m_next = 0;                                  // the lookup thread's alone
    std::atomic<size_t> m_end{std::numeric_limits<size_t>::max()};   // batches handed over in all
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_failure;                       // set before m_failed
    std::thread m_thread;
};

void putGlobalsHead(Buffer &b)
{
    putBof(b, 0x0005);
    put16(b.record(RecCodepage, 2), 1200);   // UTF-16

    char *w = b.record(RecWindow1, 18);
    put16(w, 0x01E0);
    put16(w + 2, 0x005A);
    put16(w + 4, 0x3FCF);
    put16(w + 6, 0x2A4E);
    put16(w + 8, 0x0038);   // scroll bars and sheet tabs shown
    put16(w + 14, 1);       // one selected sheet
    put16(w + 16, 600);

    // Fonts 0-3 must be: default, bold, italic, bold italic.
    for (int i = 0; i < 4; ++i) {
        const bool bold = i & 1, italic = i & 2;
        const size_t lenPos = b.size() + 2;
        char *f = b.record(RecFont, 14);
        put16(f, 200);                    // 10 pt
        put16(f + 2, (italic ? 0x02 : 0) | (bold ? 0x01 : 0));   // bit 0: bold, as older readers expect
        put16(f + 4, 0x7FFF);             // automatic colour
        put16(f + 6, bold ? 700 : 400);
        putShortString(b, lenPos, u"Arial");
    }

    // XF 0 Normal style, 1-14 outline styles, 15 default cell format,
    // 16 the bold header cells.
    for (int i = 0; i <= HeaderXf; ++i) {
        char *x = b.record(RecXf, 20);
        const bool style = i < CellXf;
        quint16 font = 0;
        if (i == 1 || i == 2)
            font = 1;
        else if (i == 3 || i == 4)
            font = 2;
        else if (i == HeaderXf)
            font = 1;
        put16(x, font);
        put16(x + 4, style ? 0xFFF5 : 0x0001);   // locked; style XFs have no parent
        x[6] = 0x20;                             // general, bottom aligned
        if (style && i > 0)
            x[9] = char(0xF4);
        else if (i == HeaderXf)
            x[9] = 0x08;                         // the font differs from the parent's
        put16(x + 18, 0x20C0);                   // default pattern colours
    }

    char *s = b.record(RecStyle, 4);
    put16(s, 0x8000);       // built-in style 0, "Normal", on XF 0
    s[3] = char(0xFF);
}

// One LABELSST record per cell of a row, pointing at the cells' strings.
void putRow(Buffer &sheet, int row, quint16 xf, const quint32 *strings, int columns)
{
    char *p = sheet.grow(size_t(columns) * 14);
    for (int c = 0; c < columns; ++c, p += 14) {
        put16(p, RecLabelSst);
        put16(p + 2, 10);
        put16(p + 4, quint16(row));
        put16(p + 6, quint16(c));
        put16(p + 8, xf);
        put32(p + 10, strings[c]);
    }
}

QString gsfMessage(const GError *error)
{
    return error && error->message ? QString::fromUtf8(error->message)
                                   : QStringLiteral("unknown error");
}

// The compound file holding the "Workbook" stream; libgsf writes the
// directory, FAT and DIFAT when it is closed.
class CompoundFile {
public:
    explicit CompoundFile(const QString &path) : m_path(path), m_where(QDir::toNativeSeparators(path))
    {
        static std::once_flag initialised;
        std::call_once(initialised, gsf_init);

        // Straight into the file: the caller already writes to a temporary
        // name, so libgsf's own temporary file and rename would be wasted.
        const QByteArray name = QFile::encodeName(path);
        FILE *stream = std::fopen(name.constData(), "wb");
        if (!stream) {
            m_failure = QStringLiteral("Could not create %1: %2.")
                            .arg(m_where, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // The container arrives in 512-byte sectors; hand the system large writes.
        std::setvbuf(stream, nullptr, _IOFBF, 1 << 20);
        GsfOutput *sink = gsf_output_stdio_new_FILE(name.constData(), stream, FALSE);
        if (!sink) {
            std::fclose(stream);
            QFile::remove(path);
            m_failure = QStringLiteral("Could not create %1.").arg(m_where);
            return;
        }
        m_container = gsf_outfile_msole_new(sink);
        g_object_unref(sink);
        m_stream = gsf_outfile_new_child(m_container, "Workbook", FALSE);
        if (!m_stream)
            m_failure = QStringLiteral("Could not add the workbook to %1.").arg(m_where);
    }

    ~CompoundFile() { close(); }

    bool write(const Buffer &bytes)
    {
        if (m_failure.isEmpty()
            && !gsf_output_write(m_stream, bytes.size(), reinterpret_cast<const guint8 *>(bytes.data())))
            m_failure = QStringLiteral("Could not write %1: %2.").arg(m_where, gsfMessage(gsf_output_error(m_stream)));
        return m_failure.isEmpty();
    }

    // Finishes the file; the error, if any, as a sentence. A failed file is removed.
    QString close()
    {
        if (m_stream) {
            if (!gsf_output_close(m_stream) && m_failure.isEmpty())
                m_failure = QStringLiteral("Could not write %1: %2.").arg(m_where, gsfMessage(gsf_output_error(m_stream)));
            g_object_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_container) {
            GsfOutput *file = GSF_OUTPUT(m_container);
            if (!gsf_output_close(file) && m_failure.isEmpty())
                m_failure = QStringLiteral("Could not finish %1: %2.").arg(m_where, gsfMessage(gsf_output_error(file)));
            g_object_unref(m_container);
            m_container = nullptr;
            if (!m_failure.isEmpty())
                QFile::remove(m_path);
        }
        return m_failure;
    }

private:
    QString m_path;
    QString m_where;
    QString m_failure;
    GsfOutfile *m_container = nullptr;
    GsfOutput *m_stream = nullptr;
};

} // namespace

QString XlsWriter::checkLimits(const TableSource &table) const
{
    return sizeRefusal(table, MaxDataRows, MaxColumns, QStringLiteral("an Excel 97-2003 workbook (.xls)"),
                       QStringLiteral(" Choose Excel Workbook (.xlsx) instead."));
}

ExportResult XlsWriter::write(const QString &path, const QString &sheetName,
                              const TableSource &table, const ExportProgress &progress) const
{
    if (const QString refused = checkLimits(table); !refused.isEmpty())
        return failedResult(refused);
    try {
        return writeWorkbook(path, sheetName, table, progress);
    } catch (const std::bad_alloc &) {
        QFile::remove(path);
        return failedResult(QStringLiteral("There is not enough memory to export %1 rows as an Excel "
                                           "97-2003 workbook.").arg(QLocale().toString(table.rowCount)));
    }
}

ExportResult XlsWriter::writeWorkbook(const QString &path, const QString &sheetName,
                                      const TableSource &table, const ExportProgress &progress) const
{
    const int columns = table.columnCount();
    const int sheetRows = columns > 0 ? table.rowCount + 1 : 0;
    const size_t width = size_t(columns);
    const size_t cells = size_t(sheetRows) * width;

    // First pass: every cell's text goes into the string table; the cells
    // keep only their string's index until the sheet is written. This thread
    // reads the cells (the table is only ever read here) and a second one
    // looks them up, so reading and looking up run side by side. A text
    // that comes round again soon is passed on as a repeat of its earlier cell.
    SharedStrings strings(static_cast<qsizetype>(cells));
    const auto cellString = std::make_unique_for_overwrite<quint32[]>(std::max<size_t>(cells, 1));
    CellPipeline pipeline(strings, cellString.get());
    const auto recent = std::make_unique<RecentTexts>();
    CellBatch *batch = pipeline.emptyBatch();
    size_t cell = 0;
    for (int row = 0; row < sheetRows && batch; ++row) {
        for (int c = 0; c < columns && batch; ++c) {
            QString text = row == 0 ? table.header.at(c) : table.cell(row - 1, c);
            if (text.size() > MaxCellText)
                text = clipCellText(text);
            if (!batch->fits(text.size()))
                batch = pipeline.handOver(batch);
            if (!batch)
                break;
            const quint32 hash = SharedStrings::hashOf(text);
            if (const qint64 same = recent->seen(text, hash, cell); same >= 0)
                batch->addRepeat(size_t(same), hash);
            else
                batch->add(text, hash);
            ++cell;
        }
        if (row > 0 && !reportProgress(progress, row, table.rowCount)) {
            pipeline.cancel();
            return cancelledResult();
        }
    }
    if (batch)
        pipeline.handOver(batch);
    pipeline.finish();   // rethrows what failed in the lookup thread
    strings.finish(cells);

    // Globals substream: everything before the SST, then SST, EXTSST, EOF.
    Buffer globals(2048);
    putGlobalsHead(globals);
    const size_t boundSheet = globals.size() + 4;
    globals.record(RecBoundSheet, 6);   // offset patched below; visible worksheet
    putShortString(globals, boundSheet - 2, cleanSheetName(sheetName));
    Buffer tail(2048);
    strings.putExtSst(tail, quint32(globals.size()));
    tail.record(RecEof, 0);
    put32(globals.at(boundSheet), quint32(globals.size() + strings.bytes().size() + tail.size()));

    CompoundFile file(path);   // after a failure, writes do nothing and close() tells
    file.write(globals);
    file.write(strings.bytes());
    file.write(tail);

    // Second pass: the worksheet substream, written out in pieces. It has no
    // ROW records: they are optional, every reader tried does without them,
    // and leaving them out makes the file 12% smaller and faster to write.
    constexpr size_t Piece = 256 * 1024;
    Buffer sheet(Piece + 14 * width + 256);
    putBof(sheet, 0x0010);
    put16(sheet.record(RecDefaultRowHeight, 4) + 2, 0x00FF);
    put16(sheet.record(RecWsBool, 2), 0x0C01);
    char *dim = sheet.record(RecDimensions, 14);
    put32(dim + 4, quint32(sheetRows));
    put16(dim + 10, quint16(columns));
    for (int r = 0; r < sheetRows; ++r) {
        putRow(sheet, r, r == 0 ? HeaderXf : CellXf, cellString.get() + size_t(r) * width, columns);
        if (sheet.size() >= Piece) {
            if (!file.write(sheet))
                break;
            sheet.clear();
        }
    }
    char *w2 = sheet.record(RecWindow2, 18);
    put16(w2, 0x06B6);   // gridlines, headings, zeros, outline symbols; selected and shown
    put16(w2 + 6, 64);   // automatic gridline colour
    sheet.record(RecEof, 0);
    file.write(sheet);

    if (const QString failure = file.close(); !failure.isEmpty())
        return failedResult(failure);
    ExportResult done;
    done.ok = true;
    return done;
}

} // namespace ravlo
