#!/usr/bin/env python3
"""Synthesises the game's sound effects into data/sounds/ as 16-bit mono WAV files, with the standard
library only and a fixed seed, so the same files come out on any machine:

    scripts/make-sounds.py [out-folder]

Each sound is built from a few plain pieces: noise through simple filters for shots, steps and
impacts, detuned saw waves through vowel-like band filters for the groans, harmonics of the firing
rate for the engine (a whole number of cycles, so it loops without a click)."""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(s):
    return int(RATE * s)


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(xs, cutoff):
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for x in xs:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(xs, cutoff):
    low = lowpass(xs, cutoff)
    return [x - l for x, l in zip(xs, low)]


def bandpass(xs, centre, q):
    # A two-pole resonator (constant peak gain), the usual vowel/body filter.
    w = 2.0 * math.pi * centre / RATE
    alpha = math.sin(w) / (2.0 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w), 1.0 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in xs:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def env_exp(n, decay, attack=0.002):
    att = max(1, seconds(attack))
    return [(i / att if i < att else 1.0) * math.exp(-(i / RATE) / decay) for i in range(n)]


def env_swell(n, rise, hold, fall):
    total = rise + hold + fall
    out = []
    for i in range(n):
        t = i / RATE * total / (n / RATE)
        if t < rise:
            out.append(t / rise)
        elif t < rise + hold:
            out.append(1.0)
        else:
            out.append(max(0.0, 1.0 - (t - rise - hold) / fall))
    return out


def mul(xs, ys):
    return [x * y for x, y in zip(xs, ys)]


def add(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def scale(xs, k):
    return [x * k for x in xs]


def sine_sweep(n, f0, f1, decay=None):
    phase, out = 0.0, []
    for i in range(n):
        f = f0 + (f1 - f0) * i / max(1, n - 1)
        phase += 2.0 * math.pi * f / RATE
        out.append(math.sin(phase))
    return mul(out, env_exp(n, decay)) if decay else out


def saw(n, f, vibrato_hz=0.0, vibrato=0.0, drift=0.0, rng=None):
    phase, out = 0.0, []
    wobble = 0.0
    for i in range(n):
        if rng is not None:
            wobble += (rng.uniform(-1, 1) - wobble * 0.01) * drift
        freq = f * (1.0 + vibrato * math.sin(2 * math.pi * vibrato_hz * i / RATE)) + wobble
        phase = (phase + max(1.0, freq) / RATE) % 1.0
        out.append(2.0 * phase - 1.0)
    return out


def normalise(xs, peak=0.89):
    top = max(1e-9, max(abs(x) for x in xs))
    return [x * peak / top for x in xs]


def fade_ends(xs, ms=4):
    k = max(1, seconds(ms / 1000.0))
    out = list(xs)
    for i in range(min(k, len(out))):
        out[i] *= i / k
        out[-1 - i] *= i / k
    return out


def write(folder, name, xs, peak=0.89, fade=True):
    xs = normalise(xs, peak)
    if fade:
        xs = fade_ends(xs)
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, x)) * 32767)) for x in xs))


def gunshot(rng, length, crack_decay, body_hz, body_decay, tail_cutoff):
    n = seconds(length)
    crack = mul(highpass(noise(n, rng), 1800), env_exp(n, crack_decay))
    blast = mul(lowpass(noise(n, rng), tail_cutoff), env_exp(n, body_decay * 2.5, 0.001))
    thump = sine_sweep(n, body_hz * 1.8, body_hz, body_decay)
    return add(scale(crack, 0.7), scale(blast, 1.4), scale(thump, 0.9))


def click(rng, ring_hz, length=0.06):
    n = seconds(length)
    tick = mul(highpass(noise(n, rng), 2500), env_exp(n, 0.004))
    ring = mul(bandpass(noise(n, rng), ring_hz, 12.0), env_exp(n, 0.02))
    return add(tick, scale(ring, 3.0))


def groan(rng, length, pitch, vowels):
    n = seconds(length)
    src = add(saw(n, pitch, 5.0, 0.03, 0.02, rng), scale(saw(n, pitch * 1.01, 4.3, 0.04, 0.02, rng), 0.7))
    rough = mul(noise(n, rng), [0.25] * n)
    src = add(src, rough)
    voiced = add(*[scale(bandpass(src, f, 6.0), g) for f, g in vowels])
    return mul(voiced, env_swell(n, 0.25, 0.4, 0.35))


def step(rng, cutoff):
    n = seconds(0.14)
    thud = mul(lowpass(noise(n, rng), cutoff), env_exp(n, 0.025))
    grit = mul(bandpass(noise(n, rng), 2400, 2.0), env_exp(n, 0.012))
    return add(scale(thud, 2.5), scale(grit, 0.4))


def chime(notes, length, decay):
    n = seconds(length)
    out = [0.0] * n
    for start, hz in notes:
        s = seconds(start)
        tone = mul(add(sine_sweep(n - s, hz, hz), scale(sine_sweep(n - s, hz * 2.01, hz * 2.01), 0.3)),
                   env_exp(n - s, decay, 0.003))
        for i, v in enumerate(tone):
            out[s + i] += v
    return out


def engine_loop(rng):
    firing = 36.0  # firing pulses per second at idle; a car's source raises the pitch with speed
    n = seconds(1.0)  # 36 whole cycles: the loop joins without a click
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for k, g in ((1, 1.0), (2, 0.6), (3, 0.35), (4, 0.25), (6, 0.12)):
            v += g * math.sin(2 * math.pi * firing * k * t + k * 0.7)
        pulse = 0.5 + 0.5 * math.sin(2 * math.pi * firing * t)
        out.append(v * (0.6 + 0.4 * pulse ** 3))
    rumble = lowpass(noise(n, rng), 300)
    # Blend the noise's end into its start, so it loops as smoothly as the harmonics.
    k = seconds(0.05)
    for i in range(k):
        rumble[n - k + i] = rumble[n - k + i] * (1 - i / k) + rumble[i] * (i / k)
    return add(out, scale(rumble[:n], 2.0))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "sounds")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261225)
    write(folder, "rifle_shot", gunshot(rng, 0.45, 0.012, 90, 0.05, 1400))
    write(folder, "pistol_shot", gunshot(rng, 0.3, 0.008, 140, 0.03, 2200))
    write(folder, "shotgun_shot", gunshot(rng, 0.6, 0.02, 70, 0.08, 900))
    write(folder, "reload", add(click(rng, 3100), [0.0] * seconds(0.12) + click(rng, 2500)))
    write(folder, "reload_done", click(rng, 4200, 0.08))
    write(folder, "axe_swing", mul(bandpass(noise(seconds(0.25), rng), 900, 1.5), env_swell(seconds(0.25), 0.1, 0.05, 0.1)))
    write(folder, "hit", add(scale(sine_sweep(seconds(0.18), 160, 60, 0.04), 1.2),
                             mul(lowpass(noise(seconds(0.18), rng), 1500), env_exp(seconds(0.18), 0.02))))
    write(folder, "ricochet", add(click(rng, 5200, 0.05), scale(sine_sweep(seconds(0.05), 3000, 2200, 0.02), 0.3)), peak=0.5)
    write(folder, "step_1", step(rng, 420))
    write(folder, "step_2", step(rng, 360))
    write(folder, "pain_1", groan(rng, 0.35, 210, ((700, 1.0), (1200, 0.6), (2600, 0.2))))
    write(folder, "pain_2", groan(rng, 0.3, 240, ((600, 1.0), (1000, 0.7), (2400, 0.2))))
    write(folder, "zombie_groan", groan(rng, 1.3, 85, ((450, 1.0), (850, 0.6), (2300, 0.15))))
    write(folder, "zombie_attack", groan(rng, 0.55, 120, ((650, 1.0), (1100, 0.8), (2500, 0.3))))
    write(folder, "zombie_hurt", groan(rng, 0.3, 150, ((500, 1.0), (1500, 0.5))))
    write(folder, "wolf_growl", groan(rng, 0.6, 70, ((350, 1.0), (900, 0.5), (3000, 0.2))))
    write(folder, "eat", add(*[[0.0] * seconds(0.09 * k) + mul(bandpass(noise(seconds(0.07), rng), 1800, 1.2),
                                                            env_exp(seconds(0.07), 0.015)) for k in range(3)]))
    write(folder, "drink", add(*[[0.0] * seconds(0.16 * k) + sine_sweep(seconds(0.12), 260, 520, 0.05) for k in range(3)]))
    write(folder, "throw", mul(bandpass(noise(seconds(0.3), rng), 700, 1.0), env_swell(seconds(0.3), 0.15, 0.0, 0.15)))
    n = seconds(1.4)
    write(folder, "explosion", add(mul(lowpass(noise(n, rng), 500), env_exp(n, 0.35, 0.003)),
                                   scale(sine_sweep(n, 60, 30, 0.3), 0.8),
                                   mul(highpass(noise(n, rng), 2000), env_exp(n, 0.03))))
    write(folder, "pickup", chime(((0.0, 660), (0.06, 990)), 0.25, 0.06), peak=0.6)
    write(folder, "coin", chime(((0.0, 1320), (0.05, 1980)), 0.3, 0.08), peak=0.6)
    write(folder, "click", click(rng, 1800, 0.04), peak=0.5)
    write(folder, "click_back", click(rng, 1200, 0.04), peak=0.5)
    write(folder, "breath", mul(bandpass(noise(seconds(0.9), rng), 1100, 0.8), env_swell(seconds(0.9), 0.35, 0.1, 0.45)), peak=0.35)
    write(folder, "bandage", add(*[[0.0] * seconds(0.11 * k) + mul(highpass(noise(seconds(0.1), rng), 1500),
                                                                env_swell(seconds(0.1), 0.02, 0.05, 0.03)) for k in range(4)]), peak=0.6)
    write(folder, "engine_loop", engine_loop(rng), peak=0.7, fade=False)


if __name__ == "__main__":
    main()
