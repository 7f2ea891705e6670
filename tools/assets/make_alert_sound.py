#!/usr/bin/env python3
"""Synthesises the alarm pop-up's alert sound: a soft three-note bell chime, played twice, the second time
quieter. Writes a RIFF WAVE file (PCM, 2 channels, 22,050 Hz, 16 bits, 2.7 s). Deterministic: the same
bytes on every run.   Usage: tools/assets/make_alert_sound.py [OUT.wav]"""
import math
import os
import struct
import sys
import wave

RATE = 22050
SECONDS = 2.7
NOTES = (659.26, 830.61, 987.77)  # E5, G#5, B5: a major chord, rising
PARTIALS = ((1.0, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.05))  # bell-like overtones (ratio, weight)


def bell(t, freq):
    if t < 0:
        return 0.0
    attack = min(1.0, t / 0.004)  # a 4 ms attack avoids a click
    value = 0.0
    for ratio, weight in PARTIALS:
        value += weight * math.exp(-t * (2.2 + 1.6 * ratio)) * math.sin(2 * math.pi * freq * ratio * t)
    return attack * value


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "assets", "sound", "alert.wav")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    n = int(RATE * SECONDS)
    strikes = []
    for rep, gain in ((0.0, 1.0), (1.15, 0.55)):
        for i, freq in enumerate(NOTES):
            strikes.append((rep + i * 0.16, freq, gain))
    samples = []
    for k in range(n):
        t = k / RATE
        v = sum(g * bell(t - start, f) for start, f, g in strikes)
        fade = min(1.0, (SECONDS - t) / 0.25)  # end in silence
        samples.append(v * fade)
    peak = max(abs(v) for v in samples) or 1.0
    scale = 0.55 * 32767 / peak
    frames = bytearray()
    for k, v in enumerate(samples):
        left = int(round(v * scale))
        # A hair of delay on the right channel gives the chime some width.
        j = k - 6
        right = int(round(samples[j] * scale)) if j >= 0 else 0
        frames += struct.pack("<hh", left, right)
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    print("wrote", out)


if __name__ == "__main__":
    main()
