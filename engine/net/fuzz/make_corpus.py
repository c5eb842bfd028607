#!/usr/bin/env python3
# Writes the seed corpus of fuzz_net_packets: sound and broken messages for a host and for a client,
# in the fuzz input's layout (a mode byte, then packets with a little-endian u16 length).
import os
import struct
import sys

SCENE_CHANGE, READY, ADD_PLAYER, SPAWN, SPAWNS_DONE, DESTROY, OWNER, SYNC, COMMAND, RPC, TARGET_RPC = range(1, 12)
# FuzzHealth's calls in declaration order.
CMD_SAY, CMD_HIT, CMD_POINT, CMD_MANY, CMD_AIM_AT, RPC_SHOUT, TARGET_WHISPER = range(7)


def varint(v):
    out = b""
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out += bytes([b | 0x80])
        else:
            return out + bytes([b])


def text(s):
    b = s.encode() if isinstance(s, str) else s
    return struct.pack("<H", len(b)) + b


def floats(*f):
    return b"".join(struct.pack("<f", x) for x in f)


def msg(kind, body=b""):
    return bytes([kind]) + varint(len(body)) + body


def call(net_id, behaviour, index, args=b""):
    return varint(net_id) + bytes([behaviour, index]) + args


def health_state(mask):
    # Values for the FuzzHealth variables named by `mask`, in declaration order.
    parts = [
        bytes([42]),                              # HP
        text("label"),                            # Label
        floats(1, 2, 3),                          # Spot
        floats(0, 0, 0, 1),                       # Facing
        varint(1),                                # Aim
        floats(0, 1, 0) + bytes([9]) + struct.pack("<i", 3),  # LastHit
        bytes([1]),                               # Alive
        floats(0.5),                              # Stamina
        bytes([2]),                               # Side
        struct.pack("<h", -4),                    # Ammo
        varint(2) + struct.pack("<ii", 7, 8),     # Slots
    ]
    return varint(mask) + b"".join(p for i, p in enumerate(parts) if mask & (1 << i))


def spawn(net_id, asset, state, flags=0, scene_id=None):
    head = varint(net_id) + bytes([flags]) + (varint(scene_id) if scene_id is not None else text(asset))
    return msg(SPAWN, head + floats(0, 0, 0) + floats(0, 0, 0, 1) + state)


def packets(mode, *packets):
    out = bytes([mode])
    for p in packets:
        out += struct.pack("<H", len(p)) + p
    return out


HOST, CLIENT = 0, 1
say = lambda net_id, s, n=1: msg(COMMAND, call(net_id, 0, CMD_SAY, text(s) + struct.pack("<i", n)))
seeds = {
    "host_ready_and_say": packets(HOST, msg(READY), say(1, "hello") + say(1, "again", 2), msg(ADD_PLAYER)),
    "host_every_command": packets(
        HOST,
        msg(COMMAND, call(1, 0, CMD_HIT, floats(1, 2, 3) + bytes([5]) + struct.pack("<i", 1))),
        msg(COMMAND, call(1, 0, CMD_POINT, varint(2))),
        msg(COMMAND, call(1, 0, CMD_MANY, varint(2) + text("a") + text("b") + varint(1) + floats(1, 1, 1) + bytes([1, 2]))),
        msg(COMMAND, call(1, 0, CMD_AIM_AT, varint(3) + floats(0, 0, 0, 1) + floats(2))),
    ),
    "host_foreign_and_parts": packets(HOST, say(2, "not mine"), msg(COMMAND, call(3, 1, CMD_SAY, text("wheel") + struct.pack("<i", 0))),
                                      msg(COMMAND, call(3, 0, 0))),
    "host_broken": packets(HOST, bytes([COMMAND]), bytes([COMMAND, 40, 1, 2]), msg(200), msg(SPAWN, b"\x01\x00"),
                           say(1, b"\xc3\x28"), msg(READY, b"\x01"), msg(COMMAND, call(1, 0, CMD_HIT, struct.pack("<I", 0x7FC00000) + floats(0, 0) + b"\x01\x00\x00\x00\x00")),
                           msg(COMMAND, call(1, 0, CMD_MANY, varint(100000)))),
    "client_spawn_sync_calls": packets(
        CLIENT,
        spawn(6, "Crate", varint(1) + health_state(0x7FF)) + spawn(7, "Cart", varint(3) + varint(3) + floats(1, 2, 3) + floats(90) + health_state(1)),
        msg(SYNC, varint(5) + varint(1) + health_state(0x7FF)),
        msg(RPC, call(5, 0, RPC_SHOUT, text("hey") + varint(6))) + msg(TARGET_RPC, call(5, 0, TARGET_WHISPER, text("psst"))),
        msg(OWNER, varint(6) + bytes([3])),
        msg(DESTROY, varint(7)),
    ),
    "client_scene_change": packets(
        CLIENT,
        msg(SCENE_CHANGE, text("arena")),
        spawn(20, None, varint(1) + health_state(1), flags=4, scene_id=1) + spawn(21, None, varint(1) + varint(1) + floats(4, 5, 6), flags=4, scene_id=2) + msg(SPAWNS_DONE),
        msg(SCENE_CHANGE, text("nowhere")),
    ),
    "client_broken": packets(
        CLIENT,
        spawn(6, "Nope", varint(0)),
        msg(SYNC, varint(5) + varint(1) + varint(1 << 20)),
        msg(SYNC, varint(5) + varint(1) + varint(1024) + varint(5000)),
        msg(RPC, call(5, 0, 200)) + msg(RPC, call(5, 0, CMD_SAY)),
        msg(COMMAND),
        msg(SCENE_CHANGE),
        msg(SPAWN, varint(0)),
    ),
}

out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "net_packets")
os.makedirs(out_dir, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)
