"""Small sound-synthesis helpers for make_app_sounds.py (standard library only): buffers
are lists of floats at 44.1 kHz, mono."""
import math
import random

RATE = 44100


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(into, sound, at, gain=1.0):
    """Adds sound into the buffer from `at` seconds on, growing the buffer as needed."""
    start = int(round(at * RATE))
    if len(into) < start + len(sound):
        into.extend([0.0] * (start + len(sound) - len(into)))
    for i, v in enumerate(sound):
        into[start + i] += v * gain
    return into


def oscillator(wave, phase):
    """One cycle's value at phase in [0, 1)."""
    if wave == "sine":
        return math.sin(2 * math.pi * phase)
    if wave == "saw":
        return 2 * phase - 1
    if wave == "square":
        return 1.0 if phase < 0.5 else -1.0
    return 4 * abs(phase - 0.5) - 1  # triangle


def tone(pitch, seconds, wave="sine", attack=0.005, decay=None, release=0.05, vibrato=(0, 0)):
    """A note whose pitch is a number or a function of time (Hz); decay is the time
    constant of an exponential fall (None keeps the level until the release)."""
    n = int(round(seconds * RATE))
    out, phase = [], 0.0
    depth, speed = vibrato
    for i in range(n):
        t = i / RATE
        f = pitch(t) if callable(pitch) else pitch
        if depth:
            f *= 1 + depth * math.sin(2 * math.pi * speed * t)
        phase = (phase + f / RATE) % 1.0
        level = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            level *= math.exp(-t / decay)
        if t > seconds - release:
            level *= max(0.0, (seconds - t) / release)
        out.append(oscillator(wave, phase) * level)
    return out


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(int(round(seconds * RATE)))]


def envelope(sound, attack, decay):
    """Shapes a sound with a linear attack and an exponential decay (time constant)."""
    return [v * min(1.0, (i / RATE) / attack if attack else 1.0) * math.exp(-(i / RATE) / decay)
            for i, v in enumerate(sound)]


def biquad(sound, kind, frequency, q=0.707):
    """An RBJ biquad filter: "low", "high" or "band" (constant peak gain)."""
    w = 2 * math.pi * frequency / RATE
    alpha, cw = math.sin(w) / (2 * q), math.cos(w)
    if kind == "low":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
    elif kind == "high":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    else:
        b = [alpha, 0.0, -alpha]
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    b0, b1, b2 = (x / a0 for x in b)
    a1, a2 = a1 / a0, a2 / a0
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in sound:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        out.append(y)
        x2, x1, y2, y1 = x1, x, y1, y
    return out


def fade(sound, fade_in, fade_out):
    n, a, b = len(sound), int(fade_in * RATE), int(fade_out * RATE)
    return [v * (min(1.0, i / a) if a else 1.0) * (min(1.0, (n - i) / b) if b else 1.0) for i, v in enumerate(sound)]


def normalised(sound, peak_db=-3.0):
    """Scaled so that its largest sample stands at peak_db dB below full scale."""
    top = max(abs(v) for v in sound) or 1.0
    gain = 10 ** (peak_db / 20) / top
    return [v * gain for v in sound]


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# ---- instruments -------------------------------------------------------------------------

def kick(seed=0):
    return tone(lambda t: 45 + 110 * math.exp(-t / 0.03), 0.35, "sine", 0.001, 0.12, 0.02)


def snare(seed):
    body = tone(185, 0.2, "triangle", 0.001, 0.05, 0.02)
    rattle = envelope(biquad(noise(0.2, seed), "band", 2200, 0.8), 0.001, 0.06)
    return [0.5 * a + 0.9 * b for a, b in zip(body, rattle)]


def hat(seed, length=0.05):
    return envelope(biquad(noise(length, seed), "high", 7000), 0.0005, length / 3)


def clap(seed, centre=1500):
    """A hand clap: three quick noise bursts and a short tail through a band filter."""
    rng = random.Random(seed)
    burst = noise(0.12, seed)
    shape = []
    for i in range(len(burst)):
        t = i / RATE
        level = max(math.exp(-((t - k * 0.008) / 0.002) ** 2) for k in range(3)) * 0.8 + math.exp(-t / 0.025) * 0.6
        shape.append(burst[i] * level)
    return biquad(shape, "band", centre * rng.uniform(0.85, 1.15), 1.2)


def bell(pitch, seconds, decay=0.5):
    """A struck bell: a few inharmonic partials, the higher ones dying sooner."""
    out = silence(seconds)
    for ratio, gain, speed in ((1.0, 1.0, 1.0), (2.76, 0.45, 1.6), (5.40, 0.22, 2.5), (8.93, 0.1, 3.5)):
        mix(out, tone(pitch * ratio, seconds, "sine", 0.002, decay / speed, 0.05), 0, gain)
    return out


def brass(pitch, seconds, brightness=2500, vibrato=(0.006, 5.5)):
    """A brass-like note: a sawtooth through a low-pass whose opening follows the attack."""
    raw = tone(pitch, seconds, "saw", 0.03, None, 0.08, vibrato)
    return biquad(biquad(raw, "low", brightness, 0.9), "low", brightness * 1.6)
