#!/usr/bin/env bash
# A throw-away three-node MariaDB Galera cluster for the tests, all on 127.0.0.1.
#   start DIR       starts the cluster (creates it when DIR is new) and prints the
#                   environment the tests read (RAVLO_TEST_GALERA_*), ready for eval
#   stop DIR        stops every node and removes DIR
#   startnode DIR N starts node N again after a kill; it rejoins by IST
#   status DIR      one line per node
# Node N keeps everything under DIR/nodeN (my.cnf, data, mysqld.sock, mysqld.pid,
# error.log). Ports are picked free once and stay in each node's my.cnf.
set -uo pipefail
cmd=${1:-}
DIR=${2:-}
[ -n "$cmd" ] && [ -n "$DIR" ] || { echo "usage: $0 start|stop|status DIR | startnode DIR N" >&2; exit 2; }
PROVIDER=/usr/lib/galera/libgalera_smm.so
DB=ravlo_test
APPUSER=ravlo_test
T0=$(date +%s%N)

nd() { echo "$DIR/node$1"; }
sql() { local n=$1; shift; mariadb --no-defaults -uroot -S "$(nd "$n")/mysqld.sock" -N -B "$@"; }
var() { sql "$1" -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | cut -f2; }
# A stopped server stays a zombie for a while, and kill -0 succeeds on zombies.
running() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
alive() { local p; p=$(cat "$(nd "$1")/mysqld.pid" 2>/dev/null) && running "$p" && grep -q mariadbd "/proc/$p/cmdline"; }
elapsed() { echo $(( ($(date +%s%N) - T0) / 1000000 )); }
# Twelve free ports: SQL, group communication, IST and SST for each node. Galera's
# defaults (IST at base_port+1, SST at 4444) collide when three nodes share a host.
free_ports() {
  python3 -c 'import socket
ss=[socket.socket() for _ in range(12)]
for s in ss: s.bind(("127.0.0.1",0))
print(" ".join(str(s.getsockname()[1]) for s in ss))'
}
port_of() { sed -n "s/^port *= *//p" "$(nd "$1")/my.cnf"; }

write_config() {
  local ports gcomm n d sqlp gp istp sstp
  read -r -a ports <<<"$(free_ports)"
  gcomm="gcomm://127.0.0.1:${ports[1]},127.0.0.1:${ports[5]},127.0.0.1:${ports[9]}"
  for n in 1 2 3; do
    d=$(nd "$n")
    sqlp=${ports[$(( (n-1)*4 ))]} gp=${ports[$(( (n-1)*4+1 ))]} istp=${ports[$(( (n-1)*4+2 ))]} sstp=${ports[$(( (n-1)*4+3 ))]}
    mkdir -p "$d/data" "$d/tmp"
    cat >"$d/my.cnf" <<CNF
[mysqld]
user=mysql
datadir=$d/data
tmpdir=$d/tmp
socket=$d/mysqld.sock
pid-file=$d/mysqld.pid
log-error=$d/error.log
port=$sqlp
bind-address=127.0.0.1
skip-name-resolve
max_connections=100
innodb_buffer_pool_size=64M
innodb_log_file_size=48M
innodb_flush_log_at_trx_commit=2
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$PROVIDER
wsrep_cluster_name=ravlo_test
wsrep_cluster_address=$gcomm
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1:$gp
wsrep_node_incoming_address=127.0.0.1:$sqlp
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$sstp
wsrep_provider_options="base_port=$gp;gmcast.listen_addr=tcp://127.0.0.1:$gp;ist.recv_addr=127.0.0.1:$istp;gcache.size=32M"
CNF
  done
}

wait_synced() {   # node, pid
  local n=$1 pid=$2 i
  for i in $(seq 1 600); do
    running "$pid" || { echo "node$n died; see $(nd "$n")/error.log" >&2; tail -20 "$(nd "$n")/error.log" >&2; return 1; }
    [ "$(var "$n" wsrep_local_state_comment)" = Synced ] && [ "$(var "$n" wsrep_ready)" = ON ] && return 0
    sleep 0.1
  done
  echo "node$n not Synced after 60 s; see $(nd "$n")/error.log" >&2
  return 1
}

start_node() {   # node [extra mariadbd arguments]
  local n=$1 d pos extra=${2:-}
  d=$(nd "$n")
  alive "$n" && return 0
  # After a crash grastate.dat says seqno: -1 and the node would ask for a full
  # copy. Its real position is read from InnoDB first, so that it rejoins by IST.
  if grep -q '^seqno: *-1' "$d/data/grastate.dat" 2>/dev/null && [ -f "$d/data/ibdata1" ]; then
    mariadbd --defaults-file="$d/my.cnf" --wsrep-recover --skip-networking --log-error="$d/recover.log" \
      >/dev/null 2>&1
    pos=$(grep -ao 'Recovered position: .*' "$d/recover.log" | tail -1 | awk '{print $3}')
    [ -n "$pos" ] && extra="$extra --wsrep-start-position=$pos"
  fi
  rm -f "$d/mysqld.pid"
  # shellcheck disable=SC2086
  setsid mariadbd --defaults-file="$d/my.cnf" $extra </dev/null >>"$d/stdout.log" 2>&1 &
  wait_synced "$n" $! || return 1
  echo "# node$n Synced at $(elapsed) ms" >&2
}

case "$cmd" in
start)
  mkdir -p "$DIR"
  chmod 755 "$DIR"
  DIR=$(cd "$DIR" && pwd)
  [ -f "$PROVIDER" ] || { echo "galera-4 is not installed ($PROVIDER is missing)" >&2; exit 1; }
  runuser -u mysql -- test -x "$DIR" 2>/dev/null || { echo "the mysql user cannot reach $DIR (a parent folder is closed to it)" >&2; exit 1; }
  fresh=no
  if [ ! -f "$(nd 1)/my.cnf" ]; then
    write_config
    chown -R mysql:mysql "$DIR"
    mariadb-install-db --defaults-file="$(nd 1)/my.cnf" --user=mysql --auth-root-authentication-method=socket \
      --skip-test-db >"$(nd 1)/install.log" 2>&1 || { echo "install-db failed; see $(nd 1)/install.log" >&2; exit 1; }
    fresh=yes
  fi
  up=""
  for n in 1 2 3; do alive "$n" && up="$up $n"; done
  if [ "$fresh" = yes ]; then
    start_node 1 --wsrep-new-cluster || exit 1
    start_node 2 || exit 1
    start_node 3 || exit 1
  elif [ -n "$up" ]; then
    for n in 1 2 3; do start_node "$n" || exit 1; done
  else
    # The last node to stop cleanly may bootstrap; after a crash of all three,
    # they start together and rebuild their last primary view (pc.recovery).
    boot=""
    for n in 1 2 3; do
      grep -q '^safe_to_bootstrap: 1' "$(nd "$n")/data/grastate.dat" 2>/dev/null && { boot=$n; break; }
    done
    if [ -n "$boot" ]; then
      start_node "$boot" --wsrep-new-cluster || exit 1
      for n in 1 2 3; do start_node "$n" || exit 1; done
    else
      start_node 1 & p1=$!
      start_node 2 & p2=$!
      start_node 3 & p3=$!
      wait $p1 && wait $p2 && wait $p3 || exit 1
    fi
  fi
  for n in 1 2 3; do
    [ "$(var "$n" wsrep_cluster_size)" = 3 ] || { echo "node$n sees $(var "$n" wsrep_cluster_size) nodes" >&2; exit 1; }
  done
  [ -s "$DIR/password" ] || { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$DIR/password"; chmod 600 "$DIR/password"; }
  PASSWORD=$(cat "$DIR/password")
  sql 1 -e "CREATE DATABASE IF NOT EXISTS $DB CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
            CREATE USER IF NOT EXISTS '$APPUSER'@'127.0.0.1' IDENTIFIED BY '$PASSWORD';
            GRANT ALL PRIVILEGES ON $DB.* TO '$APPUSER'@'127.0.0.1';
            GRANT CONNECTION ADMIN ON *.* TO '$APPUSER'@'127.0.0.1';" || exit 1
  # The user replicates: prove it by logging in on node 3.
  mariadb --no-defaults -h127.0.0.1 -P"$(port_of 3)" -u$APPUSER -p"$PASSWORD" $DB -e "SELECT 1" >/dev/null || exit 1
  echo "# cluster up in $(elapsed) ms" >&2
  echo "export RAVLO_TEST_GALERA_HOSTS=127.0.0.1:$(port_of 1),127.0.0.1:$(port_of 2),127.0.0.1:$(port_of 3)" \
       "RAVLO_TEST_GALERA_USER=$APPUSER RAVLO_TEST_GALERA_PASSWORD=$PASSWORD RAVLO_TEST_GALERA_NAME=$DB" \
       "RAVLO_TEST_GALERA_DIR=$DIR"
  ;;
startnode)
  DIR=$(cd "$DIR" && pwd)
  start_node "${3:?node number}"
  ;;
status)
  for n in 1 2 3; do
    if alive "$n"; then
      echo "node$n pid=$(cat "$(nd "$n")/mysqld.pid") port=$(port_of "$n") size=$(var "$n" wsrep_cluster_size) state=$(var "$n" wsrep_local_state_comment)"
    else
      echo "node$n down"
    fi
  done
  ;;
stop)
  [ -d "$DIR" ] || exit 0
  # 3, 2, then 1: the last one down may bootstrap the next start.
  for n in 3 2 1; do
    p=$(cat "$(nd "$n")/mysqld.pid" 2>/dev/null) || continue
    running "$p" || continue
    kill -TERM "$p"
    for _ in $(seq 1 300); do running "$p" || break; sleep 0.1; done
    running "$p" && kill -KILL "$p"
  done
  rm -rf "$DIR"
  ;;
*)
  echo "unknown command $cmd" >&2
  exit 2
  ;;
esac
