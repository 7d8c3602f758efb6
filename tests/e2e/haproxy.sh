# Shared by the tests that put deploy/haproxy/ketu.cfg in front of threaded servers
# (haproxy_test, failover_test); sourced after so, repo and here are set.
# Every server and the balancer are stopped at exit (after the commands of on_exit); on a failure the
# tails of the logs in $work are shown.
command -v haproxy >/dev/null || { echo "SKIP: haproxy is not installed" >&2; exit 77; }
work=$(mktemp -d /tmp/ketu-haproxy-XXXXXX)
chmod 755 "$work"
# shellcheck source=site_copy.sh
. "$repo/tests/e2e/site_copy.sh"
site=$(site_copy "$repo" "$work") # what the servers' account (www-data) reads
groups=()
on_exit=()  # commands run at exit before the process groups are stopped
cleanup() {
  local rc=$? g i
  trap - EXIT TERM INT
  for g in "${on_exit[@]}"; do $g || true; done
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done
  for g in "${groups[@]}"; do
    for ((i = 0; i < 50; i++)); do kill -0 -- "-$g" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$g" 2>/dev/null || true
  done
  if ((rc != 0)); then
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "---- $f" >&2; tail -n 20 "$f" >&2; }; done
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
free_port() {
  php -n -r '$s = stream_socket_server("tcp://127.0.0.1:0"); echo explode(":", stream_socket_get_name($s, false))[1];'
}
wait_port() {
  local i
  for ((i = 0; i < 300; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  fail "nothing listens on 127.0.0.1:$1 after 15s"
}

# The pages every server has: the status page (its health check) and the given test pages
# (names of tests/e2e/pages/), from the site's copy.
site_pages() {
  local page
  mkdir -p "$work/pages"
  ln -s "$site/deploy/status.php" "$work/pages/"
  for page in "$@"; do ln -s "$site/tests/e2e/pages/$page" "$work/pages/"; done
}

# start_server N [VAR=value...]: server N (deploy/apache/serve, its own process and root,
# 16 threads) on a free port, appended to ports[] and groups[].
ports=()
start_server() {
  local n=$1 port
  shift
  port=$(free_port)
  setsid env "$@" KETU_DEMO_PORT="$port" KETU_SO="$so" KETU_DEMO_DATA="$work/data$n" \
    KETU_DEMO_EXTRA="$work/pages" KETU_HTTPD_THREADS=16 KETU_HTTPD_ERROR_LOG="$work/server$n-errors.log" \
    "$site/deploy/apache/serve" >"$work/server$n.log" 2>&1 &
  groups+=($!)
  ports+=("$port")
  wait_port "$port"
}

# start_balancer: HAProxy with the shipped frontend and backend, its address and the
# servers' ports rewritten (s1-s3 as shipped, more servers s4... after them), and a stats
# listener; sets front and stats.
start_balancer() {
  local extra="" i
  front=$(free_port)
  stats=$(free_port)
  for ((i = 3; i < ${#ports[@]}; i++)); do
    extra+="\n    server s$((i + 1)) 127.0.0.1:${ports[i]} cookie s$((i + 1))"
  done
  {
    cat <<CFG
global
    maxconn 1024
defaults
    mode http
    timeout connect 5s
    timeout client 60s
    timeout server 60s
listen stats
    bind 127.0.0.1:$stats
    stats enable
    stats uri /stats
CFG
    sed -e "s|^    bind :80$|    bind 127.0.0.1:$front|" \
      -e "s|^    server s1 127.0.0.1:8081 cookie s1$|    server s1 127.0.0.1:${ports[0]} cookie s1|" \
      -e "s|^    server s2 127.0.0.1:8082 cookie s2$|    server s2 127.0.0.1:${ports[1]} cookie s2|" \
      -e "s|^    server s3 127.0.0.1:8083 cookie s3$|    server s3 127.0.0.1:${ports[2]} cookie s3$extra|" \
      "$repo/deploy/haproxy/ketu.cfg"
  } >"$work/haproxy.cfg"
  grep -q "server s3 127.0.0.1:${ports[2]}" "$work/haproxy.cfg" || fail "the shipped backend's server lines changed: update tests/e2e/haproxy.sh"
  haproxy -c -f "$work/haproxy.cfg" >"$work/haproxy-check.log" 2>&1 || fail "haproxy -c: $(cat "$work/haproxy-check.log")"
  setsid haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
  groups+=($!)
  wait_port "$front"
}

# state SERVER: what the balancer's health check says of it (UP, DOWN, ...).
state() {
  php -n -r '$c = @file_get_contents("http://127.0.0.1:" . $argv[1] . "/stats;csv");
    foreach (explode("\n", (string)$c) as $l) { $f = str_getcsv($l);
      if (($f[0] ?? "") === "ketu_servers" && ($f[1] ?? "") === $argv[2]) echo $f[17]; }' "$stats" "$1"
}
# wait_states SECONDS SERVER=STATE...: until each server is in its state.
wait_states() {
  local seconds=$1 i pair ok
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    ok=1
    for pair in "$@"; do [ "$(state "${pair%%=*}")" = "${pair#*=}" ] || ok=0; done
    ((ok)) && return 0
    sleep 0.1
  done
  return 1
}
