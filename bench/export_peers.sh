#!/bin/sh
# Times our .xls writer against python3-xlwt and against our own CSV writer on
# the same 65,535 rows x 7 text columns, and prints medians and ratios.
# Also checks that our workbook and xlwt's hold the same cells (xlrd).
#
# usage: bench/export_peers.sh [BUILD_DIR] [REPETITIONS]
#   BUILD_DIR    where bench/bench_export was built (default: ./build)
#   REPETITIONS  runs per writer (default: 10)
# The files are written to $RAVLO_BENCH_DIR, else to a fresh temporary folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
repetitions=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${RAVLO_BENCH_DIR:-$work}

RAVLO_BENCH_DIR=$out "$build/bench/bench_export" \
    --benchmark_filter='BM_WriteXls/|BM_WriteCsv' \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/ours.json"
/usr/bin/python3 "$here/xlwt_write.py" "$out/xlwt.xls" "$repetitions" >"$work/xlwt.json"

/usr/bin/python3 - "$work" "$out" "$repetitions" <<'PY'
import json, sys, xlrd
work, out, repetitions = sys.argv[1], sys.argv[2], sys.argv[3]
ours = {}
for b in json.load(open(work + '/ours.json'))['benchmarks']:
    name = b['run_name'].split('/')[0].replace('BM_Write', '').lower()
    if b.get('aggregate_name') in ('median', 'min'):
        ours.setdefault(name, {})[b['aggregate_name']] = b['real_time']   # milliseconds
peer = json.load(open(work + '/xlwt.json'))

def cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return [sheet.row_values(r) for r in range(sheet.nrows)]

same = cells(out + '/bench_export.xls') == cells(out + '/xlwt.xls')
print('65,535 rows x 7 text columns, %s runs each, wall clock (ms)' % repetitions)
print('%-22s %10s %10s' % ('writer', 'median', 'min'))
print('%-22s %10.1f %10.1f' % ('ours .xls', ours['xls']['median'], ours['xls']['min']))
print('%-22s %10.1f %10.1f' % ('ours .csv', ours['csv']['median'], ours['csv']['min']))
print('%-22s %10.1f %10.1f' % ('python3-xlwt .xls', peer['median_ms'], peer['min_ms']))
print('xls vs xlwt: %.1fx faster (median), %.1fx (min); needs >= 14x'
      % (peer['median_ms'] / ours['xls']['median'], peer['min_ms'] / ours['xls']['min']))
print('xls vs csv:  %.2fx the time (median), %.2fx (min); needs <= 2x'
      % (ours['xls']['median'] / ours['csv']['median'], ours['xls']['min'] / ours['csv']['min']))
print('same cells in our workbook and xlwt\'s: %s' % ('yes' if same else 'NO'))
PY
