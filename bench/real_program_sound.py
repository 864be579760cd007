#!/usr/bin/env python3
# The real program as a learner's robot meets it: under a private Xvfb display with openbox
# and a private PulseAudio server (a null sink at 12000 Hz behind ALSA's default device),
# driven with xdotool and XTest, the sink's monitor recorded with parec (each piece's arrival
# time on the monotonic clock, which the program's output clock also uses). Run by hand after
# building; takes one to two minutes per mode:
#   bench/real_program_sound.py reaction   answers a known time after each drill character's
#                                          recorded end, at 12/12 and 20/10 wpm, and prints
#                                          what the learning record says
#   bench/real_program_sound.py stall      "e " x 60 sent while the sink is suspended for 4 s
#                                          (the warning dismissed while it still is): how many
#                                          E were heard, and whether each was whole
#   bench/real_program_sound.py band       noise and filter ticked: silence and a resting
#                                          output while idle, noise during a text run only
#   bench/real_program_sound.py rest       "e" sent after 10 s rests, through a pipe sink that
#                                          suspends when idle as a desktop's does: whether the
#                                          first E after each rest is whole
# Environment: PROGRAM (default build/lerno-morse), DISPLAY_NUMBER (default 63); REST_RECORDER=monitor
# records the rest mode on a null sink's monitor instead.
import ctypes, math, os, shutil, sqlite3, struct, subprocess, sys, tempfile, threading, time
from collections import Counter

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.abspath(os.environ.get('PROGRAM', REPO + '/build/lerno-morse'))
DISPLAY = ':' + os.environ.get('DISPLAY_NUMBER', '63')
work = tempfile.mkdtemp(prefix='lerno-x-')
env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work + '/config',
           PULSE_RUNTIME_PATH=work, PULSE_SERVER='unix:%s/native' % work, DISPLAY=DISPLAY)
env.pop('QT_QPA_PLATFORM', None)
open(work + '/.asoundrc', 'w').write('pcm.!default { type pulse }\nctl.!default { type pulse }\n')
procs = []

def spawn(args, **kw):
    p = subprocess.Popen(args, env=env, **kw)
    procs.append(p)
    return p

def cleanup():
    for p in reversed(procs):
        try:
            p.terminate(); p.wait(3)
        except Exception:
            try: p.kill()
            except Exception: pass
    shutil.rmtree(work, ignore_errors=True)

def pactl(*a):
    return subprocess.run(['pactl'] + list(a), env=env, capture_output=True, text=True).stdout

NULL_SINK = ['module-null-sink sink_name=lerno rate=12000 channels=1 format=s16le']

def servers(sink=NULL_SINK):
    """The private sound server (with the modules `sink`), display and window manager, ready for a program."""
    modules = [a for m in sink for a in ('-L', m)]
    spawn(['pulseaudio', '--daemonize=no', '--system=false', '-n', '--exit-idle-time=-1', '--disallow-exit',
           '--log-target=stderr'] + modules +
          ['-L', 'module-native-protocol-unix auth-anonymous=1 socket=%s/native' % work], stderr=subprocess.DEVNULL)
    spawn(['Xvfb', DISPLAY, '-screen', '0', '1366x768x24'], stderr=subprocess.DEVNULL)
    for _ in range(50):
        if 'lerno' in pactl('list', 'short', 'sinks'): break
        time.sleep(0.2)
    spawn(['openbox'], stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

def start(ini=None, sink=NULL_SINK, files=None, stderr=subprocess.DEVNULL, serve=True):
    """The program in a working folder of its own, on `servers(sink)` (started unless `serve`
    is false); `ini`: its conditions file, `files`: more files by name. Returns the program, its
    main window and the folder."""
    if serve:
        servers(sink)
    folder = work + '/folder'
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(REPO + '/data'):
        shutil.copy(REPO + '/data/' + f, folder)
    if ini:
        open(folder + '/lerno-conditions.ini', 'w').write(ini)
    for name, text in (files or {}).items():
        open(folder + '/' + name, 'w').write(text)
    prog = spawn([PROGRAM], cwd=folder, stderr=stderr, stdout=subprocess.DEVNULL)
    win = None
    for _ in range(60):
        r = subprocess.run(['xdotool', 'search', '--name', '^Lerno Morse, a Morse'], env=env, capture_output=True, text=True)
        if r.stdout.strip():
            win = r.stdout.split()[0]; break
        time.sleep(0.25)
    time.sleep(1.0)
    return prog, win, folder

class Rec:
    def __init__(self, latency_ms=5):
        self.samples = bytearray(); self.first_ns = None; self.lock = threading.Lock()
        self.pieces = []  # (arrival, the first sample's moment as that piece says): for local anchors
        self.p = spawn(['parec'] + (['--latency-msec=%d' % latency_ms] if latency_ms else []) + ['-d', 'lerno.monitor', '--format=s16le', '--rate=12000',
                        '--channels=1', '--raw'], stdout=subprocess.PIPE)
        threading.Thread(target=self.read, daemon=True).start()
    def read(self):
        fd = self.p.stdout.fileno()
        while True:
            b = os.read(fd, 512)
            if not b: return
            now = time.monotonic_ns()
            with self.lock:
                self.samples += b
                n = len(self.samples) // 2
                first = now - (n - 1) * 1000000000 // 12000
                self.first_ns = first if self.first_ns is None else min(self.first_ns, first)
                self.pieces.append((now, first))
    def snapshot(self):
        with self.lock:
            b = bytes(self.samples[: len(self.samples) // 2 * 2])
        return struct.unpack('<%dh' % (len(b) // 2), b)
    def at_ns(self, i):
        return self.first_ns + i * 1000000000 // 12000
    def local_first_ns(self, ns, around=1000000000):
        """The first sample's moment as the pieces that arrived within `around` of `ns` say: a
        recording that lost samples under load stays right near `ns`."""
        with self.lock:
            near = [f for a, f in self.pieces if abs(a - ns) <= around]
        return min(near) if near else self.first_ns

x11 = ctypes.CDLL('libX11.so.6'); xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
dpy = None
def key(name):
    global dpy
    if dpy is None:
        dpy = x11.XOpenDisplay(DISPLAY.encode())
    code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(dpy, code, 1, 0); xtst.XTestFakeKeyEvent(dpy, code, 0, 0); x11.XFlush(dpy)

def click(win, x, y, times=1):
    subprocess.run(['xdotool', 'mousemove', str(x), str(y), 'click', '--repeat', str(times), '--delay', '80', '1'],
                   env=env)

def shot(name):
    if os.environ.get('SCREENSHOTS'):
        subprocess.run(['import', '-window', 'root', os.path.join(os.environ['SCREENSHOTS'], name)], env=env)

MORSE = {'.-':'a','-...':'b','-.-.':'c','-..':'d','.':'e','..-.':'f','--.':'g','....':'h','..':'i','.---':'j','-.-':'k',
 '.-..':'l','--':'m','-.':'n','---':'o','.--.':'p','--.-':'q','.-.':'r','...':'s','-':'t','..-':'u','...-':'v','.--':'w',
 '-..-':'x','-.--':'y','--..':'z','-----':'0','.----':'1','..---':'2','...--':'3','....-':'4','.....':'5','-....':'6',
 '--...':'7','---..':'8','----.':'9','--..--':'comma','.-.-.-':'period','..--..':'question','-..-.':'slash'}

def elements(s, start, end, dit):
    # (on, length) runs of tone between start and end, split at silences longer than half a dit
    out = []; i = start
    while i < end:
        while i < end and s[i] == 0: i += 1
        if i >= end: break
        j = i; last = i
        while j < end and (s[j] != 0 or j - last < dit // 2):
            if s[j] != 0: last = j
            j += 1
        out.append(last + 1 - i); i = last + 1
    return out

# Controls by their place on the 1366x768 screen, where openbox puts the main window.
START, SENDING, STOP = (358, 449), (358, 477), (358, 505)
SEND_TEXT, TEXT_BOX = (680, 197), (510, 300)
CHAR_SPEED_UP, OVERALL_SPEED_DOWN = (989, 361), (762, 281)


def drill(win, rec, folder, char_wpm, delays):
    """Answers each character `delay` ms after its last tone was recorded; returns the record's rows."""
    dit = 14400 // char_wpm  # samples
    click(win, *START); time.sleep(0.5); click(win, *SENDING)
    pos = len(rec.snapshot())
    for d in delays:
        deadline = time.time() + 15
        while time.time() < deadline:
            s = rec.snapshot()
            first = next((i for i in range(pos, len(s)) if s[i] != 0), None)
            if first is not None:
                last = max(i for i in range(first, len(s)) if s[i] != 0)
                if len(s) - last > 2 * dit:  # the character is over
                    break
            time.sleep(0.005)
        else:
            print('no character heard'); break
        code = ''.join('-' if e > 2 * dit else '.' for e in elements(s, first, last + 1, dit))
        target = rec.at_ns(last) + d * 1000000
        while time.monotonic_ns() < target - 2000000: time.sleep(0.001)
        while time.monotonic_ns() < target: pass
        key(MORSE.get(code, 'space'))
        pos = last + 1
        time.sleep(0.3)
    time.sleep(1.5); click(win, *STOP); time.sleep(1.5)
    db = sqlite3.connect(folder + '/lerno-record.sqlite')
    rows = db.execute('SELECT char_wpm, overall_wpm, correct, reaction_ms FROM answers ORDER BY id').fetchall()
    db.close()
    return rows

def reaction():
    prog, win, folder = start()
    rec = Rec()
    time.sleep(1)
    runs = [(12, [300, 600, 1000, 300, 800, 1200]), (20, [200, 600, 1200, 200, 800, 400])]
    seen = 0
    for char_wpm, delays in runs:
        if char_wpm == 20:  # 12/12 to 20/10
            click(win, *CHAR_SPEED_UP, 6); time.sleep(0.3); click(win, *OVERALL_SPEED_DOWN, 2); time.sleep(0.5)
        rows = drill(win, rec, folder, char_wpm, delays)[seen:]
        seen += len(rows)
        right = [r for r in rows if r[2] == 1]
        print('%g/%g wpm: answered after %s ms, recorded %s, error %s ms' % (
            right[0][0], right[0][1], delays, [r[3] for r in right],
            [r[3] - d for r, d in zip(right, delays)]))

def tones_of(s, gap=600):
    """Stretches of sound split at silences longer than `gap` samples: (start, samples)."""
    tones = []; i = 0
    while i < len(s):
        while i < len(s) and s[i] == 0: i += 1
        if i >= len(s): break
        j = i; last = i
        while j < len(s) and j - last < gap:
            if s[j] != 0: last = j
            j += 1
        tones.append((i, s[i:last + 1])); i = last + 1
    return tones

def stall(pairs=60):
    prog, win, folder = start()
    rec = Rec()
    time.sleep(1)
    click(win, *TEXT_BOX)
    subprocess.run(['xdotool', 'type', '--delay', '3', 'e ' * pairs], env=env)
    time.sleep(0.5)
    t0 = time.monotonic()
    click(win, *SEND_TEXT)
    time.sleep(2); pactl('suspend-sink', 'lerno', '1')
    time.sleep(2.5); shot('stall-warning.png'); key('Return')  # the one warning, dismissed during the stall
    time.sleep(1.5); pactl('suspend-sink', 'lerno', '0')
    time.sleep(max(0, pairs * 0.81 + 4 - (time.monotonic() - t0)))
    shot('stall-end.png')
    tones = tones_of(rec.snapshot())
    e, whole = Counter(t for _, t in tones).most_common(1)[0]
    print('%d of %d E heard, %d of them whole (an E is %d samples)' % (len(tones), pairs, whole, len(e)))
    for k, (at, t) in enumerate(tones):
        if t != e:
            print('  tone %d at %.2f s differs: %d samples' % (k + 1, at / 12000, len(t)))

def band():
    def rms(v):
        return math.sqrt(sum(x * x for x in v) / max(1, len(v)))
    def cpu_percent(pid, seconds=10):
        ticks = lambda: sum(int(f) for f in open('/proc/%d/stat' % pid).read().split(')')[1].split()[11:13])
        before = ticks(); time.sleep(seconds)
        return 100.0 * (ticks() - before) / os.sysconf('SC_CLK_TCK') / seconds
    prog, win, folder = start('[Noise]\nOn=true\nSnrDb=10\n[Filter]\nOn=true\n')
    rec = Rec()
    time.sleep(4)
    s = rec.snapshot()
    corked = lambda: [l.strip() for l in pactl('list', 'sink-inputs').splitlines() if 'Corked' in l]
    print('idle after start: %d samples recorded, %d not silent; output %s; %.2f %% of a core' % (
        len(s), sum(1 for x in s if x), corked(), cpu_percent(prog.pid)))
    click(win, *TEXT_BOX)
    subprocess.run(['xdotool', 'type', '--delay', '3', 'e e e e'], env=env)
    time.sleep(0.3)
    shot('band-typed.png')
    before = len(rec.snapshot())
    click(win, *SEND_TEXT)
    time.sleep(5)
    run = rec.snapshot()[before:]
    first = next((i for i, x in enumerate(run) if x), 0)
    last = max((i for i, x in enumerate(run) if x), default=0)
    blocks = [int(rms(run[k:k + 600])) for k in range(first, last, 600)]
    print('text run: sound for %.2f s; level per 50 ms: first %s ... last %s' % (
        (last - first) / 12000, blocks[:8], blocks[-8:]))
    time.sleep(4)
    tail = rec.snapshot()[-12000 * 3:]
    print('idle after the run: %d of the last 3 s not silent; output %s; %.2f %% of a core' % (
        sum(1 for x in tail if x), corked(), cpu_percent(prog.pid)))

class PipeRec:
    """What a pipe sink plays, read from its FIFO: unlike a recorder on a monitor, it lets the
    sink suspend when idle, as a desktop's does; nothing is written while it is suspended."""
    def __init__(self, fifo):
        self.samples = bytearray(); self.lock = threading.Lock(); self.fifo = fifo
        threading.Thread(target=self.read, daemon=True).start()
    def read(self):
        with open(self.fifo, 'rb', buffering=0) as f:
            while True:
                b = f.read(512)
                if not b: return
                with self.lock: self.samples += b
    def snapshot(self):
        with self.lock:
            b = bytes(self.samples[: len(self.samples) // 2 * 2])
        return struct.unpack('<%dh' % (len(b) // 2), b)

def rest(rounds=4, rest_s=10):
    fifo = work + '/sink.fifo'
    if os.environ.get('REST_RECORDER') == 'monitor':  # the null sink's monitor, which keeps it awake
        prog, win, folder = start(sink=NULL_SINK + ['module-suspend-on-idle timeout=5'])
        rec = Rec()
    else:
        prog, win, folder = start(sink=['module-pipe-sink sink_name=lerno file=%s format=s16le rate=12000 channels=1 '
                                        'use_system_clock_for_timing=yes' % fifo, 'module-suspend-on-idle timeout=5'])
        rec = PipeRec(fifo)
    time.sleep(1)
    click(win, *TEXT_BOX)
    subprocess.run(['xdotool', 'type', '--delay', '3', 'e'], env=env)
    time.sleep(0.5)
    lengths = []
    for r in range(rounds + 1):
        before = len(rec.snapshot())
        click(win, *SEND_TEXT)
        time.sleep(2)
        run = rec.snapshot()[before:]
        tones = tones_of(run)
        lengths.append([len(t) for _, t in tones])
        print('run %d%s: tones %s, %d samples written meanwhile' % (
            r, ' (after %d s of rest)' % rest_s if r else '', lengths[-1], len(run)))
        time.sleep(rest_s - 2)
        print('  sink after the rest: %s' % ' '.join(l.split()[-1] for l in pactl('list', 'short', 'sinks').splitlines()))
    first = lengths[0][0] if lengths[0] else 0
    lost = [first - (l[0] if l else 0) for l in lengths[1:]]
    print('an E is %d samples; lost at the start after a rest: %s' % (first, lost))

if __name__ == '__main__':
    modes = {'reaction': reaction, 'stall': stall, 'band': band, 'rest': rest}
    if len(sys.argv) != 2 or sys.argv[1] not in modes:
        sys.exit('usage: real_program_sound.py reaction|stall|band|rest')
    try:
        modes[sys.argv[1]]()
    finally:
        cleanup()
