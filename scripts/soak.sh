#!/usr/bin/env bash
# A soak run on loopback: a dedicated host and N bot players, each its own process of the game over
# ENet, for a set time. Every process writes a report line every 5 s of the wall clock (memory,
# traffic, dropped input, a hash of every shared variable it sees); scripts/soak_report.py reads them
# and fails the run on a crash, a desync, a player left behind or memory that keeps growing.
#
#   scripts/soak.sh --minutes 30                 # the long run
#   scripts/soak.sh --minutes 2                  # the CI run
#   scripts/soak.sh --minutes 5 --loss 0.1 --reorder 0.05 --delay 3 --jitter 3   # a spoiled network
#   scripts/soak.sh --minutes 3 --kill-client    # one bot SIGKILLed half-way; the others play on
#   scripts/soak.sh --minutes 3 --kill-host 4    # the host SIGKILLed 4 times while it saves, restarted
#
# Options: --minutes M | --seconds S, --bots N (8), --port P (7790), --build DIR (build),
# --out DIR (a new temporary folder), --seed N (1; the bots' play and every process's network seed
# derive from it, listed at the start and in seeds.txt). Everything stays on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=120 bots=8 port=7790 build=build out="" seed=1
loss=0 reorder=0 delay=0 jitter=0 kill_client=0 kill_host=0
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --bots) bots=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --loss) loss=$2; shift 2 ;;
    --reorder) reorder=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --jitter) jitter=$2; shift 2 ;;
    --kill-client) kill_client=1; shift ;;
    --kill-host) kill_host=$2; shift 2 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done
exe="$build/bin/varnoketh"
[ -x "$exe" ] || { echo "soak: no $exe (build first)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/varnoketh-soak.XXXXXX)
mkdir -p "$out"
net=(--net-loss "$loss" --net-reorder "$reorder" --net-delay "$delay" --net-jitter "$jitter")
# Each process spoils its own way: its network seed comes from the run's seed and its place, so no
# two bots lose the same datagrams at the same counts.
net_seed() { echo $(( seed * 100 + $1 )); }
echo "== soak: $bots bots, ${seconds}s, port $port, loss $loss reorder $reorder delay $delay jitter $jitter, in $out"
seeds="network seeds: host $(net_seed 0)"
for i in $(seq 1 "$bots"); do seeds+=", bot-$i $(net_seed "$i")"; done
echo "== $seeds"
echo "$seeds" >"$out/seeds.txt"

host_pid=0
start_host() {
  mkdir -p "$out/host"
  "$exe" --headless --host --port "$port" --max-players $(( bots + 1 )) --user-dir "$out/host" --report "$out/host.jsonl" \
    --log-level warning "${net[@]}" --net-seed "$(net_seed 0)" >>"$out/host.log" 2>&1 &
  host_pid=$!
  echo "$host_pid" >>"$out/host.pids"
}
declare -a bot_pids
start_bot() {
  local i=$1
  mkdir -p "$out/bot-$i"
  "$exe" --headless --bot --bot-seed $(( seed * 100 + i )) --join "127.0.0.1:$port" --user-dir "$out/bot-$i" \
    --report "$out/bot-$i.jsonl" --log-level warning "${net[@]}" --net-seed "$(net_seed "$i")" >>"$out/bot-$i.log" 2>&1 &
  bot_pids[$i]=$!
}
stop_all() {
  for i in "${!bot_pids[@]}"; do kill -TERM "${bot_pids[$i]}" 2>/dev/null || true; done
  [ "$host_pid" -gt 0 ] && kill -TERM "$host_pid" 2>/dev/null || true
}
trap stop_all EXIT

start_host
sleep 2
for i in $(seq 1 "$bots"); do start_bot "$i"; done

began=$SECONDS
: >"$out/events.txt"
if [ "$kill_host" -gt 0 ]; then
  # Saves run every 5 s and commit at the end of their frame: kills at seeded odd moments land in
  # and around them. Each kill is followed by a restart of the host on the same store; the bots
  # lost their game, so they are started again too.
  RANDOM=$seed
  slice=$(( seconds / (kill_host + 1) ))
  for k in $(seq 1 "$kill_host"); do
    sleep $(( slice - 1 )).$(( RANDOM % 1000 ))
    kill -KILL "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    echo "host-killed $(date +%s) $host_pid" >>"$out/events.txt"
    for i in "${!bot_pids[@]}"; do kill -TERM "${bot_pids[$i]}" 2>/dev/null || true; wait "${bot_pids[$i]}" 2>/dev/null || true; done
    python3 scripts/soak_report.py --check-store "$out/host/store.db" >>"$out/events.txt"
    start_host
    sleep 2
    for i in $(seq 1 "$bots"); do start_bot "$i"; done
    echo "restarted $(date +%s) $host_pid" >>"$out/events.txt"
  done
fi
if [ "$kill_client" = 1 ]; then
  sleep $(( seconds / 2 ))
  victim=${bot_pids[1]}
  kill -KILL "$victim"
  wait "$victim" 2>/dev/null || true
  echo "client-killed $(date +%s) $victim" >>"$out/events.txt"
  unset 'bot_pids[1]'
fi
left=$(( seconds - (SECONDS - began) ))
[ "$left" -gt 0 ] && sleep "$left"

# Stop: every bot, then the host, with SIGTERM; each must end by it (143), not by a crash.
codes="$out/exit-codes.txt"
: >"$codes"
for i in "${!bot_pids[@]}"; do
  pid=${bot_pids[$i]}
  if kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; fi
  rc=0; wait "$pid" || rc=$?
  echo "bot-$i $rc" >>"$codes"
done
kill -TERM "$host_pid" 2>/dev/null || true
rc=0; wait "$host_pid" || rc=$?
echo "host $rc" >>"$codes"
bot_pids=(); host_pid=0
trap - EXIT
python3 scripts/soak_report.py --dir "$out" --seconds "$seconds" --bots "$bots" --kill-client "$kill_client" \
  --kill-host "$kill_host" --ignore-var UpdateCount
