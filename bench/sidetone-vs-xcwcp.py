#!/usr/bin/env python3
# Sidetone latency side by side: ours (bench_sidetone_latency) and the keyer of xcwcp (Debian
# package xcwcp, run as a black box), each on a private PulseAudio server with a null sink at
# 12000 Hz, recorded from the sink's monitor with parec (each piece's arrival on the monotonic
# clock). xcwcp runs under a private Xvfb display with openbox in its "Receive Keyed CW" mode,
# its sound through PulseAudio, keyed with Space (its straight key) by XTest key events whose
# moments are taken on the same clock just before each is sent. Run by hand after building
# (about two minutes):
#   bench/sidetone-vs-xcwcp.py [presses=200]
# Environment: BUILD (default build), DISPLAY_NUMBER (default 63).
import os, random, shutil, statistics, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_program_sound as rp  # the private server, display, recorder and XTest

PRESSES = int(sys.argv[1]) if len(sys.argv) > 1 else 200
BUILD = os.path.abspath(os.environ.get('BUILD', rp.REPO + '/build'))


def ours():
    bench = BUILD + '/bench/bench_sidetone_latency'
    if not os.path.exists(bench):
        return 'build %s first' % bench
    out = subprocess.run([bench, str(PRESSES)], capture_output=True, text=True).stdout.strip()
    return out.replace('\n', '\n  ')


def start_xcwcp(serve=True):
    """xcwcp in its "Receive Keyed CW" mode with its text area focused, on `rp.servers()`
    (started unless `serve` is false)."""
    if serve:
        rp.servers()
    time.sleep(1)
    rp.spawn(['xcwcp', '-s', 'p', '--wpm=20', '--tone=800'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)
    xdo = lambda *a: subprocess.run(['xdotool'] + list(a), env=rp.env)
    # Its mode box (the last mode is "Receive Keyed CW"), its start button, then its text area.
    xdo('mousemove', '413', '232', 'click', '1'); time.sleep(0.8)
    xdo('key', 'End', 'Return'); time.sleep(0.5)
    xdo('mousemove', '312', '232', 'click', '1'); time.sleep(0.5)
    xdo('mousemove', '680', '400', 'click', '1'); time.sleep(0.5)


def xcwcp():
    if not shutil.which('xcwcp'):
        return 'xcwcp is not installed (apt-get install xcwcp)'
    start_xcwcp()
    rec = rp.Rec()
    time.sleep(1.5)
    dpy = rp.x11.XOpenDisplay(rp.DISPLAY.encode())
    space = rp.x11.XKeysymToKeycode(dpy, rp.x11.XStringToKeysym(b'space'))
    randomness = random.Random(18)
    pressed = []
    for _ in range(PRESSES):
        time.sleep(randomness.uniform(0.1, 0.2))
        pressed.append(time.monotonic_ns())
        rp.xtst.XTestFakeKeyEvent(dpy, space, 1, 0); rp.x11.XFlush(dpy)
        time.sleep(0.04)
        rp.xtst.XTestFakeKeyEvent(dpy, space, 0, 0); rp.x11.XFlush(dpy)
    time.sleep(0.8)
    s = rec.snapshot()
    # Each tone's first sample that is not silence, after at least 50 ms of silence.
    heard, silent = [], 600
    for i, x in enumerate(s):
        if x == 0:
            silent += 1
            continue
        if silent >= 600 and len(heard) < len(pressed):
            heard.append((rec.at_ns(i) - pressed[len(heard)]) / 1e6)
        silent = 0
    if not heard:
        return 'no tone recorded'
    return 'presses %d, tones recorded %d\n  key to sink, from the monitor recording:   median %.1f ms, worst %.1f ms' % (
        PRESSES, len(heard), statistics.median(heard), max(heard))


if __name__ == '__main__':
    print('ours (the sidetone, keyed through the sound engine):\n  ' + ours())
    try:
        print('xcwcp (its straight key, Space, by XTest):\n  ' + xcwcp())
    finally:
        rp.cleanup()
