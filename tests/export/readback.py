"""Reads an exported file back with independent readers and prints JSON.

usage: readback.py xls|xlsx|csv PATH

xls:  cells through xlrd, plus a strict walk over the BIFF8 records
      (record sizes, offsets, the shared string table and its CONTINUE rules).
      Anything the walk objects to is listed in "problems".
xlsx: cells from the zip parts (shared or inline strings), header boldness.
csv:  byte order mark, line ends and the rows as Python's csv module reads them.
Run it with /usr/bin/python3, where Debian's xlrd lives.
"""
import csv
import io
import json
import re
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

MAX_DATA = 8224


def records(stream, start):
    pos = start
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from('<HH', stream, pos)
        yield pos, rid, stream[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rid == 0x000A:
            return


class SstReader:
    """Parses SST + CONTINUE the strict way and notes every rule it sees broken."""

    def __init__(self, pieces, problems):
        self.pieces = pieces          # [(record offset in stream, data)]
        self.problems = problems
        self.rec = 0
        self.pos = 8
        self.strings = []
        self.starts = []              # (stream offset, offset inside record incl. header)

    def free(self):
        return len(self.pieces[self.rec][1]) - self.pos

    def next_record(self):
        self.rec += 1
        self.pos = 0
        if self.rec >= len(self.pieces):
            raise ValueError('string table ends inside a string')

    def read(self, count):
        data = self.pieces[self.rec][1][self.pos:self.pos + count]
        self.pos += count
        return data

    def parse(self, unique):
        for index in range(unique):
            if self.free() == 0:
                self.next_record()
            if self.free() < 3:
                self.problems.append('string %d: header split across records' % index)
                return
            offset, data = self.pieces[self.rec]
            self.starts.append((offset + 4 + self.pos, 4 + self.pos))
            cch, flags = struct.unpack('<HB', self.read(3))
            if flags & ~1:
                self.problems.append('string %d: rich text or phonetic flags 0x%02x' % (index, flags))
                return
            wide = flags & 1
            units = []
            first = True
            while len(units) < cch:
                if not first:
                    self.next_record()
                    wide = self.read(1)[0]
                    if wide not in (0, 1):
                        self.problems.append('string %d: bad continuation flags' % index)
                        return
                avail = self.free() // (2 if wide else 1)
                take = min(avail, cch - len(units))
                if take == 0:
                    self.problems.append('string %d: %s' % (index, 'first character not beside its header'
                                                            if first else 'empty continuation'))
                    return
                raw = self.read(take * (2 if wide else 1))
                units += list(struct.unpack('<%dH' % take, raw)) if wide else list(raw)
                if len(units) < cch and 0xD800 <= units[-1] <= 0xDBFF:
                    self.problems.append('string %d: surrogate pair split across records' % index)
                first = False
            text = struct.pack('<%dH' % cch, *units).decode('utf-16-le', 'surrogatepass')
            if (flags & 1) != (max(units, default=0) >= 0x100):
                self.problems.append('string %d: fHighByte %d does not fit its characters' % (index, flags & 1))
            self.strings.append(text)
        if self.rec != len(self.pieces) - 1 or self.free() != 0:
            self.problems.append('bytes left after the last string')


def walk_workbook(stream, problems):
    facts = {}
    recs = list(records(stream, 0))
    if not recs or recs[0][1] != 0x0809 or struct.unpack_from('<HH', recs[0][2]) != (0x0600, 0x0005):
        problems.append('stream does not start with a BIFF8 globals BOF')
    fonts = xfs = 0
    sheets = []
    sst = []
    ext = None
    for i, (pos, rid, data) in enumerate(recs):
        if len(data) > MAX_DATA:
            problems.append('record 0x%04x at %d is %d bytes long' % (rid, pos, len(data)))
        if rid == 0x0042:
            facts['codepage'] = struct.unpack('<H', data)[0]
        elif rid == 0x0031:
            fonts += 1
        elif rid == 0x00E0:
            style = bool(struct.unpack_from('<H', data, 4)[0] & 4)
            if style != (xfs < 15):
                problems.append('XF %d: style flag %d' % (xfs, style))
            xfs += 1
        elif rid == 0x0085:
            sheets.append(struct.unpack_from('<I', data)[0])
        elif rid == 0x00FC:
            sst = [(pos, data)]
            j = i + 1
            while j < len(recs) and recs[j][1] == 0x003C:
                sst.append((recs[j][0], recs[j][2]))
                j += 1
        elif rid == 0x00FF:
            ext = data
    if fonts < 4 or xfs < 16:
        problems.append('%d FONT and %d XF records; at least 4 and 16 are required' % (fonts, xfs))

    total = unique = 0
    strings = []
    if not sst:
        problems.append('no SST record')
    else:
        total, unique = struct.unpack_from('<II', sst[0][1])
        reader = SstReader(sst, problems)
        try:
            reader.parse(unique)
        except (ValueError, struct.error) as e:
            problems.append('string table: %s' % e)
        strings = reader.strings
        facts['sst_records'] = [len(d) for _, d in sst]
        if ext is not None and len(reader.starts) == unique:
            dsst = struct.unpack_from('<H', ext)[0]
            buckets = (len(ext) - 2) // 8
            if dsst < 8 or buckets != (unique + dsst - 1) // dsst:
                problems.append('EXTSST has %d buckets of %d for %d strings' % (buckets, dsst, unique))
            for b in range(min(buckets, (unique + dsst - 1) // dsst)):
                ib, cb = struct.unpack_from('<IH', ext, 2 + 8 * b)
                if (ib, cb) != reader.starts[b * dsst]:
                    problems.append('EXTSST bucket %d points at %d/%d' % (b, ib, cb))
    facts.update(sst_total=total, sst_unique=unique)

    labels = 0
    for offset in sheets:
        srecs = list(records(stream, offset))
        if not srecs or srecs[0][1] != 0x0809 or struct.unpack_from('<H', srecs[0][2], 2)[0] != 0x0010:
            problems.append('BOUNDSHEET offset %d is not a worksheet BOF' % offset)
            continue
        kinds = [rid for _, rid, _ in srecs]
        for needed, name in ((0x0081, 'WSBOOL'), (0x0200, 'DIMENSIONS'), (0x023E, 'WINDOW2')):
            if needed not in kinds:
                problems.append('sheet has no %s record' % name)
        rows = cols = 0
        for _, rid, data in srecs:
            if len(data) > MAX_DATA:
                problems.append('sheet record 0x%04x is %d bytes long' % (rid, len(data)))
            if rid == 0x0200:
                _, rows, _, cols, _ = struct.unpack('<IIHHH', data)
            elif rid == 0x00FD:
                r, c, xf, isst = struct.unpack('<HHHI', data)
                labels += 1
                if r >= rows or c >= cols:
                    problems.append('cell %d,%d outside DIMENSIONS %dx%d' % (r, c, rows, cols))
                if xf < 15 or isst >= unique:
                    problems.append('cell %d,%d: XF %d, string %d' % (r, c, xf, isst))
        facts['dimensions'] = [rows, cols]
    if labels != total:
        problems.append('SST counts %d cells, the sheets hold %d' % (total, labels))
    return facts, strings


def read_xls(path):
    import xlrd
    from xlrd import compdoc
    problems = []
    with open(path, 'rb') as f:
        stream = compdoc.CompDoc(f.read(), logfile=io.StringIO()).get_named_stream('Workbook')
    facts, strings = walk_workbook(stream, problems)

    # on_demand keeps the shared strings around after loading
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=True, logfile=io.StringIO())
    if strings != book._sharedstrings:
        problems.append('strict string table differs from xlrd\'s')
    sheet = book.sheet_by_index(0)
    rows = [[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    all_text = all(sheet.cell_type(r, c) == xlrd.XL_CELL_TEXT
                   for r in range(sheet.nrows) for c in range(sheet.ncols))
    bold = [book.font_list[book.xf_list[sheet.cell_xf_index(0, c)].font_index].weight == 700
            for c in range(sheet.ncols)] if sheet.nrows else []
    facts.update(sheets=book.sheet_names(), rows=rows, all_text=all_text, biff=book.biff_version,
                 header_bold=all(bold), problems=problems)
    return facts


def xlsx_text(node, ns):
    t = node.find('{%s}t' % ns)
    if t is not None:
        return t.text or ''
    return ''.join(r.findtext('{%s}t' % ns) or '' for r in node.findall('{%s}r' % ns))


def read_xlsx(path):
    ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
    q = lambda tag: '{%s}%s' % (ns, tag)
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        book = ET.fromstring(z.read('xl/workbook.xml'))
        shared = []
        if 'xl/sharedStrings.xml' in names:
            shared = [xlsx_text(si, ns) for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(q('si'))]
        styles = ET.fromstring(z.read('xl/styles.xml'))
        sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
    fonts = [f.find(q('b')) is not None for f in styles.find(q('fonts')).iter(q('font'))]
    xf_bold = [fonts[int(xf.get('fontId', 0))] for xf in styles.find(q('cellXfs')).iter(q('xf'))]

    cells = {}
    header_bold = True
    for c in sheet.iter(q('c')):
        m = re.fullmatch(r'([A-Z]+)(\d+)', c.get('r'))
        col = 0
        for ch in m.group(1):
            col = col * 26 + ord(ch) - 64
        row, col = int(m.group(2)) - 1, col - 1
        kind = c.get('t')
        if kind == 'inlineStr':
            value = xlsx_text(c.find(q('is')), ns)
        elif kind == 's':
            value = shared[int(c.find(q('v')).text)]
        else:
            value = c.find(q('v')).text if c.find(q('v')) is not None else ''
        value = re.sub(r'_x([0-9A-Fa-f]{4})_', lambda mm: chr(int(mm.group(1), 16)), value)
        cells[(row, col)] = value
        if row == 0:
            header_bold &= xf_bold[int(c.get('s', 0))]
    nrows = max((r for r, _ in cells), default=-1) + 1
    ncols = max((c for _, c in cells), default=-1) + 1
    rows = [[cells.get((r, c), '') for c in range(ncols)] for r in range(nrows)]
    sheets = [s.get('name') for s in book.iter(q('sheet'))]
    return dict(sheets=sheets, rows=rows, header_bold=header_bold)


def read_csv(path):
    with open(path, 'rb') as f:
        raw = f.read()
    bom = raw.startswith(b'\xef\xbb\xbf')
    text = raw[3 if bom else 0:].decode('utf-8')
    rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
    return dict(bom=bom, rows=rows)


if __name__ == '__main__':
    kind, path = sys.argv[1], sys.argv[2]
    result = {'xls': read_xls, 'xlsx': read_xlsx, 'csv': read_csv}[kind](path)
    json.dump(result, sys.stdout)
