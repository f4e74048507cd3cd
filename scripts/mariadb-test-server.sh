#!/usr/bin/env bash
# start DIR [--tls NAME] | stop DIR: a throw-away MariaDB server for the tests, on
# 127.0.0.1 and a free port, with a test database and user. `start` prints the
# environment the tests read (RAVLO_TEST_MYSQL_*), ready for eval. With --tls the
# server takes TLS connections, with a certificate for NAME (a host name or an IP
# address) from a CA of its own, DIR/tls/ca.pem (RAVLO_TEST_MYSQL_SSL_CA).
set -euo pipefail
cmd=$1
DIR=$2
TLS_NAME=
if [ "${3:-}" = "--tls" ]; then
  TLS_NAME=${4:?--tls needs the name the certificate is for}
fi
case "$cmd" in
start)
  mkdir -p "$DIR/tmp"
  chmod 755 "$DIR"
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  cat > "$DIR/my.cnf" <<CNF
[mysqld]
datadir=$DIR/data
socket=$DIR/mysqld.sock
pid-file=$DIR/mysqld.pid
log-error=$DIR/mysqld.err
tmpdir=$DIR/tmp
port=$PORT
bind-address=127.0.0.1
skip-name-resolve
innodb_buffer_pool_size=64M
innodb_flush_log_at_trx_commit=2
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
CNF
  TLS_ENV=
  if [ -n "$TLS_NAME" ]; then
    mkdir -p "$DIR/tls"
    # P-256 keys: made in milliseconds, unlike RSA.
    KEY=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
    case "$TLS_NAME" in *[!0-9.]*) SAN="DNS:$TLS_NAME" ;; *) SAN="IP:$TLS_NAME" ;; esac
    (
      cd "$DIR/tls"
      openssl req -x509 "${KEY[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=RAVLO test CA" \
          -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
      openssl req "${KEY[@]}" -keyout server.key -out server.csr -subj "/CN=$TLS_NAME"
      printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$SAN" > server.ext
      openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
          -extfile server.ext
    ) >"$DIR/tls.log" 2>&1 || { echo "openssl failed; see $DIR/tls.log" >&2; exit 1; }
    printf 'ssl-ca=%s\nssl-cert=%s\nssl-key=%s\n' "$DIR/tls/ca.pem" "$DIR/tls/server.pem" "$DIR/tls/server.key" \
        >> "$DIR/my.cnf"
    TLS_ENV=" RAVLO_TEST_MYSQL_SSL_CA=$DIR/tls/ca.pem"
  fi
  chown -R mysql:mysql "$DIR" 2>/dev/null || true
  mariadb-install-db --defaults-file="$DIR/my.cnf" --user=mysql --auth-root-authentication-method=normal \
      --skip-test-db >"$DIR/install.log" 2>&1 || {
    echo "mariadb-install-db failed:" >&2; cat "$DIR/install.log" >&2; exit 1; }
  (mariadbd --defaults-file="$DIR/my.cnf" --user=mysql >/dev/null 2>&1 &)
  for _ in $(seq 1 100); do
    mariadb-admin --socket="$DIR/mysqld.sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb-admin --socket="$DIR/mysqld.sock" -uroot ping >/dev/null 2>&1 || {
    echo "MariaDB did not start; see $DIR/mysqld.err" >&2; cat "$DIR/mysqld.err" >&2 || true; exit 1; }
  mariadb --socket="$DIR/mysqld.sock" -uroot <<SQL
CREATE DATABASE ravlo_test CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER 'ravlo_test'@'127.0.0.1' IDENTIFIED BY '$PASSWORD';
GRANT ALL PRIVILEGES ON ravlo_test.* TO 'ravlo_test'@'127.0.0.1';
GRANT CONNECTION ADMIN ON *.* TO 'ravlo_test'@'127.0.0.1';
SQL
  echo "export RAVLO_TEST_MYSQL_HOST=127.0.0.1 RAVLO_TEST_MYSQL_PORT=$PORT RAVLO_TEST_MYSQL_USER=ravlo_test RAVLO_TEST_MYSQL_PASSWORD=$PASSWORD RAVLO_TEST_MYSQL_NAME=ravlo_test RAVLO_TEST_MYSQL_SOCKET=$DIR/mysqld.sock$TLS_ENV"
  ;;
stop)
  if [ -f "$DIR/mysqld.pid" ]; then
    kill "$(cat "$DIR/mysqld.pid")" 2>/dev/null || true
    for _ in $(seq 1 50); do [ -f "$DIR/mysqld.pid" ] || break; sleep 0.2; done
  fi
  rm -rf "$DIR"
  ;;
esac
