#pragma once

#include "foundation/moneyformat.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravlo {

// The one order of list cells, used by every sorted list and by
// ResultSet::sort. Each cell is read as one kind, and kinds order as
// empty < number < date < text; within a kind:
// - empty: a null, empty or blank cell; all equal.
// - number: the screen form of the amount-text module (moneyformat.h), with
//   C's separators or else the system locale's, of any length ("-3.5", "+2",
//   ".50", "1,234.50"; not "1,5" or "5."), compared exactly, so
//   "123456789012.12345679" is above "...78" and "12.50000000" equals "12.5".
// - date: "M/d/yyyy" (optionally with "h:mm:ss AM"), ISO 8601, or the system's
//   short date form; compared as points in time.
// - text: without regard to case, then with it ("Abc" < "abc").
// A pairwise fallback to text for mixed kinds would not be transitive
// ("5" < "10" < "3x" < "5"); this order agrees with the text order whenever
// the text starts with a letter.
//
// Sorting builds one key per cell first (CellKeys) and compares keys.

struct CellKey {
    enum Kind : quint8 { Empty, Number, Date, Text };
    // Number: sign, then the position of the first significant digit and up to
    // 38 significant digits left-aligned, so decimal texts compare exactly.
    // Text: the first 8 characters folded, 16 bits each, first one highest.
    unsigned __int128 mantissa = 0;
    union {
        qint64 when = 0;      // Date: milliseconds from the start of the Julian day count
        qint64 offset;        // Text: where its characters start in the text pool
    };
    union {
        qint32 exponent = 0;
        qint32 length;        // of the text
    };
    qint8 sign = 0;
    quint8 decisive = 0;  // Text: leading slots of mantissa that order the whole text
    Kind kind = Empty;
};

// Reads cells into keys with the system locale's separators and date forms as
// they are when it is made; make one per sort, not one per cell.
class CellKeyMaker {
public:
    CellKeyMaker();
    // A text key's characters are copied into pool: compared side by side
    // there, they stay in the cache, where each cell's own storage would not.
    CellKey make(QStringView cell, std::vector<char16_t> &pool) const;

private:
    bool parseLocaleDate(QStringView s, qint64 &when) const;

    QLocale m_locale;
    QString m_dateForm;
    QString m_dateTimeForm;
    QChar m_dateSeparator;
    bool m_digitFirst = true;
    bool m_twoDigitYear = false;
    int m_maxDateLength = 0;
    AmountSeparators m_cSeparators;
    AmountSeparators m_localeSeparators;
    bool m_localeNumbers = false;   // the locale's separators differ from C's
};

// Texts without regard to case, then with it.
int compareCellTexts(QStringView a, QStringView b);

// Negative, zero or positive as a orders before, with or after b.
inline int compareCellKeys(const CellKey &a, const CellKey &b, const char16_t *pool)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case CellKey::Empty:
        return 0;
    case CellKey::Number: {
        if (a.sign != b.sign)
            return a.sign < b.sign ? -1 : 1;
        int c = 0;
        if (a.exponent != b.exponent)
            c = a.exponent < b.exponent ? -1 : 1;
        else if (a.mantissa != b.mantissa)
            c = a.mantissa < b.mantissa ? -1 : 1;
        return a.sign < 0 ? -c : c;
    }
    case CellKey::Date:
        return a.when < b.when ? -1 : (a.when > b.when ? 1 : 0);
    case CellKey::Text:
        if (a.mantissa != b.mantissa) {
            const unsigned __int128 diff = a.mantissa ^ b.mantissa;
            const auto high = quint64(diff >> 64);
            const int slot = (high ? __builtin_clzll(high) : 64 + __builtin_clzll(quint64(diff))) / 16;
            if (slot < a.decisive && slot < b.decisive)
                return a.mantissa < b.mantissa ? -1 : 1;
        }
        return compareCellTexts(QStringView(pool + a.offset, a.length), QStringView(pool + b.offset, b.length));
    }
    return 0;
}

// The keys of one column's cells, addressed by the order they were added.
class CellKeys {
public:
    size_t size() const { return m_keys.size(); }
    void reserve(size_t count) { m_keys.reserve(count); }
    void append(const CellKeyMaker &maker, QStringView cell) { m_keys.push_back(maker.make(cell, m_pool)); }
    // Drops the keys and the memory they held.
    void clear()
    {
        m_keys = {};
        m_pool = {};
    }
    void shrinkToFit() { m_pool.shrink_to_fit(); }
    int compare(size_t a, size_t b) const { return compareCellKeys(m_keys[a], m_keys[b], m_pool.data()); }

private:
    std::vector<CellKey> m_keys;
    std::vector<char16_t> m_pool;
};

// Two cells by the same order, for a single comparison.
int compareCells(QStringView a, QStringView b);

} // namespace ravlo
