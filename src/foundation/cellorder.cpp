#include "foundation/cellorder.h"

#include "foundation/dates.h"
#include "foundation/moneyformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>

namespace ravlo {

namespace {

constexpr int kDigits = 38;   // 10^38 still fits an unsigned 128-bit integer

const std::array<unsigned __int128, kDigits + 1> &powersOfTen()
{
    static const auto table = [] {
        std::array<unsigned __int128, kDigits + 1> t{};
        t[0] = 1;
        for (int i = 1; i <= kDigits; ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table;
}

inline bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A number of the screen form (moneyformat.h) as a key: the position of its
// first significant digit and up to 38 significant digits.
void numberKey(const DecimalParts &parts, CellKey &key)
{
    unsigned __int128 mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool significant = false;
    auto take = [&](char16_t c, bool integerPart) {
        const int d = c - u'0';
        if (!significant) {
            if (d == 0) {
                if (!integerPart)
                    --exponent;
                return;
            }
            significant = true;
        }
        if (integerPart)
            ++exponent;
        if (digits < kDigits) {
            mantissa = mantissa * 10 + unsigned(d);
            ++digits;
        }
    };
    for (QChar c : parts.integer)
        if (isDigit(c))   // not a group separator
            take(c.unicode(), true);
    for (QChar c : parts.fraction)
        take(c.unicode(), false);
    key.kind = CellKey::Number;
    key.sign = significant ? (parts.negative ? -1 : 1) : 0;
    key.exponent = significant ? exponent : 0;
    key.mantissa = mantissa * powersOfTen()[kDigits - digits];
}

} // namespace

CellKeyMaker::CellKeyMaker()
    : m_locale(QLocale::system())
    , m_dateForm(m_locale.dateFormat(QLocale::ShortFormat))
    , m_dateTimeForm(m_locale.dateTimeFormat(QLocale::ShortFormat))
{
    // The short forms are "d MMM yyyy" in C, "M/d/yy" in US English. QLocale's
    // parser is slow, so only texts that could have the shape of the form get that far.
    const QChar first = m_dateForm.isEmpty() ? QChar() : m_dateForm.at(0);
    m_digitFirst = first == u'd' || first == u'y' || (first == u'M' && !m_dateForm.startsWith(u"MMM"));
    m_maxDateLength = int(m_dateTimeForm.size()) + 24;   // month and day names run longer than their codes
    m_twoDigitYear = !m_dateForm.contains(u"yyyy") && m_dateForm.contains(u"yy");
    for (QChar c : m_dateForm)
        if (!c.isLetterOrNumber()) {
            m_dateSeparator = c;
            break;
        }

    m_localeSeparators = AmountSeparators::of(m_locale);
    m_localeNumbers = m_localeSeparators.point != m_cSeparators.point
        || m_localeSeparators.group != m_cSeparators.group;
}

bool CellKeyMaker::parseLocaleDate(QStringView s, qint64 &when) const
{
    if (s.size() < 6 || s.size() > m_maxDateLength || isDigit(s[0]) != m_digitFirst
        || (!m_dateSeparator.isNull() && !s.contains(m_dateSeparator)))
        return false;
    // "yy" reads as 1900-1999; take the century that puts the year no more
    // than 20 years ahead, so "3/5/19" sorts with "3/5/2019".
    const auto century = [this](const QDate &date) {
        if (m_twoDigitYear && date.year() + 100 <= QDate::currentDate().year() + 20)
            return date.addYears(100);
        return date;
    };
    const QString text = s.toString();
    const QDateTime dateTime = m_locale.toDateTime(text, m_dateTimeForm);
    if (dateTime.isValid()) {
        when = dateStamp(century(dateTime.date()), dateTime.time().msecsSinceStartOfDay());
        return true;
    }
    const QDate date = m_locale.toDate(text, m_dateForm);
    if (date.isValid()) {
        when = dateStamp(century(date), 0);
        return true;
    }
    return false;
}

CellKey CellKeyMaker::make(QStringView cell, std::vector<char16_t> &pool) const
{
    CellKey key;
    const QStringView s = cell.trimmed();
    if (s.isEmpty())
        return key;
    const QChar first = s[0];
    if (isDigit(first) || first == u'-' || first == u'+' || first == u'.' || first == m_localeSeparators.point) {
        std::optional<DecimalParts> parts = screenDecimal(s, m_cSeparators);
        if (!parts && m_localeNumbers)
            parts = screenDecimal(s, m_localeSeparators);
        if (parts) {
            numberKey(*parts, key);
            return key;
        }
    }
    if (isDigit(first) && parseStoredDateStamp(s, key.when)) {
        key.kind = CellKey::Date;
        return key;
    }
    if (parseLocaleDate(s, key.when)) {
        key.kind = CellKey::Date;
        return key;
    }
    key.kind = CellKey::Text;
    key.offset = qint64(pool.size());
    key.length = qint32(cell.size());
    // Most comparisons end within the first characters; having them in the
    // key spares a trip to the pool.
    int packed = 0;
    for (; packed < 8 && packed < cell.size(); ++packed) {
        char16_t c = cell[packed].unicode();
        if (c >= 0x80)
            break;
        if (c >= u'A' && c <= u'Z')
            c += 32;
        key.mantissa |= (unsigned __int128)c << (16 * (7 - packed));
    }
    // Past the end of a short ASCII text the zero padding orders too.
    key.decisive = quint8(packed == cell.size() ? 8 : packed);
    pool.insert(pool.end(), cell.utf16(), cell.utf16() + cell.size());
    return key;
}

// ASCII is folded here, which is most of what lists hold and several times
// faster than the general folding; from the first other character on, Qt
// compares the rest.
int compareCellTexts(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    const qsizetype n = qMin(a.size(), b.size());
    int caseOrder = 0;   // the first difference in case decides a tie
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[i];
        if (ca == cb)
            continue;
        if (ca >= 0x80 || cb >= 0x80) {
            const qsizetype j = i > 0 && QChar::isHighSurrogate(pa[i - 1]) ? i - 1 : i;
            const QStringView restA = a.mid(j);
            const QStringView restB = b.mid(j);
            const int c = restA.compare(restB, Qt::CaseInsensitive);
            if (c != 0 || caseOrder != 0)
                return c != 0 ? c : caseOrder;
            return restA.compare(restB, Qt::CaseSensitive);
        }
        const char16_t fa = ca >= u'A' && ca <= u'Z' ? char16_t(ca + 32) : ca;
        const char16_t fb = cb >= u'A' && cb <= u'Z' ? char16_t(cb + 32) : cb;
        if (fa != fb)
            return fa < fb ? -1 : 1;
        if (caseOrder == 0)
            caseOrder = ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return caseOrder;
}

int compareCells(QStringView a, QStringView b)
{
    CellKeys keys;
    const CellKeyMaker maker;
    keys.append(maker, a);
    keys.append(maker, b);
    return keys.compare(0, 1);
}

} // namespace ravlo
