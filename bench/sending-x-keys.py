#!/usr/bin/env python3
# Sending practice as a learner meets it: the real program under a private Xvfb display with
# openbox, a private session bus with the accessibility bridge on (as for a screen reader
# user) and a private PulseAudio null sink at 12000 Hz, recorded from its monitor with parec.
# The sound server runs at a real-time priority, as desktops run theirs (rtkit). "Sending Practice…" is opened through the main window's menu
# (Alt+P, S); keys are real X key events sent with XTest; each moment is taken on the
# monotonic clock just before its event is sent. Run by hand after building, one command
# (about six minutes with xcwcp, three without):
#   bench/sending-x-keys.py [presses=400]
# It prints, for ours and, where installed, for xcwcp (its straight key, Space, in its
# "Receive Keyed CW" mode):
# - key press to first sample at the sink (Space as a straight key): median, p90, worst and
#   presses over 50 ms, idle and under load separately. Presses come in alternating blocks of
#   20, every other block with both cores busy (two spinning processes); the time between
#   presses and the press lengths have normal (bell-curve) jitter;
# - tone minus press: mean and spread of (tone length - press length), each tone measured
#   between its first and last sample at half its peak, so that the rise and fall count half
#   each, as in a rendered element;
# - 2 s held tones, 8 idle and 8 loaded: tones with holes (silences of 1 ms or more inside the
#   tone), the longest hole and the milliseconds missing, and the output's underflow count
#   (from its log);
# - paddles "[" and "]" (ours, Iambic B at the main window's 12 wpm): TEST keyed four times
#   as a learner would, with what was heard; and 10 squeezes, with the dropouts heard in them
#   (a space longer than a dit, or two like elements in a row, while both paddles are held).
# Environment: PROGRAM (default build/lerno-morse), DISPLAY_NUMBER (default 63); ACCESSIBILITY=0
# leaves the bridge off, SERVER_RT=0 the server at an ordinary priority, XCWCP=0 or OURS=0 leaves
# that program out;
# PARTS=keys measures the presses alone; LOG=FILE keeps our program's log (its output's lines).
import os, random, shutil, statistics, subprocess, sys, time
import importlib.util

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_program_sound as rp  # the private server, display, recorder and XTest

_spec = importlib.util.spec_from_file_location('svx', os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                    'sidetone-vs-xcwcp.py'))
svx = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(svx)  # xcwcp's start

PRESSES = int(sys.argv[1]) if len(sys.argv) > 1 else 400
BLOCK = 20
RATE = 12000
HELD = 16
PARTS = os.environ.get('PARTS', 'all')
rnd = random.Random(25)


def loadavg():
    return open('/proc/loadavg').read().split()[0]


def ms_to_samples(ms):
    return int(round(ms * RATE / 1000))


# ---- keys -------------------------------------------------------------------------------------

dpy = None


def keycode(name):
    global dpy
    if dpy is None:
        dpy = rp.x11.XOpenDisplay(rp.DISPLAY.encode())
    return rp.x11.XKeysymToKeycode(dpy, rp.x11.XStringToKeysym(name.encode()))


def send(code, down):
    """Sends one key event; its moment on the monotonic clock, taken just before."""
    at = time.monotonic_ns()
    rp.xtst.XTestFakeKeyEvent(dpy, code, 1 if down else 0, 0)
    rp.x11.XFlush(dpy)
    return at


def until(t_ns):
    """Waits until `t_ns` on the monotonic clock, sleeping most of the way."""
    while True:
        left = t_ns - time.monotonic_ns()
        if left <= 0:
            return
        if left > 3000000:
            time.sleep((left - 2000000) / 1e9)


def gauss(mean, sd, low, high):
    return min(high, max(low, rnd.gauss(mean, sd)))


class Load:
    """Both cores busy: two spinning processes, ended by their own ids."""

    def __init__(self):
        self.spinners = []

    def on(self):
        self.spinners = [subprocess.Popen(['sh', '-c', 'while :; do :; done']) for _ in range(2)]

    def off(self):
        for p in self.spinners:
            p.kill()
            p.wait()
        self.spinners = []


load = Load()


# ---- what was heard ---------------------------------------------------------------------------

def recorder():
    """The sink's monitor recorded; the recorder ahead of the load, since every sample it loses
    would shift the times of all that follow."""
    rec = rp.Rec()
    subprocess.run(['chrt', '-f', '-p', '10', str(rec.p.pid)])
    return rec


def index_of(rec, ns):
    return max(0, (ns - rec.local_first_ns(ns)) * RATE // 1000000000)


def moment_of(rec, i, near_ns):
    return rec.local_first_ns(near_ns) + i * 1000000000 // RATE


def tone_in(s, begin, end):
    """The first and last sample that sounds in [begin, end), or None."""
    first = next((i for i in range(begin, min(end, len(s))) if s[i] != 0), None)
    if first is None:
        return None
    last = max(i for i in range(first, min(end, len(s))) if s[i] != 0)
    return first, last


def half_amplitude_length(s, first, last):
    peak = max(abs(x) for x in s[first:last + 1])
    half = peak / 2
    a = next(i for i in range(first, last + 1) if abs(s[i]) >= half)
    b = next(i for i in range(last, first - 1, -1) if abs(s[i]) >= half)
    return b - a + 1


def holes(s, first, last, shortest=12):
    """Silences of `shortest` samples or more between first and last: their lengths."""
    out, run = [], 0
    for i in range(first, last + 1):
        if s[i] == 0:
            run += 1
        else:
            if run >= shortest:
                out.append(run)
            run = 0
    return out


def tones(s, begin, end, gap):
    """(start, end) of each tone in [begin, end), split at silences of `gap` samples or more."""
    out, i = [], begin
    end = min(end, len(s))
    while i < end:
        while i < end and s[i] == 0:
            i += 1
        if i >= end:
            break
        j, last = i, i
        while j < end and j - last < gap:
            if s[j] != 0:
                last = j
            j += 1
        out.append((i, last + 1))
        i = last + 1
    return out


def figures(values):
    v = sorted(values)
    if not v:
        return 'none heard'
    p90 = v[min(len(v) - 1, int(0.9 * len(v)))]
    return 'median %5.1f  p90 %5.1f  worst %6.1f ms, over 50 ms: %d of %d' % (
        statistics.median(v), p90, v[-1], sum(1 for x in v if x > 50), len(v))


# ---- the runs ---------------------------------------------------------------------------------

def straight_presses(key):
    """PRESSES presses of `key` in alternating blocks; returns (loaded, down_ns, up_ns) and the recording."""
    rec = recorder()
    time.sleep(1.5)
    code = keycode(key)
    presses = []
    next_at = time.monotonic_ns() + 300000000
    for block in range(PRESSES // BLOCK):
        loaded = block % 2 == 1
        if loaded:
            load.on()
            time.sleep(0.3)
        for _ in range(BLOCK):
            until(next_at)
            down = send(code, True)
            until(down + int(gauss(120, 50, 30, 300) * 1e6))
            up = send(code, False)
            presses.append((loaded, down, up))
            next_at = up + int(gauss(150, 40, 70, 400) * 1e6)
        if loaded:
            time.sleep(0.2)
            load.off()
    time.sleep(0.8)
    return presses, rec


def key_figures(presses, rec, name):
    s = rec.snapshot()
    lines = []
    for loaded in (False, True):
        delays, lengths, missing = [], [], 0
        for k, (l, down, up) in enumerate(presses):
            if l != loaded:
                continue
            end = index_of(rec, presses[k + 1][1]) if k + 1 < len(presses) else len(s)
            heard = tone_in(s, index_of(rec, down), end)
            if heard is None:
                missing += 1
                continue
            first, last = heard
            delays.append((moment_of(rec, first, down) - down) / 1e6)
            lengths.append(half_amplitude_length(s, first, last) * 1000 / RATE - (up - down) / 1e6)
            if os.environ.get('DETAIL'):
                print('press %d: %.1f ms long, heard after %.1f ms, tone - press %+.1f ms, holes %s' % (
                    k, (up - down) / 1e6, delays[-1], lengths[-1], holes(s, first, last)))
        lines.append('  %-6s %-6s key to sink: %s%s' % (name, 'loaded' if loaded else 'idle', figures(delays),
                                                     ', %d not heard' % missing if missing else ''))
        if lengths:
            lines.append('  %-6s %-6s tone - press: mean %+5.1f ms, sd %4.1f ms, from %+5.1f to %+5.1f ms' % (
                name, 'loaded' if loaded else 'idle', statistics.mean(lengths), statistics.pstdev(lengths),
                min(lengths), max(lengths)))
    return lines


def held_tones(key, name):
    rec = recorder()
    time.sleep(1.5)
    code = keycode(key)
    presses = []
    for k in range(HELD):
        loaded = (k // 4) % 2 == 1
        if loaded and not load.spinners:
            load.on()
            time.sleep(0.3)
        if not loaded and load.spinners:
            load.off()
        down = send(code, True)
        until(down + 2000000000)
        up = send(code, False)
        presses.append((loaded, down, up))
        time.sleep(0.6)
    load.off()
    time.sleep(0.5)
    s = rec.snapshot()
    lines = []
    for loaded in (False, True):
        with_holes, longest, missing, cut = 0, 0, 0, 0
        count = 0
        for l, down, up in presses:
            if l != loaded:
                continue
            count += 1
            heard = tone_in(s, index_of(rec, down), index_of(rec, up) + RATE // 2)
            if heard is None:
                cut += 1
                continue
            h = holes(s, *heard)
            if h:
                with_holes += 1
                longest = max(longest, max(h))
                missing += sum(h)
        lines.append('  %-6s %-6s 2 s held tones with holes: %d of %d%s' % (
            name, 'loaded' if loaded else 'idle', with_holes, count,
            ' (longest %.1f ms, %.1f ms missing)' % (longest * 1000 / RATE, missing * 1000 / RATE) if with_holes else '')
            + (', %d not heard' % cut if cut else ''))
    return lines


def decode(s, begin, end, dit):
    """What was heard in [begin, end) at `dit` samples, split into characters at gaps of 2 dits."""
    text, code, previous = [], '', None
    for a, b in tones(s, begin, end, dit // 2):
        if previous is not None and a - previous > 2 * dit:
            text.append(rp.MORSE.get(code, '?'))
            code = ''
        code += '-' if b - a > 2 * dit else '.'
        previous = b
    if code:
        text.append(rp.MORSE.get(code, '?'))
    return ''.join(c if len(c) == 1 else '?' for c in text).upper()


def paddles(wpm=12):
    dit_ms = 1200 / wpm
    dit = ms_to_samples(dit_ms)
    dit_key, dah_key = keycode('bracketleft'), keycode('bracketright')
    lines = []
    rec = recorder()
    time.sleep(1.5)

    def at(t0, dits):
        return t0 + int((dits + rnd.gauss(0, 0.08)) * dit_ms * 1e6)

    def element(key, t0, hold_dits, then_dits):
        """Presses `key` at t0 for `hold_dits`; returns when the next element may be pressed."""
        until(t0)
        send(key, True)
        until(at(t0, hold_dits))
        send(key, False)
        return t0 + int(then_dits * dit_ms * 1e6)

    heard = []
    for attempt in range(4):
        start = time.monotonic_ns() + 200000000
        t = start
        t = element(dah_key, t, 1.5, 4 + 2)       # T, then the character gap
        t = element(dit_key, t, 0.5, 2 + 2)       # E
        t = element(dit_key, t, 4.5, 6 + 2)       # S: three dits from one hold
        t = element(dah_key, t, 1.5, 4)           # T
        until(t + int(10 * dit_ms * 1e6))
        s = rec.snapshot()
        heard.append(decode(s, index_of(rec, start), len(s), dit))
    lines.append('  ours   paddles: TEST keyed 4 times, heard %s' % ' '.join('"%s"' % h for h in heard))

    dropouts, squeezes = [], 10
    for k in range(squeezes):
        until(time.monotonic_ns() + 300000000)
        first = send(dah_key, True)
        until(first + int(gauss(20, 8, 2, 40) * 1e6))
        send(dit_key, True)
        until(first + int(gauss(9, 1.5, 6, 12) * dit_ms * 1e6))
        last = send(dit_key, False)
        send(dah_key, False)
        until(last + int(8 * dit_ms * 1e6))
        s = rec.snapshot()
        heard_tones = tones(s, index_of(rec, first), len(s), dit // 2)
        # While both are held, elements alternate with one dit between them.
        held_until = index_of(rec, last)
        wrong = 0
        for (a0, b0), (a1, b1) in zip(heard_tones, heard_tones[1:]):
            if a1 > held_until:
                break
            if a1 - b0 > 1.5 * dit or ((b0 - a0) > 2 * dit) == ((b1 - a1) > 2 * dit):
                wrong += 1
        dropouts.append(wrong)
    lines.append('  ours   paddles: %d squeezes, dropouts in them: %s (%d in all)' % (
        squeezes, dropouts, sum(dropouts)))
    return lines


def output_log(path):
    """The output's last underflow line and the latencies it asked for, from the program's log."""
    text = open(path, errors='replace').read().splitlines()
    underflows = [l for l in text if 'underflows' in l]
    latencies = [l.split('latency')[1].strip() for l in text if 'output: latency' in l]
    return '%s; latencies asked for: %s' % (underflows[-1].split(': ', 1)[1] if underflows else 'no underflows',
                                            ', '.join(latencies) or 'none logged')


def open_sending(mode, log):
    """Ours with sending practice open in `mode` ("straight", "iambic-b"), its key area focused."""
    ini = '[Sending]\nMode=%s\n' % mode
    prog, win, folder = rp.start(files={'lerno-sending.ini': ini}, stderr=open(log, 'a'), serve=False)
    subprocess.run(['xdotool', 'windowactivate', '--sync', win, 'key', 'alt+p', 's'], env=rp.env)
    time.sleep(2)
    found = subprocess.run(['xdotool', 'search', '--name', '^Sending Practice$'], env=rp.env,
                           capture_output=True, text=True).stdout.split()
    return prog, bool(found)


def close(prog):
    prog.terminate()
    prog.wait(5)
    time.sleep(0.5)


def ours():
    log = rp.work + '/ours.log'
    prog, opened = open_sending('straight', log)
    if not opened:
        return ['  ours: the Sending Practice window did not open']
    lines = ['  ours   load average %s at the start' % loadavg()]
    presses, rec = straight_presses('space')
    lines += key_figures(presses, rec, 'ours')
    rec.p.terminate()
    lines.append('  ours   load average %s after the presses; output: %s' % (loadavg(), output_log(log)))
    if PARTS != 'keys':
        lines += held_tones('space', 'ours')
        lines.append('  ours   output after the held tones: %s' % output_log(log))
    close(prog)
    if os.environ.get('LOG'):
        shutil.copy(log, os.environ['LOG'])
    if PARTS == 'keys':
        return lines
    prog, opened = open_sending('iambic-b', log)
    lines += paddles() if opened else ['  ours: the Sending Practice window did not open for the paddles']
    close(prog)
    return lines


def xcwcp():
    if not shutil.which('xcwcp'):
        return ['  xcwcp is not installed (apt-get install xcwcp): no comparison']
    svx.start_xcwcp(serve=False)
    lines = ['  xcwcp: load average %s at the start' % loadavg()]
    presses, rec = straight_presses('space')
    lines += key_figures(presses, rec, 'xcwcp')
    rec.p.terminate()
    lines += held_tones('space', 'xcwcp')
    return lines


def main():
    if os.environ.get('ACCESSIBILITY', '1') != '0':
        bus = rp.work + '/bus'
        rp.spawn(['dbus-daemon', '--session', '--nofork', '--nopidfile', '--address=unix:path=' + bus],
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rp.env['DBUS_SESSION_BUS_ADDRESS'] = 'unix:path=' + bus
        rp.env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        time.sleep(0.5)
    rp.servers()
    if os.environ.get('SERVER_RT', '1') != '0':
        # As desktops run their sound server (rtkit): ahead of ordinary programs.
        for p in rp.procs:
            if p.args[0] == 'pulseaudio':
                subprocess.run(['chrt', '-a', '-f', '-p', '5', str(p.pid)])
    print('sending practice through X key events, %d presses per program (load average %s at the start)' % (
        PRESSES, loadavg()))
    if os.environ.get('OURS', '1') != '0':
        for line in ours():
            print(line, flush=True)
    if os.environ.get('XCWCP', '1') != '0':
        for line in xcwcp():
            print(line, flush=True)


if __name__ == '__main__':
    try:
        main()
    finally:
        load.off()
        rp.cleanup()
