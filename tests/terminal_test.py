#!/usr/bin/env python3
"""The wizard as a person at a terminal meets it: run in a pseudo-terminal,
keys typed as a terminal sends them, the options file compared with the one
a pipe of the intended answers leaves, and the terminal's settings compared
before and after every way out.

Usage: terminal_test.py path/to/trishear-options [--plain] [GROUP...]
--plain: the wizard was built without line editing; only what a terminal
must do without it is checked.
GROUP: run only these groups of cases (the functions called at the end).

Every wait is for output the wizard writes, for the wizard to sit in a read
of its input (seen in /proc), or for the process to change state, each with
a generous limit; nothing sleeps for a fixed time.
"""

import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

WIZARD = os.path.abspath(sys.argv[1])
PLAIN = "--plain" in sys.argv[2:]
GROUPS = [a for a in sys.argv[2:] if not a.startswith("--")]
# Under the address sanitizer a segmentation fault is the sanitizer's to
# report, and it ends the process without the wizard's handler.
with open(WIZARD, "rb") as f:
    SANITIZED = b"__asan_init" in f.read()
LIMIT = 120  # seconds any single wait may take before the case fails

passed = 0
failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAILED: %s%s" % (name, ("\n  " + detail) if detail else ""))


# Keys as a terminal of the xterm kind sends them.
LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"
HOME, END, DELETE = "\x1b[H", "\x1b[F", "\x1b[3~"
HOME_SS3, END_SS3, HOME_VT, END_VT = "\x1bOH", "\x1bOF", "\x1b[1~", "\x1b[4~"
BACKSPACE, TAB, ENTER = "\x7f", "\t", "\r"
CTRL = {c: chr(ord(c) - ord("A") + 1) for c in "ACDEKUWZ"}

# A complete dialogue with bed data: (text of the last prompt line before
# the answer, the answer).
BEDS = [
    ("save the options to: ", "options.txt"),
    ("different data types: ", "1"),
    ("(5) points on restored state beds", "1"),
    ("Input bedding file name (with extension)", "bed.txt"),
    ("growth strata? (0/1)", "0"),
    ("(2) Final", "2"),
    ("initial tip position too? (0/1)", "0"),
    ("(8) Spline Fault (Requires tip position is final)", "1"),
    ("Input Parameter File Name (with extension)", "params.txt"),
    ("(7) Adaptive Parallel Tempering", "2"),
    ("Enter number of models to run: ", "500"),
    ("(6) Multi-segment restored beds", "1"),
    ("(2) Oldest to youngest", "0"),
    ("(combination of 1 and 4)", "1"),
    ("Input file name to save results to.", "results.txt"),
]


# Names that are bytes in no particular character set: a Latin-1 letter,
# UTF-8 letters, a UTF-8 sequence cut short, lone continuation bytes, the
# control NEL in both forms, a byte no character set starts with.
TYPED_NAME = b"caf\xe9-r\xc3\xa9s\xc3-\x85\xc2\x85\xa9\xff\xe2\x82.txt"
COMPLETED_NAME = b"q\xe9\xff\xc3_\xc2\x85_\xe2\x82.txt"


def make_folder():
    work = tempfile.mkdtemp(prefix="terminal-")
    for d in ("data", "my data"):
        os.makedirs(os.path.join(work, d))
    for f in ("bed.txt", "dip.txt", "params.txt", "p1.txt", "data/beds.txt", "my data/beds.txt", "bédé.txt",
              TYPED_NAME, COMPLETED_NAME):
        open(os.path.join(os.fsencode(work), os.fsencode(f)), "w").close()
    return work


def piped(answers):
    """The options file, status and console of a piped run of these answer
    lines (text, or bytes as they are)."""
    work = make_folder()
    try:
        lines = b"".join((a.encode() if isinstance(a, str) else a) + b"\n" for a in answers)
        p = subprocess.run([WIZARD], input=lines, cwd=work,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=LIMIT)
        path = os.path.join(work, "options.txt")
        options = open(path, "rb").read() if os.path.exists(path) else None
        return p.returncode, options, p.stdout
    finally:
        shutil.rmtree(work)


def syscall(pid):
    """The system call the process waits in and its first argument, if any."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[:2]
    except OSError:
        return []


def reads(pid):
    """How many read system calls the process has made, or None."""
    try:
        with open("/proc/%d/io" % pid) as f:
            for line in f:
                if line.startswith("syscr:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


# A shell's part, in the pseudo-terminal's session: the wizard runs as the
# foreground job in a process group of its own, so that Ctrl-C, Ctrl-Z and
# a continue reach it as they do from a shell. Reports on the status pipe:
# "pid N", "stopped" (then waits for a byte on the command pipe to continue
# the job), and at the end the exit status or minus the signal.
SHELL = r"""
import os, resource, signal, sys
wizard, status, command = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
args = sys.argv[4:]
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # no core files from the signals that would leave one
tty = os.open("/dev/tty", os.O_RDWR)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpgrp())
    os.close(tty)
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(wizard, [wizard] + args)
try:
    os.setpgid(pid, pid)
except OSError:
    pass
os.tcsetpgrp(tty, pid)
os.write(status, b"pid %d\n" % pid)
while True:
    _, st = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(st):
        os.tcsetpgrp(tty, os.getpgrp())
        os.write(status, b"stopped\n")
        os.read(command, 1)
        os.tcsetpgrp(tty, pid)
        os.killpg(pid, signal.SIGCONT)
        continue
    code = os.WEXITSTATUS(st) if os.WIFEXITED(st) else -os.WTERMSIG(st)
    os.write(status, b"%d\n" % code)
    break
"""


class Terminal:
    """The wizard as the foreground job of a pseudo-terminal's session."""

    def __init__(self, env=None, stty=("-echoctl",), stdin_tty=True, stdout_tty=True, stdin_data=b"",
                 args=(), files=None, stderr_tty=False):
        self.work = make_folder()
        for name, data in (files or {}).items():
            with open(os.path.join(self.work, name), "wb") as f:
                f.write(data)
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
        # Start from settings a little off the defaults, which the editor's
        # own idea of a normal terminal would change.
        subprocess.run(["stty"] + list(stty), stdin=self.slave, check=True)
        self.before = self.stty()
        os.set_blocking(self.master, False)
        self.out = b""
        self.seen = 0  # output before this offset was matched by expect
        self.reads_before_keys = None  # the wizard's read calls when keys were last sent
        child_env = {k: v for k, v in os.environ.items() if k not in ("TERM", "LANG", "LC_ALL", "LC_CTYPE")}
        # The shell's part is Python, which would set LC_CTYPE for its
        # children when it finds no locale: the wizard sees the one given.
        child_env.update({"TERM": "xterm", "LANG": "C.UTF-8", "PYTHONCOERCECLOCALE": "0"})
        child_env.update(env or {})
        child_env = {k: v for k, v in child_env.items() if v is not None}
        self.err_path = self.work + ".err"
        status_r, status_w = os.pipe()
        command_r, self.command = os.pipe()
        self.status_pipe = os.fdopen(status_r, "rb", buffering=0)
        os.set_blocking(status_r, False)
        self.reports = b""
        self.hold = None  # a pipe standing for the options file, and what came through it
        self.drain_hold = False
        self.held = b""
        slave = self.slave

        def new_session():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        with open(self.err_path, "wb") as err:
            self.shell = subprocess.Popen(
                [sys.executable, "-c", SHELL, WIZARD, str(status_w), str(command_r)] + list(args),
                stdin=self.slave if stdin_tty else subprocess.PIPE,
                stdout=self.slave if stdout_tty else subprocess.PIPE, stderr=self.slave if stderr_tty else err,
                cwd=self.work, env=child_env,
                pass_fds=(status_w, command_r, self.slave), preexec_fn=new_session)
        os.close(status_w)
        os.close(command_r)
        if not stdin_tty:
            self.shell.stdin.write(stdin_data)
            self.shell.stdin.close()
        self.pid = int(self.report("pid")[1])
        self.status = None

    def report(self, word=None):
        """The next line on the status pipe (starting with word, if given)."""
        end = time.monotonic() + LIMIT
        while True:
            if b"\n" in self.reports:
                line, self.reports = self.reports.split(b"\n", 1)
                fields = line.decode().split()
                if word is None or fields[0] == word:
                    return fields
            if time.monotonic() > end:
                raise TimeoutError("no report from the shell (%s)" % word)
            r, _, _ = select.select([self.master, self.status_pipe], [], [], 0.2)
            if self.master in r:
                self.pump(0)
            if self.status_pipe in r:
                chunk = self.status_pipe.read(4096)
                if chunk:
                    self.reports += chunk
                elif self.shell.poll() is not None:
                    raise TimeoutError("the shell ended without a report")

    def stty(self):
        return subprocess.run(["stty", "-g"], stdin=self.slave, capture_output=True, text=True).stdout

    def settings(self):
        return subprocess.run(["stty", "-a"], stdin=self.slave, capture_output=True, text=True).stdout

    def pump(self, wait):
        r, _, _ = select.select([self.master], [], [], wait)
        if r:
            try:
                self.out += os.read(self.master, 1 << 16)
            except (BlockingIOError, OSError):
                pass
        while self.drain_hold:
            try:
                chunk = os.read(self.hold, 1 << 16)
            except BlockingIOError:
                break
            if not chunk:
                break
            self.held += chunk

    def wait_for(self, condition, what, limit=LIMIT, fail=True):
        end = time.monotonic() + limit
        while not condition():
            if time.monotonic() > end:
                if fail:
                    raise TimeoutError("waited in vain for %s" % what)
                return
            self.pump(0.02)

    def expect(self, text, what=None):
        """Waits until text appears in the output after what was matched last."""
        needle = text.encode() if isinstance(text, str) else text
        end = time.monotonic() + LIMIT
        while True:
            at = self.out.find(needle, self.seen)
            if at >= 0:
                self.seen = at + len(needle)
                return True
            if time.monotonic() > end or self.status is not None:
                raise TimeoutError("no %r (%s); output ends %r" % (text, what or "", self.out[-300:]))
            self.pump(0.2)
            if self.shell.poll() is not None:
                self.pump(0.2)
                self.status = "ended"

    def send(self, keys):
        """Writes the keys, reading output meanwhile: a long paste is echoed
        while it is written, and a full output would stop the wizard."""
        data = keys.encode() if isinstance(keys, str) else keys
        self.reads_before_keys = reads(self.pid)
        end = time.monotonic() + LIMIT
        while data:
            r, w, _ = select.select([self.master], [self.master], [], 1)
            if r:
                self.pump(0)
            if w:
                try:
                    n = os.write(self.master, data[:4096])
                    data = data[n:]
                except BlockingIOError:
                    pass
            if time.monotonic() > end:
                raise TimeoutError("keys not taken")

    def idle(self):
        """Waits until the wizard has read every key sent and waits for the
        next one: its input queue is empty and it sits in a read of standard
        input (without /proc's view of system calls: until its output rests).
        Keys just sent reach the terminal's input queue a moment later (on a
        busy machine, later still), and until then neither the queue nor the
        wizard shows them: first wait until the wizard has read again (a
        terminal in its own line mode hands over whole lines only: not for
        long)."""
        before, self.reads_before_keys = self.reads_before_keys, None
        end = time.monotonic() + 10
        while before is not None and time.monotonic() < end:
            now = reads(self.pid)
            if now is None or now > before:
                break
            self.pump(0.01)
        end = time.monotonic() + LIMIT
        quiet_since = None
        while time.monotonic() < end:
            before = len(self.out)
            self.pump(0.02)
            waiting = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]
            call = syscall(self.pid)
            if call:
                reading = call == ["0", "0x0"]
            else:
                quiet_since = quiet_since if quiet_since and len(self.out) == before else time.monotonic()
                reading = time.monotonic() - quiet_since > 1
            if waiting == 0 and reading:
                return
        raise TimeoutError("the wizard does not come to wait for a key")

    def type(self, chunks):
        """Sends each chunk once the wizard waits for a key."""
        for chunk in chunks:
            self.idle()
            self.send(chunk)

    def wait(self):
        """The wizard's exit status, or minus the signal that ended it."""
        self.status = int(self.report()[0])
        self.shell.wait(LIMIT)
        self.pump(0)
        return self.status

    def wait_stopped(self):
        return self.report()[0] == "stopped"

    def resume(self):
        os.write(self.command, b"c")

    def signal(self, sig):
        os.kill(self.pid, sig)

    def hang_up(self):
        """Closes the terminal, as closing its window does."""
        os.close(self.master)
        self.master = os.open(os.devnull, os.O_RDONLY)

    def gone(self):
        """Waits until the wizard has ended, when no shell is left to say so
        (a closed terminal ends the shell too)."""
        end = time.monotonic() + LIMIT
        while time.monotonic() < end:
            try:
                with open("/proc/%d/stat" % self.pid) as f:
                    if f.read().split(")")[-1].split()[0] in ("Z", "X"):
                        return
            except OSError:
                return
            time.sleep(0.02)
        raise TimeoutError("the wizard goes on after its terminal closed")

    def options(self):
        path = os.path.join(self.work, "options.txt")
        return open(path, "rb").read() if os.path.exists(path) else None

    def errors(self):
        return open(self.err_path, "rb").read().decode(errors="replace")

    def close(self):
        if self.shell.poll() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.shell.kill()
            self.shell.wait()
        for fd in (self.master, self.slave, self.command, self.hold):
            if fd is not None:
                os.close(fd)
        self.status_pipe.close()
        shutil.rmtree(self.work)
        os.remove(self.err_path)


def run_case(name, steps, intended, status=0, env=None, finish=None):
    """Types steps (prompt, keys) one after another; the options file must be
    that of a pipe of the intended answers, and the terminal as found."""
    t = Terminal(env=env)
    try:
        for prompt, keys in steps:
            t.expect(prompt + "\r\r\n", name)
            t.type(keys if isinstance(keys, list) else [keys])
        if finish:
            finish(t)
        got = t.wait()
        want_status, want_options, want_console = piped(intended)
        check("%s: exit status" % name, got == status == want_status, "got %s, piped %s" % (got, want_status))
        check("%s: options file as from a pipe" % name, t.options() == want_options,
              "got %r\n  want %r" % (t.options(), want_options))
        check("%s: terminal as found" % name, t.stty() == t.before, "before %s  after %s" % (t.before, t.stty()))
        return t, want_console
    except TimeoutError as e:
        check(name, False, str(e))
        return t, b""


def prompts_in_order(name, t, console):
    """Every console line of the piped run is on the terminal, byte for byte
    (the terminal adds a carriage return before each line feed), in order."""
    at = 0
    for line in console.split(b"\n")[:-1]:
        found = t.out.find(line + b"\r\n", at)
        if found < 0:
            check("%s: prompt line %r shown as from a pipe" % (name, line), False)
            return
        at = found + len(line)
    check("%s: every prompt line shown as from a pipe" % name, True)


def editing_keys():
    """A whole dialogue, each answer typed with a slip mended by a different key."""
    keys = [
        "xoptions.txt" + HOME + DELETE + ENTER,                   # Home, Delete
        "21" + LEFT + BACKSPACE + ENTER,                           # Left, Backspace
        "3" + CTRL["A"] + "1" + CTRL["K"] + ENTER,                 # Ctrl-A, Ctrl-K
        "xbed.txt" + HOME + RIGHT + CTRL["U"] + ENTER,             # Ctrl-U: from the start to the cursor
        "7 x/y.z" + CTRL["W"] + CTRL["W"] + "0" + ENTER,           # Ctrl-W: a whole value, twice
        "22" + HOME + CTRL["D"] + ENTER,                           # Ctrl-D inside a line deletes
        UP + UP + UP + DOWN + ENTER,                               # Up, Down: 2, 0, bed.txt, back to 0
        "x1" + HOME_SS3 + RIGHT + BACKSPACE + ENTER,               # Home (SS3 form), Right
        "params" + CTRL["A"] + CTRL["E"] + ".txt" + ENTER,         # Ctrl-E
        "9" + BACKSPACE + "2" + ENTER,
        "50" + HOME_VT + END_VT + "0" + ENTER,                     # Home and End (VT forms)
        "11" + LEFT + CTRL["K"] + ENTER,
        "0" + ENTER,
        UP + UP + ENTER,                                           # two back: 1
        "esults.txt" + CTRL["A"] + "r" + END_SS3 + ENTER,          # End (SS3 form)
    ]
    steps = [(prompt, k) for (prompt, _), k in zip(BEDS, keys)]
    t, console = run_case("editing keys", steps, [a for _, a in BEDS])
    if console:
        prompts_in_order("editing keys", t, console)
    t.close()


def completion():
    """Tab: a unique file; a file in a folder, quoted whole; a folder with a
    blank in its name inside a quote the person typed; a choice shown."""
    answers = [a for _, a in BEDS]
    steps = [(prompt, a + ENTER) for prompt, a in BEDS]
    steps[3] = (BEDS[3][0], ["data/b", TAB, ENTER])               # -> 'data/beds.txt'
    answers[3] = "'data/beds.txt'"
    steps[8] = (BEDS[8][0], ["p", TAB, "a", TAB, ENTER])          # p1.txt or params.txt: listed, then chosen
    steps[14] = (BEDS[14][0], ["'my", TAB, "b", TAB, ENTER])       # -> 'my data/beds.txt'
    answers[14] = "'my data/beds.txt'"
    t, _ = run_case("completion", steps, answers)
    check("completion: the choices listed", re.search(rb"p1\.txt +params\.txt", t.out) is not None)
    options = (t.options() or b"").split(b"\r\n")
    check("completion: the folder's file is the bed file's name record", b" %-50s" % b"data/beds.txt" in options)
    check("completion: a blank inside quotes", b" %-50s" % b"my data/beds.txt" in options)
    t.close()

    # A unique data file from the current folder, and a folder with its slash.
    steps = [(prompt, a + ENTER) for prompt, a in BEDS[:5]] + [(BEDS[5][0], CTRL["D"])]
    steps[3] = (BEDS[3][0], ["be", TAB, ENTER])
    t, _ = run_case("completion of a unique file", steps, answers[:3] + ["bed.txt", "0"], status=2)
    t.close()
    steps[3] = (BEDS[3][0], ["da", TAB, "b", TAB, ENTER])
    t, _ = run_case("completion through a folder", steps, answers[:3] + ["'data/beds.txt'", "0"], status=2)
    t.close()

    # Letters beyond ASCII, typed and completed, also where the environment
    # names no locale.
    for lang in ("C.UTF-8", None):
        steps[3] = (BEDS[3][0], ["b\u00e9", TAB, HOME + RIGHT + DELETE + "\u00e9" + ENTER])
        t, _ = run_case("accents, LANG=%s" % lang, steps, answers[:3] + ["b\u00e9d\u00e9.txt", "0"], status=2,
                        env={"LANG": lang})
        t.close()


def single_byte_locale(folder):
    """The environment of a locale with one byte a character and a decimal
    comma: one the machine has (locale -a), else one made in folder. None,
    with the reason printed, when neither can be had."""
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    for name in have:
        if re.search(r"\.(iso88591|ISO-8859-1)$", name) and name.startswith(("de_", "fr_", "it_", "es_", "nl_")):
            return {"LANG": name}
    name = "de_DE.ISO-8859-1"
    try:
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "ISO-8859-1", os.path.join(folder, name)],
                              capture_output=True, text=True, timeout=LIMIT)
    except (OSError, subprocess.TimeoutExpired) as e:
        print("SKIPPED: the single-byte locale: localedef cannot run (%s)" % e)
        return None
    if made.returncode != 0:
        print("SKIPPED: the single-byte locale: localedef failed: %s" % (made.stderr.strip() or made.returncode))
        return None
    return {"LANG": name, "LOCPATH": folder}


def locales():
    """Bytes typed at a terminal are the bytes a pipe gives, whatever the
    locale: none dropped or changed where the character set has no
    character for them, numbers read and written alike. Moving over, and
    deleting by, what the character set takes for one character; a line
    recalled from history; a name completed by Tab."""
    end = "(7) Adaptive Parallel Tempering"
    steps = [
        ("save the options to: ", "options.txt\r"),
        ("different data types: ", "2\r"),
        ("(5) points on restored state beds", "2 1\r"),
        # The x typed before the Latin-1 letter is deleted from behind it.
        ("Input bedding file name (with extension)",
         b"cafx\xe9" + LEFT.encode() + BACKSPACE.encode() + END.encode() + TYPED_NAME[4:] + b"\r"),
        ("growth strata? (0/1)", "1\r"),
        ("Put youngest on top if using this option).", "2\r"),
        ("Input dip file name (with extension)", ["q", TAB, ENTER]),
        ("(2) Final", "1\r"),
        ("final tip position too? (0/1)", "1\r"),
        ("relative to a line?", "1\r"),
        ("xmin,xmax,ymin,ymax.", "-1.5 10.25,2*0\r"),
        ("(8) Spline Fault (Requires tip position is final)", "3\r"),
        ("initial fault tip depth? (0/1)", "0\r"),
        ("below fault bend? (0/1)", "1\r"),
        # Back through 1, 0, 3, the limits, 1, the dip file, 2, 1 (equal
        # neighbours are kept once) to the bed file's line.
        ("Input Parameter File Name (with extension)", UP * 9 + ENTER),
        (end, CTRL["D"]),
    ]
    answers = ["options.txt", "2", "2 1", TYPED_NAME, "1", "2", COMPLETED_NAME, "1", "1", "1", "-1.5 10.25,2*0",
               "3", "0", "1", TYPED_NAME]
    folder = tempfile.mkdtemp(prefix="locales-")
    try:
        # How the editor shows the Latin-1 letter: as a byte UTF-8 has no
        # character for, or as the letter.
        escaped = b"\\U+DCE9"
        cases = [("no locale", {"LANG": None}, escaped), ("C.UTF-8", {"LANG": "C.UTF-8"}, escaped),
                 ("a locale the machine lacks", {"LANG": "xx_XX.UTF-8"}, escaped),
                 ("LC_ALL=POSIX", {"LC_ALL": "POSIX"}, escaped)]
        latin1 = single_byte_locale(folder)
        if latin1:
            cases.append(("single-byte %s" % latin1["LANG"], latin1, b"\xe9"))
        for name, env, shown in cases:
            t, _ = run_case("locale %s" % name, steps, answers, status=2, env=env)
            check("locale %s: the letter shown as %r" % (name, shown), b"cafx" + shown in t.out, repr(t.out))
            records = (t.options() or b"").split(b"\r\n")
            for raw in (TYPED_NAME, COMPLETED_NAME):
                check("locale %s: name record %r" % (name, raw), b" " + raw.ljust(50) in records, repr(records))
            check("locale %s: decimal points" % name, b"  -1.5000000000000000        10.250000000000000 " in
                  t.options() or b"", repr(t.options()))
            t.close()
    finally:
        shutil.rmtree(folder)


def ways_out():
    """Every way out leaves the terminal as found and the records accepted."""
    first = BEDS[:5]
    steps = [(prompt, a + ENTER) for prompt, a in first]
    answers = [a for _, a in first]

    t, _ = run_case("Ctrl-D", steps + [(BEDS[5][0], CTRL["D"])], answers, status=2)
    check("Ctrl-D: says where it was left, not a stop's report", t.errors() ==
          "Left at: Tip position is: (section fault tip)\n"
          "The 3 records written are kept in options.txt.\n"
          "To continue: %s --continue 'options.txt'\n" % WIZARD, t.errors())
    check("Ctrl-D: nothing drawn for it", t.out.endswith(BEDS[5][0].encode() + b"\r\r\n"), repr(t.out[-40:]))
    t.close()

    t, _ = run_case("Ctrl-D after a line was typed and cleared", steps + [(BEDS[5][0], "12" + CTRL["U"] + CTRL["D"])],
                    answers, status=2)
    t.close()


    for name, keys, sig in [("Ctrl-C", "\x03", signal.SIGINT),
                            ("Ctrl-C with a half-typed line", "12" + LEFT + "\x03", signal.SIGINT),
                            ("Ctrl-\\", "1\x1c", signal.SIGQUIT)]:
        t = Terminal()
        try:
            for prompt, a in first:
                t.expect(prompt + "\r\r\n")
                t.send(a + ENTER)
            t.expect(BEDS[5][0] + "\r\r\n")
            t.send(keys)
            status = t.wait()
            check("%s: ends the run by the signal" % name, status == -sig, "status %s" % status)
            check("%s: terminal as found" % name, t.stty() == t.before)
            check("%s: records kept" % name, t.options() == piped(answers)[1])
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()

    for name, typed, sig in [("SIGTERM at a prompt", "", signal.SIGTERM),
                             ("SIGTERM in the middle of a line", "2" + LEFT, signal.SIGTERM),
                             ("SIGHUP", "2", signal.SIGHUP),
                             ("SIGABRT", "", signal.SIGABRT)] + \
                            ([] if SANITIZED else [("SIGSEGV", "", signal.SIGSEGV)]):
        t = Terminal()
        try:
            for prompt, a in first:
                t.expect(prompt + "\r\r\n")
                t.send(a + ENTER)
            t.expect(BEDS[5][0] + "\r\r\n")
            if typed:
                t.type([typed])
            t.idle()
            t.signal(sig)
            status = t.wait()
            check("%s: ends the run by the signal" % name, status == -sig, "status %s" % status)
            check("%s: terminal as found" % name, t.stty() == t.before)
            check("%s: records kept" % name, t.options() == piped(answers)[1])
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()

    # Ctrl-Z: while stopped, the terminal is as found (the shell has it);
    # continued, the line typed so far is still there and the run goes on.
    def suspend(t):
        check("Ctrl-Z: stops the wizard", t.wait_stopped())
        check("Ctrl-Z: terminal as found while stopped", t.stty() == t.before,
              "before %s  stopped %s" % (t.before, t.stty()))
        t.resume()
        t.send(ENTER)  # the 0 typed before the stop is still on the line
        for prompt, a in BEDS[7:]:
            t.expect(prompt + "\r\r\n")
            t.send(a + ENTER)

    steps = [(prompt, a + ENTER) for prompt, a in BEDS[:6]] + [(BEDS[6][0], ["0", CTRL["Z"]])]
    t, _ = run_case("Ctrl-Z", steps, [a for _, a in BEDS], finish=suspend)
    t.close()


def pasted():
    """Several answers pasted at once, an answer over two lines, a tab and a
    repeat count between values, then a line of 600 values (more than the 4095 bytes a terminal's
    own line editing takes): all read as from a pipe, each line shown once.
    Pasted at a prompt, and pasted while the wizard is still handling the
    answer before (held writing its first record into a full pipe)."""
    values = " ".join("%.11f" % (1000 + i * 1.000000013) for i in range(600))
    check("pasted: the line of values is long", len(values) > 10000, str(len(values)))
    head = ["2", "2", "1", "bed.txt", "1", "2", "dip.txt", "1", "1", "1", "-10\t10,2*0", "3", "0", "1",
            "params.txt", "7", "50000", "1", "10", "2", "600"]
    for held in (False, True):
        name = "pasted while busy" if held else "pasted"
        t = Terminal()
        try:
            if held:
                # The options file is a pipe that is full until the wizard
                # has been sent the rest: its first record waits.
                fifo = os.path.join(t.work, "held")
                os.mkfifo(fifo)
                t.hold = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
                filled = 0
                try:
                    while True:
                        filled += os.write(t.hold, b"x" * 4096)
                except BlockingIOError:
                    pass
                t.expect("save the options to: \r\r\n")
                t.send("held\r")
                t.expect("different data types: \r\r\n")
                t.type([head[0] + "\r"])
                t.wait_for(lambda: syscall(t.pid)[:1] == ["1"] and syscall(t.pid)[1] not in ("0x1", "0x2"),
                           "the first record to wait")
                t.send("".join(a + "\r" for a in head[1:]) + values + "\r")
                inq = lambda: struct.unpack("i", fcntl.ioctl(t.slave, termios.FIONREAD, b"\0\0\0\0"))[0]
                t.wait_for(lambda: inq() >= 4000, "the paste to arrive", limit=10, fail=False)
                t.drain_hold = True
            else:
                t.expect("save the options to: \r\r\n")
                t.send("".join(a + "\r" for a in ["options.txt"] + head))
                t.expect("parameters: \r\r\n", "pasted")
                t.send(values + "\r")
            t.expect("Enter number of temperature levels to use: \r\r\n", "the long line")
            t.send(CTRL["D"])
            status = t.wait()
            want_status, want_options, _ = piped(["options.txt"] + head + [values])
            got = t.held[filled:] if held else t.options()
            check("%s: exit status" % name, status == want_status == 2, "got %s" % status)
            check("%s: options file as from a pipe" % name, got == want_options,
                  "got %r\n  want %r" % ((got or b"")[-200:], (want_options or b"")[-200:]))
            screen = re.sub(rb"\x1b\[[0-9;]*[A-Za-z]|[\r\x08]", b"", t.out)
            lines = screen.split(b"\n")
            for line in ("params.txt", "dip.txt", "50000"):
                check("%s: %s shown once" % (name, line), lines.count(line.encode()) == 1,
                      str(lines.count(line.encode())))
            check("%s: terminal as found" % name, t.stty() == t.before)
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()


def terminal_kinds():
    """A terminal type the system does not know, or none, still edits, and
    nothing but the diagnostic goes to standard error."""
    for term in ("dumb", "no-such-terminal", None):
        steps = [(BEDS[0][0], "xoptions.txt" + CTRL["A"] + CTRL["D"] + ENTER),
                 (BEDS[1][0], "21" + LEFT + BACKSPACE + ENTER), (BEDS[2][0], CTRL["D"])]
        name = "TERM=%s" % term
        t, _ = run_case(name, steps, ["options.txt", "1"], status=2, env={"TERM": term})
        check("%s: standard error holds the farewell only" % name, t.errors().startswith("Left at: "), t.errors())
        t.close()


def not_both_terminals():
    """Either stream not a terminal: the terminal is left in its own mode."""
    answers = [a for _, a in BEDS]
    # Answers from a pipe, prompts on the terminal: exactly the piped console.
    t = Terminal(stdin_tty=False, stdin_data="".join(a + "\n" for a in answers).encode())
    status = t.wait()
    want_status, want_options, want_console = piped(answers)
    check("pipe in, terminal out: status", status == want_status == 0)
    check("pipe in, terminal out: console as from a pipe", t.out == want_console.replace(b"\n", b"\r\n"),
          repr(t.out[:200]))
    check("pipe in, terminal out: terminal untouched", t.stty() == t.before)
    t.close()
    # Answers typed, prompts to a pipe: the terminal's own line mode reads.
    t = Terminal(stdout_tty=False)
    t.send("options.txt\r")
    end = time.monotonic() + LIMIT
    while not os.path.exists(os.path.join(t.work, "options.txt")) and time.monotonic() < end:
        t.pump(0.1)
    check("terminal in, pipe out: line mode kept", " icanon" in t.settings() and " echo " in t.settings(),
          t.settings())
    t.send("\x04")
    check("terminal in, pipe out: end of input", t.wait() == 2)
    check("terminal in, pipe out: terminal untouched", t.stty() == t.before)
    t.close()


def plain_terminal():
    """Built without line editing: typed lines still make the options file,
    Ctrl-D still ends the input, the terminal is untouched."""
    steps = [(prompt, a + ENTER) for prompt, a in BEDS]
    t, _ = run_case("plain terminal", steps, [a for _, a in BEDS])
    t.close()
    steps = [(prompt, a + ENTER) for prompt, a in BEDS[:5]] + [(BEDS[5][0], "\x04")]
    t, _ = run_case("plain terminal, Ctrl-D", steps, [a for _, a in BEDS[:5]], status=2)
    t.close()


def check_as_piped(name, t, got, intended):
    """The run ended well, its file is that of a pipe of the intended
    answers, and the terminal is as found."""
    want_status, want_options, _ = piped(intended)
    check("%s: exit status" % name, got == want_status == 0, "got %s" % got)
    check("%s: options file as from a pipe" % name, t.options() == want_options,
          "got %r\n  want %r" % (t.options(), want_options))
    check("%s: terminal as found" % name, t.stty() == t.before)


def last_words():
    """Ctrl-C or SIGTERM at a terminal, once a record is written, ends with
    the line that continues the run; before any record, with none."""
    first = BEDS[:5]
    for name, keys, sig, answered in [("Ctrl-C after records", "\x03", signal.SIGINT, first),
                                      ("SIGTERM after records", None, signal.SIGTERM, first),
                                      ("Ctrl-C before any record", "\x03", signal.SIGINT, BEDS[:1])]:
        t = Terminal(stderr_tty=True)
        try:
            for prompt, a in answered:
                t.expect(prompt + "\r\r\n", name)
                t.send(a + ENTER)
            t.expect(BEDS[len(answered)][0] + "\r\r\n", name)
            if keys:
                t.send(keys)
            else:
                t.idle()
                t.signal(sig)
            status = t.wait()
            check("%s: ends the run by the signal" % name, status == -sig, "status %s" % status)
            line = b"To continue: " + WIZARD.encode() + b" --continue 'options.txt'\r\n"
            asked = (b"\r\nInterrupted at: Tip position is: (section fault tip)\r\n" if len(answered) > 1 else
                     b"\r\nInterrupted at: Enter number of different data types: (section data types and data files)\r\n")
            check("%s: names the question" % name, asked in t.out, repr(t.out[-200:]))
            if len(answered) > 1:
                check("%s: the line that continues the run" % name, t.out.endswith(line), repr(t.out[-120:]))
            else:
                check("%s: no line without records" % name, b"To continue" not in t.out, repr(t.out[-120:]))
            check("%s: terminal as found" % name, t.stty() == t.before)
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()


def piped_errors(answers):
    """Standard error of a piped run of these answer lines."""
    work = make_folder()
    try:
        lines = "".join(a + "\n" for a in answers).encode()
        return subprocess.run([WIZARD], input=lines, cwd=work, capture_output=True, timeout=LIMIT).stderr
    finally:
        shutil.rmtree(work)


def endings():
    """How a run at a terminal ends: a finished one names the file and its
    lines; Ctrl-D says where the person left, what the file keeps and the
    command that goes on (said once, wherever standard error goes), or that
    nothing was written, in place of the stop's report. A piped run shown
    on a terminal ends as it always has."""
    answers = [a for _, a in BEDS]
    _, whole, _ = piped(answers)
    name = "finished"
    t = Terminal(stderr_tty=True)
    try:
        for prompt, a in BEDS:
            t.expect(prompt + "\r\r\n", name)
            t.type([a + ENTER])
        check("%s: exit status" % name, t.wait() == 0)
        check("%s: names the file and its lines" % name,
              t.out.endswith(b" Wrote options.txt: a complete options file of %d lines.\r\r\n" % whole.count(b"\n")),
              repr(t.out[-120:]))
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()

    cont = "To continue: %s --continue 'options.txt'\n" % WIZARD
    # (case, answers before Ctrl-D, standard error a terminal, what it says)
    cases = [
        ("Ctrl-D after records", 5, True,
         "Left at: Tip position is: (section fault tip)\n"
         "The 3 records written are kept in options.txt.\n" + cont),
        ("Ctrl-D after records, standard error to a file", 5, False,
         "Left at: Tip position is: (section fault tip)\n"
         "The 3 records written are kept in options.txt.\n" + cont),
        ("Ctrl-D before any record", 1, True,
         "Left at: Enter number of different data types: (section data types and data files)\n"
         "Nothing was written to options.txt.\n"),
        ("Ctrl-D at the first question", 0, False,
         "Left at: Enter name of a file to save the options to: (section options file)\n"
         "Nothing was written.\n"),
    ]
    for name, n, err_tty, said in cases:
        t = Terminal(stderr_tty=err_tty)
        try:
            for prompt, a in BEDS[:n]:
                t.expect(prompt + "\r\r\n", name)
                t.type([a + ENTER])
            t.expect(BEDS[n][0] + "\r\r\n", name)
            t.type([CTRL["D"]])
            status = t.wait()
            check("%s: exit status" % name, status == 2, "status %s" % status)
            got = t.out[t.seen:].replace(b"\r\n", b"\n").decode() if err_tty else t.errors()
            check("%s: what it says" % name, got == said, "got %r\n  want %r" % (got, said))
            check("%s: records kept" % name, t.options() == piped(answers[:n])[1])
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()

    # A revision left: the revised file stays as it was, and --from starts again.
    name = "Ctrl-D in a revision"
    t = Terminal(args=["--from", "options.txt"], files={"options.txt": whole}, stderr_tty=True)
    try:
        for prompt, _ in BEDS[:5]:
            t.expect(prompt + "\r\r\n", name)
            t.type([ENTER])
        t.expect(BEDS[5][0] + "\r\r\n", name)
        t.type([CTRL["U"] + CTRL["D"]])
        check("%s: exit status" % name, t.wait() == 2)
        said = ("Left at: Tip position is: (section fault tip)\nNothing was changed: options.txt is as it was.\n"
                "To continue: %s --from 'options.txt'\n" % WIZARD)
        # After the line the editor cleared of its old answer.
        got = t.out[t.seen:].replace(b"\r\n", b"\n").decode()
        check("%s: what it says" % name, got.endswith("\x1b[K" + said), "got %r\n  want %r" % (got, said))
        check("%s: the file as it was" % name, t.options() == whole)
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()

    # Answers piped, prompts and errors on a terminal: the piped console and
    # the piped diagnostic, byte for byte, whether the answers run out or not.
    for name, given in [("piped, answers run out", answers[:5]), ("piped, complete", answers)]:
        want_status, _, console = piped(given)
        t = Terminal(stdin_tty=False, stdin_data="".join(a + "\n" for a in given).encode())
        status = t.wait()
        check("%s: status" % name, status == want_status)
        check("%s: the piped console" % name, t.out == console.replace(b"\n", b"\r\n"), repr(t.out[-200:]))
        check("%s: the piped diagnostic" % name, t.errors().encode() == piped_errors(given), t.errors())
        t.close()


def continuing():
    """--continue at a terminal: the replayed answers are not asked again, the
    editor's history holds them, and the file comes out as from a pipe of
    the replayed answers and what was typed."""
    answers = [a for _, a in BEDS]
    _, stopped, _ = piped(answers[:10])
    name = "continue"
    t = Terminal(args=["--continue", "options.txt"], files={"options.txt": stopped})
    try:
        t.expect("10 answers replayed; "
                 "next, in section search method:\r\r\n", name)
        t.expect("Enter number of models to run: \r\r\n", name)
        check("%s: replayed questions not shown" % name, b"different data types" not in t.out)
        # Up brings back the last replayed answer (the method, 2); 00 after it.
        t.type([UP, "00" + ENTER])
        for prompt, keys in BEDS[11:]:
            t.expect(prompt + "\r\r\n", name)
            t.type([keys + ENTER])
        check_as_piped(name, t, t.wait(), answers[:10] + ["200"] + answers[11:])
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()


def continuing_interrupted():
    """Ctrl-C, Ctrl-D and a closed terminal while a file is continued keep
    every record of the session in the file, as a plain run interrupted at
    the same point keeps them, and leave nothing beside it."""
    answers = [a for _, a in BEDS]
    _, stopped, _ = piped(answers[:10])
    hint = b"To continue: " + WIZARD.encode() + b" --continue 'options.txt'\r\n"
    for name in ("Ctrl-C", "Ctrl-D", "closed terminal"):
        kept = {}
        for mode in ("plain", "continue"):
            if mode == "plain":
                t = Terminal(stderr_tty=True)
                steps = BEDS[:13]
            else:
                t = Terminal(args=["--continue", "options.txt"], files={"options.txt": stopped},
                             stderr_tty=True)
                steps = BEDS[10:13]
            try:
                for prompt, a in steps:
                    t.expect(prompt + "\r\r\n", name)
                    t.send(a + ENTER)
                t.expect(BEDS[13][0] + "\r\r\n", name)
                if name == "Ctrl-C":
                    t.send(CTRL["C"] if "C" in CTRL else "\x03")
                elif name == "Ctrl-D":
                    t.send(CTRL["D"])
                else:
                    t.idle()
                    t.hang_up()
                if name == "closed terminal":
                    t.gone()
                else:
                    t.wait()
                kept[mode] = t.options()
                if mode == "continue":
                    beside = [f for f in os.listdir(t.work) if f.startswith(".")]
                    check("%s during --continue: nothing beside the file" % name, not beside, repr(beside))
                    if name != "closed terminal":
                        check("%s during --continue: the line that continues it" % name, hint in t.out,
                              repr(t.out[-200:]))
            except TimeoutError as e:
                check("%s (%s)" % (name, mode), False, str(e))
            t.close()
        check("%s during --continue: every record kept, as in a plain run" % name,
              kept.get("continue") is not None and kept.get("continue") == kept.get("plain")
              and len(kept["continue"]) > len(stopped),
              "continued %r\n  plain %r" % (kept.get("continue"), kept.get("plain")))


def revising():
    """--from at a terminal: each answer line comes pre-filled with the old
    answer; Enter keeps it, the line can be edited, and a question the old
    file never answered comes up empty."""
    answers = [a for _, a in BEDS]
    _, base, _ = piped(answers)
    cases = [
        ("from, Enter through", {}, answers, []),
        ("from, one answer retyped", {"Enter number of models to run: ": CTRL["U"] + "200"},
         answers[:10] + ["200"] + answers[11:], []),
        ("from, a branch changed", {"(8) Spline Fault (Requires tip position is final)": CTRL["U"] + "2"},
         answers[:7] + ["2", "1"] + answers[8:], [("initial fault tip depth? (0/1)", "1")]),
    ]
    for name, edits, intended, new in cases:
        t = Terminal(args=["--from", "options.txt"], files={"options.txt": base})
        try:
            steps = list(BEDS[:8]) + [(p, None) for p, _ in new] + list(BEDS[8:])
            new_answers = dict(new)
            for prompt, _ in steps:
                t.expect(prompt + "\r\r\n", name)
                if prompt in new_answers:
                    t.type([new_answers[prompt] + ENTER])
                else:
                    t.type([edits.get(prompt, "") + ENTER])
            check_as_piped(name, t, t.wait(), intended)
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()
    # The old answer is put in as text: a tab in a quoted name neither runs
    # completion nor is lost, so Enter keeps the name as it was.
    tabbed = answers[:-1] + ["'res\tx.txt'"]
    _, base, _ = piped(tabbed)
    name = "from, a tab in an answer kept"
    t = Terminal(args=["--from", "options.txt"], files={"options.txt": base})
    try:
        for prompt, _ in BEDS:
            t.expect(prompt + "\r\r\n", name)
            t.type([ENTER])
        check_as_piped(name, t, t.wait(), tabbed)
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()


def revision_interrupted():
    """Ctrl-C, SIGTERM or a hang-up during --from at a terminal, after a few
    answers kept with Enter: the file is byte for byte as it was, nothing is
    left beside it, and the last line starts the revision again."""
    _, base, _ = piped([a for _, a in BEDS])
    line = b"To continue: " + WIZARD.encode() + b" --from 'options.txt'\r\n"
    for name, keys, sig in [("from, Ctrl-C", "\x03", signal.SIGINT),
                            ("from, SIGTERM", None, signal.SIGTERM),
                            ("from, hang-up", None, signal.SIGHUP)]:
        t = Terminal(args=["--from", "options.txt"], files={"options.txt": base}, stderr_tty=True)
        try:
            before = sorted(os.listdir(t.work))
            for prompt, _ in BEDS[:6]:
                t.expect(prompt + "\r\r\n", name)
                t.type([ENTER])
            t.expect(BEDS[6][0] + "\r\r\n", name)
            t.idle()
            if keys:
                t.send(keys)
            else:
                t.signal(sig)
            status = t.wait()
            check("%s: ends the run by the signal" % name, status == -sig, "status %s" % status)
            check("%s: the file as it was" % name, t.options() == base)
            check("%s: nothing beside it" % name, sorted(os.listdir(t.work)) == before,
                  repr(sorted(set(os.listdir(t.work)) - set(before))))
            if sig != signal.SIGHUP:
                check("%s: the line that starts it again" % name, t.out.endswith(line), repr(t.out[-120:]))
            check("%s: terminal as found" % name, t.stty() == t.before)
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()


def slips():
    """A slip at a terminal costs one answer: an answer that cannot be read,
    text left over after the values, a name over 50 characters are not
    taken; the person is told why and asked the same question again, whole,
    and the file comes out as from a pipe of the answers finally taken."""
    long_name = "b" * 60 + ".txt"
    # (question, slip typed, what the terminal says, where the question starts again)
    slipped = {
        "different data types: ": [("l", 'Could not read "l": not a whole number. '
                                         "This question takes 1 whole number.", "different data types: ")],
        "(5) points on restored state beds": [("20.O", "Could not read", "Data Are")],
        "growth strata? (0/1)": [("no", "not a whole number", "growth strata? (0/1)"),
                                 ("0 1", 'Not taken: 0 read, "1" left over.', "growth strata? (0/1)")],
        "Input bedding file name (with extension)": [
            ("data/beds.txt", 'Not taken: "data" read, "/beds.txt" left over.\r\r\n'
                              " A name that holds / , ; or a blank must be quoted: 'data/beds.txt'",
             "Input bedding file name"),
            ("/tmp/beds.txt", "Not taken: a slash ends the answer, so nothing was read and "
                              '"tmp/beds.txt" was left over.', "Input bedding file name"),
            (long_name, "Not taken: the name has 64 bytes; a name keeps at most 50 bytes.",
             "Input bedding file name"),
            # 29 letters, 54 bytes in UTF-8.
            ("\u00e9" * 25 + ".txt", "Not taken: the name has 54 bytes (a letter beyond ASCII may take more than "
                                     "one); a name keeps at most 50 bytes.", "Input bedding file name")],
        "Enter number of models to run: ": [
            ("100,000", 'Not taken: 100 read, ",000" left over.\r\r\n'
                        " Write numbers without thousands separators: 100000", "Enter number of models"),
            ("99999999999999999999", "a whole number out of range", "Enter number of models")],
    }
    name = "slips"
    t = Terminal()
    try:
        for prompt, answer in BEDS:
            t.expect(prompt + "\r\r\n", name)
            for slip, said, again in slipped.get(prompt, []):
                t.type([slip + ENTER])
                t.expect(" " + said, "%s: %s" % (name, slip))
                if not prompt.startswith(again):
                    t.expect(again, "%s: %s asked again whole" % (name, slip))
                t.expect(prompt + "\r\r\n", "%s: %s asked again" % (name, slip))
            # A comment behind " ! " is no left-over text.
            t.type([answer + (" ! kept" if prompt == "(2) Final" else "") + ENTER])
        check_as_piped(name, t, t.wait(), [a for _, a in BEDS])
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()

    # A number with thousands separators anywhere in a list is pointed out;
    # a list written with commas between its values is not.
    box = "Enter tip position limits as: xmin,xmax,ymin,ymax."
    steps = BEDS[:6] + [(BEDS[6][0], "1"), ("(2) Constrain the tip position relative to a line?", "1"),
                        (box, "-10 10 -5 5")] + BEDS[7:]
    box_slips = [("-2,000 2,000 -5 5", 'Not taken: -2 0 2 0 read, "-5 5" left over.\r\r\n'
                                        " Write numbers without thousands separators: -2000 2000 -5 5"),
                 ("1 -1,500,000, 0 1 2", " Write numbers without thousands separators: 1 -1500000, 0 1 2"),
                 ("1,2,3,4,5", 'Not taken: 1 2 3 4 read, ",5" left over.\r\r\n This question takes 4 numbers.'),
                 ("-2,0 1 2 3", 'Not taken: -2 0 1 2 read, "3" left over.\r\r\n This question takes 4 numbers.')]
    name = "thousands in a list"
    t = Terminal()
    try:
        for prompt, answer in steps:
            t.expect(prompt + "\r\r\n", name)
            for slip, said in (box_slips if prompt == box else []):
                t.type([slip + ENTER])
                t.expect(said + "\r\r\n", "%s: %s" % (name, slip))
                t.expect(prompt + "\r\r\n", "%s: %s asked again" % (name, slip))
            t.type([answer + ENTER])
        check_as_piped(name, t, t.wait(), [a for _, a in steps])
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()

    # Up brings back the line that was not taken, to mend it.
    name = "slip mended with Up"
    t = Terminal()
    try:
        for prompt, answer in BEDS:
            t.expect(prompt + "\r\r\n", name)
            if prompt == "Enter number of models to run: ":
                t.type(["50x0" + ENTER])
                t.expect("Could not read", name)
                t.expect(prompt + "\r\r\n", name)
                t.type([UP + LEFT + BACKSPACE + ENTER])
            else:
                t.type([answer + ENTER])
        check_as_piped(name, t, t.wait(), [a for _, a in BEDS])
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()

    # An empty line shows the question's first line again; a list short of
    # values says how many are still wanted; Ctrl-D still ends the run.
    name = "waiting with a sign"
    t = Terminal()
    try:
        t.expect(BEDS[0][0] + "\r\r\n", name)
        t.type(["options.txt" + ENTER])
        t.expect("different data types: \r\r\n", name)
        t.type([ENTER])
        t.expect("different data types: \r\r\n", "%s: the question shown again" % name)
        t.type(["2" + ENTER])
        t.expect("Data Are", name)
        t.expect("(5) points on restored state beds\r\r\n", name)
        t.type(["1" + ENTER])
        t.expect(" 1 more value wanted: 1 of 2 given.\r\r\n", name)
        t.type([CTRL["D"]])
        status = t.wait()
        want_status, want_options, _ = piped(["options.txt", "2", "1"])
        check("%s: ends as from a pipe" % name, status == want_status == 2 and t.options() == want_options,
              "status %s" % status)
        check("%s: terminal as found" % name, t.stty() == t.before)
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()


def overwriting():
    """Naming an existing options file asks first; 0 asks for the name
    again and leaves the file as it was, 1 writes over it."""
    answers = [a for _, a in BEDS]
    _, old, _ = piped(answers[:5])
    _, whole, _ = piped(answers)
    lines = old.count(b"\n")
    for name, choice in [("overwrite refused", "0"), ("overwrite allowed", "1")]:
        t = Terminal(files={"options.txt": old})
        try:
            t.expect(BEDS[0][0] + "\r\r\n", name)
            t.type(["options.txt" + ENTER])
            t.expect(" The file options.txt exists: an options file of %d lines that ends early.\r\r\n" % lines,
                     name)
            t.expect("Overwrite it? (0 = no, give another name; 1 = yes)\r\r\n", name)
            t.type(["2" + ENTER])
            t.expect("Answer with 0 = False or 1 = True.", name)
            t.type([choice + ENTER])
            if choice == "0":
                t.expect(BEDS[0][0] + "\r\r\n", name)
                t.type(["new.txt" + ENTER])
            for prompt, answer in BEDS[1:]:
                t.expect(prompt + "\r\r\n", name)
                t.type([answer + ENTER])
            check("%s: exit status" % name, t.wait() == 0)
            if choice == "0":
                check("%s: the old file as it was" % name, t.options() == old)
                with open(os.path.join(t.work, "new.txt"), "rb") as f:
                    check("%s: the new file written" % name, f.read() == whole)
            else:
                check("%s: the file written over" % name, t.options() == whole)
        except TimeoutError as e:
            check(name, False, str(e))
        t.close()


def warnings():
    """Answers taken but likely slips: at a terminal each is warned of on one
    line right after it, before the next question; the options file is that
    of a pipe of the same answers, and a pipe shows no warning, nor does a
    terminal that only shows the prompts."""
    slips = list(BEDS)
    slips[3] = (BEDS[3][0], "data")                    # a folder for the bedding file
    slips[6] = (BEDS[6][0], "1")
    slips[7:7] = [("(2) Constrain the tip position relative to a line?", "1"),
                  ("Enter tip position limits as: xmin,xmax,ymin,ymax.", "10,0,5,-5")]
    slips[-1] = (BEDS[-1][0], "params.txt")            # the results over the parameter file
    warned = {
        3: ["'data' is a folder, not a file"],
        8: ["the minimum x of the tip box, 10, is above its maximum, 0",
            "the minimum y of the tip box, 5, is above its maximum, -5"],
        len(slips) - 1: ["the results file 'params.txt' is the parameter file, named at line 9: "
                         "the results would overwrite it"],
    }
    answers = [a for _, a in slips]
    name = "warnings"
    t = Terminal()
    try:
        for i, (prompt, answer) in enumerate(slips):
            t.expect(prompt + "\r\r\n", name)
            t.type([answer + ENTER])
            # Each warning line comes before the next question's prompt,
            # which the next expect then finds after it.
            for text in warned.get(i, []):
                t.expect(" Warning: " + text + "\r\r\n", name)
        got = t.wait()
        check_as_piped(name, t, got, answers)
        check("%s: one line each" % name, t.out.count(b" Warning: the minimum") == 2, repr(t.out))
    except TimeoutError as e:
        check(name, False, str(e))
    t.close()
    _, _, console = piped(answers)
    shown = [text for texts in warned.values() for text in texts if text.encode() in console]
    check("%s: a pipe shows none" % name, not shown, repr(shown))
    t = Terminal(stdin_tty=False, stdin_data="".join(a + "\n" for a in answers).encode())
    t.wait()
    check("%s: prompts on a terminal, answers piped: the piped console" % name,
          t.out == console.replace(b"\n", b"\r\n"), repr(t.out[-300:]))
    t.close()


if PLAIN:
    groups = [plain_terminal, not_both_terminals]
else:
    groups = [editing_keys, completion, locales, ways_out, pasted, terminal_kinds, not_both_terminals,
              continuing, continuing_interrupted, revising, revision_interrupted, last_words, endings,
              slips, overwriting, warnings]
for group in groups:
    if not GROUPS or group.__name__ in GROUPS:
        group()
print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
