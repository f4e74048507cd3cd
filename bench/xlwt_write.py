"""Writes the cells of bench_export.cpp with python3-xlwt and times it.

usage: /usr/bin/python3 bench/xlwt_write.py OUT.xls [REPETITIONS]
Prints JSON: the time of each write in milliseconds, their median and minimum.
Only the writing is timed (workbook, cells, save), not making the cells, as
in bench_export.cpp. The cells come from the same generator, in the same order.
"""
import json
import os
import statistics
import sys
import time

import xlwt

ROWS = 65535
HEADER = ['Id', 'Transaction', 'Amount', 'Account', 'Fee', 'Type', 'Date']
FEES = ['0.00', '0.01', '0.05', '0.10', '0.25']


def history_rows():
    x = 42

    def draw():
        nonlocal x
        x = (1103515245 * x + 12345) & 0x7FFFFFFF
        return x

    rows = []
    for i in range(ROWS):
        whole, cents, account = draw() % 100000, draw() % 100, draw() % 500
        rows.append([str(i + 1), 'SENT-%05d' % (i + 1), '%d.%02d' % (whole, cents),
                     'ACC-%04d' % account, FEES[i % 5], 'Sent Coin',
                     '%d/%d/2024 %02d:%02d:%02d' % (1 + (i // 2000) % 12, 1 + (i // 70) % 28,
                                                   (i * 7) % 24, (i * 13) % 60, (i * 29) % 60)])
    return rows


def write(path, rows):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    bold = xlwt.easyxf('font: bold on')
    for c, text in enumerate(HEADER):
        sheet.write(0, c, text, bold)
    for r, row in enumerate(rows, start=1):
        for c, text in enumerate(row):
            sheet.write(r, c, text)
        if r % 1000 == 0:
            sheet.flush_row_data()
    book.save(path)


def main():
    path = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rows = history_rows()
    runs = []
    for _ in range(repetitions):
        if os.path.exists(path):   # a fresh file each time, as bench_export.cpp does
            os.remove(path)
        start = time.perf_counter()
        write(path, rows)
        runs.append((time.perf_counter() - start) * 1000)
    json.dump({'runs_ms': runs, 'median_ms': statistics.median(runs), 'min_ms': min(runs)}, sys.stdout)


if __name__ == '__main__':
    main()
