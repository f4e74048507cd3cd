#!/bin/sh
# The bank workload on one MariaDB server and on a three-node Galera cluster
# (scripts/mariadb-test-server.sh, scripts/galera-test-cluster.sh), rounds
# alternating: 8 client processes (tests/wallet/bank_client) sending coins
# through the ledger; on the cluster client c starts on node c % 3 + 1. Prints
# sends per second, outcomes, and conflicts per 1000 sends (deadlocks, and on
# the cluster certification failures and brute-force aborts: each one a
# transaction run again). The time a client takes to go on after its node is
# killed comes from tests/cluster/tst_galera_cluster (bankWorkload).
#
# usage: bench/galera_bench.sh [BUILD_DIR] [OPS_PER_CLIENT] [ROUNDS]
#   BUILD_DIR       has ravloctl and tests/wallet/bank_client (default: ./build)
#   OPS_PER_CLIENT  sends per client in each run (default: 500)
#   ROUNDS          runs of each kind (default: 3)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-build}" && pwd)
ops=${2:-500}
rounds=${3:-3}
seed=${RAVLO_BANK_SEED:-20261213}
clients=8
. "$here/bank_common.sh"

work=$(mktemp -d /tmp/ravlo-galera-bench.XXXXXX)
chmod 755 "$work"
trap '"$root/scripts/mariadb-test-server.sh" stop "$work/single"; "$root/scripts/galera-test-cluster.sh" stop "$work/cluster"; rm -rf "$work"' EXIT
eval "$("$root/scripts/mariadb-test-server.sh" start "$work/single")"
eval "$("$root/scripts/galera-test-cluster.sh" start "$work/cluster")"

write_ini "$work/single.ini"
h1=$(echo "$RAVLO_TEST_GALERA_HOSTS" | cut -d, -f1)
h2=$(echo "$RAVLO_TEST_GALERA_HOSTS" | cut -d, -f2)
h3=$(echo "$RAVLO_TEST_GALERA_HOSTS" | cut -d, -f3)
for n in 0 1 2; do
  case $n in 0) hosts="$h1, $h2, $h3" ;; 1) hosts="$h2, $h3, $h1" ;; 2) hosts="$h3, $h1, $h2" ;; esac
  printf '[database]\ndriver=mysql\nhosts=%s\nname=%s\nuser=%s\n' "$hosts" "$RAVLO_TEST_GALERA_NAME" \
    "$RAVLO_TEST_GALERA_USER" >"$work/cluster-$n.ini"
done
RAVLO_CONFIG="$work/single.ini" RAVLO_DB_PASSWORD="$RAVLO_TEST_MYSQL_PASSWORD" "$build/ravloctl" init-db >/dev/null
RAVLO_CONFIG="$work/cluster-0.ini" RAVLO_DB_PASSWORD="$RAVLO_TEST_GALERA_PASSWORD" "$build/ravloctl" init-db >/dev/null

single_sql() { mariadb --no-defaults --socket="$RAVLO_TEST_MYSQL_SOCKET" -uroot -N -B "$RAVLO_TEST_MYSQL_NAME" -e "$1"; }
node_sql() { mariadb --no-defaults --socket="$RAVLO_TEST_GALERA_DIR/node$1/mysqld.sock" -uroot -N -B "$RAVLO_TEST_GALERA_NAME" -e "$2"; }
conflicts() {   # single | cluster
  if [ "$1" = single ]; then
    single_sql "SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'" | cut -f2
  else
    for n in 1 2 3; do
      node_sql $n "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_local_cert_failures', 'wsrep_local_bf_aborts', 'Innodb_deadlocks')"
    done | awk '{ s += $2 } END { print s }'
  fi
}

# run single|cluster: prints sends/s done refused failed conflicts-per-1000
run() {
  if [ "$1" = single ]; then ids=$(single_sql "$FRESH_ACCOUNTS"); else ids=$(node_sql 1 "$FRESH_ACCOUNTS"); fi
  before=$(conflicts "$1")
  for c in $(seq 0 $((clients - 1))); do
    if [ "$1" = single ]; then
      ini=$work/single.ini pw=$RAVLO_TEST_MYSQL_PASSWORD
    else
      ini=$work/cluster-$((c % 3)).ini pw=$RAVLO_TEST_GALERA_PASSWORD
    fi
    RAVLO_CONFIG=$ini RAVLO_DB_PASSWORD=$pw "$build/tests/wallet/bank_client" --seed "$seed" --client "$c" \
      --ops "$ops" --accounts "$ids" --exchange-percent 0 >"$work/out.$c" 2>&1 &
  done
  wait
  after=$(conflicts "$1")
  cat "$work"/out.* | sum_summaries '
    n = done + refused + failed
    printf "%.0f %d %d %d %.1f\n", n / ((last - first) / 1000), done, refused, failed, conflicts * 1000 / n' \
    -v conflicts=$((after - before))
}

echo "bank workload: $clients clients x $ops sends, seed $seed, $rounds rounds"
printf '%-6s %-8s %10s %7s %8s %7s %16s\n' round server sends/s done refused failed 'conflicts/1000'
for r in $(seq 1 "$rounds"); do
  for kind in single cluster; do
    # shellcheck disable=SC2046
    printf '%-6s %-8s %10s %7s %8s %7s %16s\n' "$r" "$kind" $(run $kind)
  done
done
