#!/usr/bin/env python3
"""Synthesises the program's built-in sounds into assets/sounds/.

Each sound is made here from oscillators, filtered noise and envelopes (sound_synth.py,
standard library only), written as a 16-bit mono 44.1 kHz WAV with its peak at -3 dBFS,
and encoded to MP3 (mono, 44.1 kHz, 80 kbit/s constant) with lame.

Needs: python3 and the Debian package lame.

Run: python3 scripts/make_app_sounds.py [file ...]   (writes assets/sounds/*.mp3)
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_synth import (RATE, bell, biquad, brass, clap, envelope, fade, hat, kick, midi, mix,  # noqa: E402
                         noise, normalised, silence, snare, tone)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def mentor_button():
    """A judge's button: a deep impact, then a bright rising chord that rings out."""
    out = silence(1.6)
    mix(out, tone(lambda t: 40 + 160 * math.exp(-t / 0.05), 0.6, "sine", 0.001, 0.2, 0.05), 0, 1.0)
    mix(out, envelope(biquad(noise(0.3, 11), "low", 1800), 0.001, 0.05), 0, 0.6)
    for k, note in enumerate((72, 76, 79, 84)):
        ring = tone(lambda t, f=midi(note): f * (1 + 0.02 * math.exp(-t / 0.05)), 1.3, "triangle", 0.01, 0.45, 0.2)
        mix(out, ring, 0.05 + 0.03 * k, 0.3)
    return out


def groove_loop():
    """Two bars of a dance beat at 150 beats a minute: kick, snare, hats and a bass line."""
    beat = 60 / 150
    out = silence(8 * beat)
    bass = [36, 36, 43, 36, 39, 39, 41, 43]
    for b in range(8):
        t = b * beat
        mix(out, kick(), t, 0.9)
        if b % 2 == 1:
            mix(out, snare(b), t, 0.55)
        for half in (0, 0.5):
            mix(out, hat(100 + b * 2 + int(half * 2), 0.06 if half else 0.04), t + half * beat, 0.25)
        line = biquad(tone(midi(bass[b]), beat * 0.9, "saw", 0.005, 0.25, 0.04), "low", 600)
        mix(out, line, t, 0.35)
    return out


def laugh_voice(seed, pitch, start, count, rate):
    """One person laughing: "ha" syllables, a breathy start and a voiced vowel through two
    formant filters, the pitch falling through the laugh."""
    rng = random.Random(seed)
    out = silence(start)
    for k in range(count):
        length = rate * rng.uniform(0.55, 0.7)
        f0 = pitch * (1.15 - 0.3 * k / count) * rng.uniform(0.96, 1.04)
        voiced = tone(lambda t, f=f0: f * (1 - 0.25 * t / length), length, "saw", 0.015, None, length * 0.5)
        breath = noise(length, seed * 100 + k)
        source = [0.8 * v + 0.25 * b * math.exp(-i / (RATE * 0.03)) for i, (v, b) in enumerate(zip(voiced, breath))]
        vowel = [a + 0.6 * b for a, b in zip(biquad(source, "band", 780 * rng.uniform(0.95, 1.05), 4),
                                            biquad(source, "band", 1250 * rng.uniform(0.95, 1.05), 5))]
        mix(out, vowel, start + k * rate, 1.0)
    return out


def crowd_laughter():
    """Five people laughing together, each with their own voice and pace."""
    out = silence(3.0)
    voices = [(1, 210, 0.0, 12, 0.2), (2, 300, 0.15, 13, 0.18), (3, 160, 0.3, 10, 0.22), (4, 360, 0.05, 14, 0.16),
              (5, 250, 0.45, 10, 0.21)]
    for seed, pitch, start, count, rate in voices:
        mix(out, laugh_voice(seed, pitch, start, count, rate), 0, 1.0)
    return fade(out[:int(3.0 * RATE)], 0.01, 0.6)


def show_jingle():
    """A bright show jingle in C major: a bell melody over chords and a light beat."""
    step = 60 / 140 / 2
    melody = [(67, 1), (72, 1), (76, 1), (79, 2), (76, 1), (77, 1), (79, 1), (81, 2), (79, 1), (84, 4)]
    out = silence(3.4)
    t = 0.0
    for note, length in melody:
        mix(out, bell(midi(note), length * step + 0.6, 0.35), t, 0.5)
        t += length * step
    chords = [(0, [48, 55, 64]), (4, [53, 60, 69]), (8, [55, 62, 71]), (11, [48, 55, 64, 72])]
    for at, notes in chords:
        for note in notes:
            mix(out, tone(midi(note), 1.0 if at < 11 else 1.6, "triangle", 0.02, 0.6, 0.2), at * step, 0.16)
    for b in range(0, 16, 2):
        mix(out, hat(300 + b), b * step, 0.2)
        if b % 4 == 0:
            mix(out, kick(), b * step, 0.5)
    return fade(out[:int(3.5 * RATE)], 0.0, 0.4)


def funny_ringtone():
    """A cartoon ring: a slide whistle up and down, two springy boings and a bonk."""
    out = silence(2.6)
    mix(out, tone(lambda t: 700 + 900 * t / 0.5, 0.5, "sine", 0.02, None, 0.05, (0.03, 7)), 0.0, 0.5)
    mix(out, tone(lambda t: 1600 - 1000 * t / 0.5, 0.5, "sine", 0.02, None, 0.05, (0.03, 7)), 0.5, 0.5)
    for at in (1.05, 1.5):
        boing = tone(lambda t: 180 * (1 + 0.35 * math.sin(2 * math.pi * 14 * t) * math.exp(-t / 0.15)), 0.45,
                     "triangle", 0.003, 0.18, 0.05)
        mix(out, boing, at, 0.8)
    bonk = tone(lambda t: 520 * math.exp(-t / 0.1) + 260, 0.4, "sine", 0.001, 0.08, 0.05)
    mix(out, bonk, 2.05, 0.7)
    mix(out, envelope(biquad(noise(0.05, 7), "band", 3000, 1.5), 0.0005, 0.008), 2.05, 0.4)
    return out


def cheering_applause():
    """A cheering crowd: hundreds of claps with a swell, a crowd murmur and a few whoops."""
    rng = random.Random(42)
    seconds = 4.0
    out = silence(seconds)
    for k in range(520):
        at = rng.uniform(0, seconds - 0.15)
        swell = min(1.0, at / 0.4) * (1 - 0.5 * max(0.0, at - 2.5) / 1.5)
        mix(out, clap(1000 + k, rng.uniform(900, 2600)), at, 0.35 * swell * rng.uniform(0.5, 1.0))
    murmur = biquad(biquad(noise(seconds, 5), "low", 900), "high", 200)
    mix(out, fade(murmur, 0.4, 1.2), 0, 0.35)
    for seed, at, f in ((1, 0.3, 520), (2, 0.9, 660), (3, 1.6, 480), (4, 2.2, 590)):
        whoop = tone(lambda t, f=f: f * (1 + 0.4 * math.sin(math.pi * min(t / 0.6, 1))), 0.7, "saw", 0.08, None,
                     0.3, (0.02, 6))
        mix(out, biquad(biquad(whoop, "band", f * 1.6, 2), "low", 2500), at, 0.5)
    return fade(out, 0.05, 1.0)


def button_click():
    """A short crisp click with a faint tick of pitch, padded to half a second."""
    out = silence(0.5)
    mix(out, envelope(biquad(noise(0.02, 9), "high", 3000), 0.0003, 0.003), 0.0, 0.9)
    mix(out, tone(2100, 0.04, "sine", 0.0005, 0.008, 0.01), 0.0, 0.5)
    mix(out, tone(1400, 0.04, "sine", 0.0005, 0.006, 0.01), 0.045, 0.25)
    return out


def victory_fanfare():
    """A brass fanfare: a triplet call, a held major chord and a timpani roll under it."""
    out = silence(3.2)
    call = [(60, 0.0, 0.16), (60, 0.17, 0.16), (60, 0.34, 0.16), (67, 0.52, 0.5), (64, 1.05, 0.25), (67, 1.3, 0.25)]
    for note, at, length in call:
        mix(out, brass(midi(note), length + 0.05), at, 0.45)
    for note in (60, 64, 67, 72):
        mix(out, brass(midi(note), 1.5, 2000 + note * 20), 1.6, 0.3)
    for k in range(18):
        mix(out, tone(lambda t: 70 + 30 * math.exp(-t / 0.02), 0.25, "sine", 0.002, 0.09, 0.05), 1.6 + k * 0.045,
            0.25 * (1 - k / 20))
    return fade(out, 0.0, 0.4)


def rimshot():
    """The joke drum: two toms and a splashing cymbal."""
    out = silence(2.0)
    for at, pitch in ((0.0, 170), (0.22, 120)):
        mix(out, tone(lambda t, p=pitch: p * (1 + 0.5 * math.exp(-t / 0.02)), 0.35, "sine", 0.001, 0.12, 0.05), at,
            0.8)
        mix(out, envelope(biquad(noise(0.1, int(at * 100)), "band", 900, 1), 0.001, 0.02), at, 0.3)
    cymbal = envelope(biquad(biquad(noise(1.5, 77), "high", 5000), "low", 12000), 0.001, 0.35)
    mix(out, cymbal, 0.44, 0.7)
    mix(out, kick(), 0.44, 0.5)
    return out


def ding_dong():
    """A door chime: two bells, high then low."""
    out = silence(2.0)
    mix(out, bell(midi(76), 1.2, 0.6), 0.0, 0.6)
    mix(out, bell(midi(72), 1.5, 0.8), 0.45, 0.6)
    return fade(out, 0.0, 0.3)


def sad_trombone():
    """Wah, wah, wah, waaah: four falling brass notes through a closing mute."""
    out = silence(3.0)
    notes = [(55, 0.0, 0.45), (54, 0.5, 0.45), (53, 1.0, 0.45), (52, 1.5, 1.3)]
    for note, at, length in notes:
        wobble = (0.02, 5) if length > 1 else (0.004, 5)
        raw = tone(midi(note), length, "saw", 0.04, None, 0.15, wobble)
        mute = [v * (0.55 + 0.45 * math.sin(math.pi * min(i / (RATE * 0.35), 1))) for i, v in enumerate(raw)]
        mix(out, biquad(biquad(mute, "low", 900, 1.2), "band", 500, 0.8), at, 0.8)
    return fade(out, 0.0, 0.3)


def magic_sparkle():
    """A rising glassy arpeggio with sparkles around it."""
    rng = random.Random(8)
    out = silence(2.2)
    for k, note in enumerate((72, 76, 79, 84, 88, 91, 96, 100)):
        mix(out, bell(midi(note), 0.9, 0.25), k * 0.07, 0.35)
    for k in range(40):
        at = rng.uniform(0.1, 1.6)
        mix(out, tone(rng.uniform(3000, 7000), 0.12, "sine", 0.001, 0.03, 0.02), at, 0.12)
    return fade(out, 0.0, 0.4)


SOUNDS = {
    "导师按键": mentor_button,
    "动感循环": groove_loop,
    "多人大笑": crowd_laughter,
    "非诚勿扰": show_jingle,
    "搞笑铃声": funny_ringtone,
    "欢呼掌声": cheering_applause,
    "按钮点击": button_click,
    "胜利号角": victory_fanfare,
    "冷场鼓点": rimshot,
    "叮咚门铃": ding_dong,
    "失败长号": sad_trombone,
    "魔法闪光": magic_sparkle,
}


def write_wav(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))


def main(names=None):
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        for name, make in SOUNDS.items():
            if names and name + ".mp3" not in names:
                continue
            # Every sound starts and ends at silence, so no player hears a click at its edges.
            samples = normalised(fade(make(), 0.002, 0.02))
            wav = os.path.join(folder, "sound.wav")
            write_wav(wav, samples)
            target = os.path.join(OUT, name + ".mp3")
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", "80", "--resample", "44.1", wav, target], check=True)
            print(f"{name}.mp3: {len(samples) / RATE:.2f} s, {os.path.getsize(target)} bytes")


if __name__ == "__main__":
    main(set(sys.argv[1:]))
