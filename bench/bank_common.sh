# What bench/bank_bench.sh and bench/galera_bench.sh share; sourced, not run.

# write_ini FILE: a ravlo.ini reaching the server that
# scripts/mariadb-test-server.sh started (its RAVLO_TEST_MYSQL_* variables).
write_ini() {
  cat >"$1" <<INI
[database]
driver=mysql
host=$RAVLO_TEST_MYSQL_HOST
port=$RAVLO_TEST_MYSQL_PORT
name=$RAVLO_TEST_MYSQL_NAME
user=$RAVLO_TEST_MYSQL_USER
INI
}

# Ten accounts with the bank test's starting balances and an empty log; the
# statement prints their ids.
FRESH_ACCOUNTS="DELETE FROM uwdlogs; DELETE FROM users;
  INSERT INTO users (username, balance, bitcoin, status, accnum)
    SELECT CONCAT('bank', seq), 1000 + 250 * seq + 0.12345678 * seq, 1.5 + 0.25 * seq, '1', CONCAT('BANK-', seq)
    FROM seq_0_to_9;
  SELECT GROUP_CONCAT(id ORDER BY id) FROM users;"

# sum_summaries END [AWK_OPTION...]: adds up the summary lines of the clients'
# output on standard input into done, refused, failed (unknown counted as
# failed), first (the earliest start_ms) and last (the latest end_ms); END is
# the awk code that prints them.
sum_summaries() {
  end=$1
  shift
  awk "$@" '
    /^summary/ {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      done += v["done"]; refused += v["refused"]; failed += v["failed"] + v["unknown"]
      if (first == "" || v["start_ms"] < first) first = v["start_ms"]
      if (v["end_ms"] > last) last = v["end_ms"]
    }
    END { '"$end"' }'
}
