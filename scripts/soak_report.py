#!/usr/bin/env python3
"""Reads a soak run's report lines (scripts/soak.sh) and prints its figures; exits 1 on a crash, a
desync, a player left without its game, or a store that fails its checks.

A desync: a shared variable whose hash on the host stayed the same over three report lines in a row
(10 s) and yet reads differently on a client at the last of them. The host watches every frame and
says in which slot each variable last changed, so a value that moved and came back between its
lines does not count as settled. Variables that change all the time
(a walking body's place) are compared whenever they stand still, which over a long run is often.
"""
import argparse
import glob
import json
import os
import re
import sqlite3
import sys
import zlib

CHECKED = re.compile(rb"^[0-9a-f]{8}:")


def check_store(path):
    """The store's own checks: SQLite's integrity check and every checked record's CRC."""
    if not os.path.exists(path):
        return True, "store: none yet"
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    result = db.execute("PRAGMA integrity_check").fetchone()[0]
    bad, checked, total = [], 0, 0
    for key, value in db.execute("SELECT key, value FROM kv"):
        total += 1
        raw = value.encode() if isinstance(value, str) else value
        kb = key.encode() if isinstance(key, str) else key
        if isinstance(raw, bytes) and CHECKED.match(raw) and b".damaged-" not in kb:
            checked += 1
            if zlib.crc32(kb + b"\0" + raw[9:]) != int(raw[:8], 16):
                bad.append(kb.decode(errors="replace"))
    db.close()
    ok = result == "ok" and not bad
    return ok, "store %s: integrity %s, %d records, %d checked, %d failing %s" % (
        "ok" if ok else "TORN", result, total, checked, len(bad), bad[:5])


def load(path):
    lines = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                try:
                    lines.append(json.loads(line))
                except ValueError:
                    pass  # a line cut by a kill
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir")
    ap.add_argument("--seconds", type=float, default=0)
    ap.add_argument("--bots", type=int, default=0)
    ap.add_argument("--kill-client", type=int, default=0)
    ap.add_argument("--kill-host", type=int, default=0)
    ap.add_argument("--check-store")
    # A device-local counter that happens to be shared (the inventory's redraw count, bumped by every
    # device on its own) differs by design; such names are left out of the desync check.
    ap.add_argument("--ignore-var", action="append", default=[])
    a = ap.parse_args()
    if a.check_store:
        ok, text = check_store(a.check_store)
        print(text)
        return 0 if ok else 1

    failures = []
    host = load(os.path.join(a.dir, "host.jsonl"))
    bots = {os.path.basename(p)[:-6]: load(p) for p in sorted(glob.glob(os.path.join(a.dir, "bot-*.jsonl")))}
    events = open(os.path.join(a.dir, "events.txt")).read().split("\n") if os.path.exists(
        os.path.join(a.dir, "events.txt")) else []
    killed = {int(e.split()[2]) for e in events if e.startswith("client-killed")}

    # Crashes: every process that was stopped must have ended by the SIGTERM (143) or by itself (0).
    crashes = []
    for line in open(os.path.join(a.dir, "exit-codes.txt")):
        name, code = line.split()
        if int(code) not in (0, 143):
            crashes.append("%s exited with %s" % (name, code))
    for log in glob.glob(os.path.join(a.dir, "*.log")):
        text = open(log, errors="replace").read()
        for word in ("Segmentation", "AddressSanitizer", "terminate called", "Aborted"):
            if word in text:
                crashes.append("%s: %s" % (os.path.basename(log), word))
    if crashes:
        failures.append("crashes: %s" % crashes)

    # Desyncs, slot by slot, against the host of the same run (a restarted host starts afresh).
    host_by_slot = {}
    host_since = {}  # (slot, key) -> the slot in which the host saw the variable last change
    for line in host:
        host_by_slot[line["slot"]] = (line["pid"], {(s[0], s[1]): s[2] for s in line.get("state", [])})
        for s in line.get("state", []):
            if len(s) > 3:
                host_since[(line["slot"], (s[0], s[1]))] = s[3]
    compared = mismatched = came_back = 0
    examples = []
    for name, lines in bots.items():
        seen_pid = {}
        for line in lines:
            seen_pid[line["pid"]] = seen_pid.get(line["pid"], 0) + 1
            if seen_pid[line["pid"]] <= 2 or line.get("connections", 0) == 0:
                continue  # still joining, or out of the game
            k = line["slot"]
            views = [host_by_slot.get(k - d) for d in (2, 1, 0)]
            if any(v is None for v in views) or len({v[0] for v in views}) != 1:
                continue
            mine = {(s[0], s[1]): s[2] for s in line.get("state", [])}
            for key, value in views[2][1].items():
                if key[1].split(".", 1)[-1] in a.ignore_var:
                    continue
                if key not in mine or views[0][1].get(key) != value or views[1][1].get(key) != value:
                    continue
                if host_since.get((k, key), k - 3) > k - 3:
                    came_back += 1  # it moved and came back between the host's lines
                    continue
                compared += 1
                if mine[key] != value:
                    mismatched += 1
                    if len(examples) < 8:
                        examples.append("%s slot %d object %d %s" % (name, k, key[0], key[1]))
    if mismatched:
        failures.append("desyncs: %d of %d settled variables, e.g. %s" % (mismatched, compared, examples))

    # Every bot that was not killed is still in the game at its last line.
    left_behind = []
    for name, lines in bots.items():
        if not lines:
            left_behind.append(name + " (no report)")
            continue
        last = lines[-1]
        if last["pid"] in killed:
            continue
        if last.get("connections", 0) < 1:
            left_behind.append(name)
    if left_behind:
        failures.append("players without their game at the end: %s" % left_behind)
    if host and a.bots:
        # The host still serves every surviving bot at its last line.
        expected = a.bots - (1 if a.kill_client else 0)
        if host[-1].get("connections", 0) < expected:
            failures.append("the host serves %d players at the end, not %d" % (host[-1].get("connections", 0), expected))

    # Memory: each process's resident size from a quarter into its life to its end.
    def growth(lines):
        by_pid = {}
        for line in lines:
            by_pid.setdefault(line["pid"], []).append(line)
        worst = None  # the process that grew most, or shrank least
        for pid_lines in by_pid.values():
            if len(pid_lines) < 4:
                continue
            first = pid_lines[len(pid_lines) // 4]
            last = pid_lines[-1]
            g = last["rssKb"] - first["rssKb"]
            if worst is None or g >= worst[0]:
                worst = (g, first["rssKb"], last["rssKb"])
        return worst or (0, 0, 0)

    host_growth = growth(host)
    bot_growth = max((growth(l) for l in bots.values()), default=(0, 0, 0))
    # Traffic: the host's bytes out per player per second and each bot's in and out, over the run.
    def rate(lines, field):
        by_pid = {}
        for line in lines:
            if line.get("connections", 0) >= 1:  # in a game (a new game starts its counts afresh)
                by_pid.setdefault(line["pid"], []).append(line)
        best = None
        for pid_lines in by_pid.values():
            if len(pid_lines) < 2:
                continue
            span = (pid_lines[-1]["slot"] - pid_lines[0]["slot"]) * 5.0
            if span > 0:
                r = (pid_lines[-1][field] - pid_lines[0][field]) / span
                best = r if best is None else max(best, r)
        return best or 0.0

    host_out = rate(host, "bytesSent")
    players = max((l.get("connections", 0) for l in host), default=0)
    down = [rate(l, "bytesReceived") for l in bots.values() if l]
    up = [rate(l, "bytesSent") for l in bots.values() if l]
    totals = {}
    for lines in bots.values():
        if lines and "bot" in lines[-1]:
            for k, v in lines[-1]["bot"].items():
                totals[k] = totals.get(k, 0) + v
    refused = host[-1].get("refusedRequests", 0) if host else 0
    dropped = host[-1].get("dropped", 0) if host else 0
    lost = sum(l[-1].get("lost", 0) for l in bots.values() if l) + (host[-1].get("lost", 0) if host else 0)

    print("== soak figures (%s)" % a.dir)
    print("run: %.0f s, %d bots, %d host report lines, %d kills of a client, %d of the host" % (
        a.seconds, a.bots, len(host), a.kill_client, a.kill_host))
    seeds = os.path.join(a.dir, "seeds.txt")
    if os.path.exists(seeds):
        with open(seeds) as f:
            print(f.read().strip())
    print("crashes: %d" % len(crashes))
    print("desyncs: %d of %d settled variables compared%s; %d not settled though the host's lines agreed "
          "(moved and came back between them)" % (
              mismatched, compared, " (left out: %s)" % ", ".join(a.ignore_var) if a.ignore_var else "", came_back))
    print("memory: host %d -> %d kB (%+d), worst bot %d -> %d kB (%+d)" % (
        host_growth[1], host_growth[2], host_growth[0], bot_growth[1], bot_growth[2], bot_growth[0]))
    print("traffic: host sends %.0f B/s to %d players (%.0f B/s each); a bot receives %.0f-%.0f B/s, sends %.0f-%.0f B/s" % (
        host_out, players, host_out / max(1, players), min(down or [0]), max(down or [0]), min(up or [0]), max(up or [0])))
    print("bots together: %s" % json.dumps(totals, sort_keys=True))
    print("host dropped input: %d (refused requests %d); messages the spoiled network lost: %d" % (dropped, refused, lost))
    ok, text = check_store(os.path.join(a.dir, "host", "store.db"))
    print("host " + text)
    if not ok:
        failures.append("host store failed its checks")
    for e in events:
        if e.startswith("store"):
            print("after a host kill: " + e)
            if "TORN" in e:
                failures.append("a store torn by a host kill")
    if failures:
        print("== soak FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("== soak passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
