#!/bin/sh
# The bank workload on a private MariaDB server (scripts/mariadb-test-server.sh):
# 8 client processes sending coins through the ledger (tests/wallet/bank_client)
# and through the unsafe statement sequence (bench/bank_unsafe), same seed,
# rounds alternating; then one client's send latency (bench/bank_latency).
# Prints sends per second and their ratio, coins created or lost, duplicate
# trxids, and the latency against a plain UPDATE (with the log flushed to disk
# once a second, as on the test server, and at every commit).
#
# usage: bench/bank_bench.sh [BUILD_DIR] [OPS_PER_CLIENT] [ROUNDS]
#   BUILD_DIR       has ravloctl, tests/wallet/bank_client, bench/bank_unsafe and
#                   bench/bank_latency (default: ./build)
#   OPS_PER_CLIENT  sends per client in each run (default: 1000)
#   ROUNDS          runs of each kind (default: 5)
# RAVLO_BANK_SEED picks another workload.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-build}" && pwd)
ops=${2:-1000}
rounds=${3:-5}
seed=${RAVLO_BANK_SEED:-20261213}
clients=8
. "$here/bank_common.sh"

server=$(mktemp -d /tmp/ravlo-bank-bench.XXXXXX)
trap '"$root/scripts/mariadb-test-server.sh" stop "$server"' EXIT
eval "$("$root/scripts/mariadb-test-server.sh" start "$server")"
write_ini "$server/ravlo.ini"
export RAVLO_CONFIG="$server/ravlo.ini" RAVLO_DB_PASSWORD="$RAVLO_TEST_MYSQL_PASSWORD"
"$build/ravloctl" init-db >/dev/null

sql() { mariadb --socket="$RAVLO_TEST_MYSQL_SOCKET" -uroot -N -B "$RAVLO_TEST_MYSQL_NAME" -e "$1"; }

fresh_accounts() { sql "$FRESH_ACCOUNTS"; }

# The unsafe sequence runs on the log as it first was: trxids without a unique key.
unique_trxid() {
  sql "DELETE FROM uwdlogs"
  if [ "$1" = yes ]; then
    sql "ALTER TABLE uwdlogs ADD UNIQUE KEY uq_uwdlogs_trxid (trxid)"
  else
    sql "ALTER TABLE uwdlogs DROP INDEX uq_uwdlogs_trxid"
  fi
}

# run PROGRAM: all clients at once; prints sends/s, done, refused, failed, coins
# created (+) or lost (-) and duplicate trxids.
run() {
  ids=$(fresh_accounts)
  before=$(sql "SELECT SUM(balance) FROM users")
  for c in $(seq 0 $((clients - 1))); do
    "$1" --seed "$seed" --client "$c" --ops "$ops" --accounts "$ids" --exchange-percent 0 >"$server/out.$c" 2>&1 &
  done
  wait
  after=$(sql "SELECT SUM(balance) FROM users")
  created=$(sql "SELECT $after - $before")
  duplicates=$(sql "SELECT COUNT(*) - COUNT(DISTINCT trxid) FROM uwdlogs")
  cat "$server"/out.* | sum_summaries '
    printf "%.0f %d %d %d %s %d\n", (done + refused + failed) / ((last - first) / 1000), done, refused, failed,
      created, duplicates' -v created="$created" -v duplicates="$duplicates"
}

echo "bank workload: $clients clients x $ops sends, seed $seed, $rounds rounds"
printf '%-6s %-8s %10s %7s %8s %7s %16s %10s\n' round kind sends/s done refused failed 'coins +/-' 'dup trxids'
ratios=""
for r in $(seq 1 "$rounds"); do
  set -- $(run "$build/tests/wallet/bank_client")
  ledger=$1
  printf '%-6s %-8s %10s %7s %8s %7s %16s %10s\n' "$r" ledger "$@"
  unique_trxid no
  set -- $(run "$build/bench/bank_unsafe")
  unique_trxid yes
  printf '%-6s %-8s %10s %7s %8s %7s %16s %10s\n' "$r" unsafe "$@"
  ratios="$ratios $(awk -v a="$ledger" -v b="$1" 'BEGIN { printf "%.2f", a / b }')"
done
echo "ledger / unsafe sends per second, each round:$ratios (target >= 0.5)"
echo "median: $(echo "$ratios" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"

# The test server writes its log at each commit but flushes it to disk once a
# second (innodb_flush_log_at_trx_commit=2); MariaDB's default flushes at every commit.
for flush in 2 1; do
  sql "SET GLOBAL innodb_flush_log_at_trx_commit = $flush"
  echo
  echo "innodb_flush_log_at_trx_commit = $flush"
  ids=$(fresh_accounts)
  "$build/bench/bank_latency" --accounts "$ids" --rounds 2000
done
