#!/usr/bin/env python3
"""Every file-related system call of a normal conversion, failed in turn under strace.

Usage: fault_matrix.py path/to/vxdorcnv

A normal conversion of the example is traced first, once per setting (console a pipe or a file,
an old DORINFO1.DEF there or not, DORINFO alone or all three drop files, and the system refusing
unnamed files or every link that names a descriptor, so that the named temporary and the copy
into one serve). Then each call it made is failed at each of its occurrences with every errno
that call can really meet, and interrupted by SIGINT, SIGTERM and SIGHUP (which end the run with
255) and SIGQUIT (which ends it by itself once the unfinished file is gone). A signal that arrives
while it is held back (the signal mask is followed through the trace: while the handlers go in,
while the new files are put in place, at the end) counts from where it is let through again.
Each run must end as the failure rules say for the file that call concerned, with one line on
standard error that tells why exactly when it failed, and must leave the directory holding each
old drop file or the whole new one and nothing else: every old one while none was put in place.
"""

import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "board"
ARGUMENTS = ["/P", "door1", "/B", "Harbor", "Light", "BBS", "/S", "Dana", "Reyes"]
TRACED = "%file,%desc,rt_sigaction,rt_sigprocmask,getpid,getrandom"
OLD_DROP_FILE = b"an older drop file, not twelve lines\r\n"
HALTING = b"Halting!\a\r\n"
FATAL = {
    1: b"VXDOORS.DAT not found!\r\n",
    2: b"Unable to read VXDOORS.DAT!\r\n",
    3: b"Unable to create DORINFO.DEF!\r\n",
    4: b"An error occurred reading VXDOORS.DAT!\r\n",
}
# The console line each run-time error place belongs to.
SITES = {
    b"Reading VXDOORS.DAT": "0001:0020",
    b"Writing DORINFO1.DEF": "0001:0030",
    b"Writing DOOR.SYS": "0001:0031",
    b"Writing CHAIN.TXT": "0001:0032",
    b"Finished!": "0001:0040",
    b"Converted by vxdorcnv, from the vxdorcnv project.": "0001:0041",
    b"Call the vxdorcnv support BBS at (555) 555-0142, 2400 to 33600 bps.": "0001:0042",
}
END_OF_PROCESS_SITE = "0003:0010"
# The cause of each code in the one line on standard error, as the README's table words it.
CAUSES = {
    2: "file not found", 3: "path not found", 4: "too many open files", 5: "access denied",
    101: "disk full", 103: "file not open", 104: "file not open for reading",
    105: "file not open for writing", 106: "invalid number", 150: "write-protected",
    152: "drive not ready", 160: "write fault", 161: "read fault", 162: "general failure",
}
# Where the host knows more than the code.
PRECISE_CAUSES = {"not a regular file", "read-only", "more than 7 other spellings"}
REASON = re.compile(rb"vxdorcnv: (.*?)(?:: ([^:()]+) \(I/O code (\d+)\))?\n")
# What failed, by exit status; a directory named must be the one the run looked in.
FAILED = {
    1: re.compile(rb"cannot open VXDOORS\.DAT in (?P<directory>.+)"),
    2: re.compile(rb"cannot close VXDOORS\.DAT"),
    # The host's name for it is door1/... unless a failure kept the letter case from being found.
    3: re.compile(rb"cannot (create|write) DOOR1\\(DORINFO1\.DEF|DOOR\.SYS|CHAIN\.TXT) "
                  rb"\((door1|DOOR1)/\2\)"),
    4: re.compile(rb"cannot read VXDOORS\.DAT|VXDOORS\.DAT line 11, the security level, is not a "
                  rb"number"),
}
INTERRUPTS = ["SIGINT", "SIGTERM", "SIGHUP"]
# Signals that end the run by themselves, after the unfinished file is removed.
ENDINGS = ["SIGQUIT"]
SIGNALS = INTERRUPTS + ENDINGS
NUMBERS = {"SIGINT": 2, "SIGTERM": 15, "SIGHUP": 1, "SIGQUIT": 3}
STAT_CALLS = {"newfstatat", "fstat", "lstat", "stat", "statx"}
# The calls that can give the drop file its name: a link of the unnamed new file, or a rename.
PLACING_CALLS = {"linkat", "rename", "renameat", "renameat2"}
# The drop files by the words of /F, and what of DOOR.SYS and CHAIN.TXT the clock gives: the
# date, the time, and CHAIN.TXT's seconds after midnight (its line 24).
DROP_FILES = {"DORINFO": "DORINFO1.DEF", "DOOR.SYS": "DOOR.SYS", "CHAIN.TXT": "CHAIN.TXT"}
CLOCK = re.compile(rb"\d\d/\d\d/\d\d|\d\d:\d\d")
# The local zone, read once for the clock.
ZONE_FILES = (b"/etc/localtime", b"/usr/share/zoneinfo")

LINE = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+|\?)(?: (E[A-Z0-9]+))?.*?( \(INJECTED\))?$")


def reason_problems(status, stderr, board):
    """What is wrong with standard error: one line after a failure, and nothing otherwise."""
    if status == 0 or status == 255 or status < 0:
        return [f"stderr: {stderr!r}"] if stderr else []
    reason = REASON.fullmatch(stderr)
    if not reason:
        return [f"exit {status} without its one line on standard error: {stderr!r}"]
    what, cause, code = reason.group(1), reason.group(2), reason.group(3)
    if status in FAILED:
        failed = FAILED[status].fullmatch(what)
        directory = bytes(board.resolve())
        wanted = failed and code is not None and \
            failed.groupdict().get("directory", directory) == directory
    else:  # a run-time error: its number is the code of the failed console write
        wanted = what == b"cannot write standard output" and code is not None and \
            int(code) == status
    if not wanted:
        return [f"exit {status}, but standard error says {stderr!r}"]
    words = cause.decode()
    if words != CAUSES.get(int(code)) and words not in PRECISE_CAUSES:
        return [f"the cause {words!r} is not the words of I/O code {code}"]
    return []


def console_code(errno):
    """The run-time error number of a failed console write."""
    if errno in ("ENOSPC", "EDQUOT", "EFBIG"):
        return 101
    if errno in ("EIO", "EPIPE"):
        return 160
    if errno == "EROFS":
        return 150
    if errno in ("ENXIO", "ENODEV"):
        return 152
    if errno in ("EACCES", "EPERM", "EISDIR"):
        return 105  # refused as access denied: never 5, which a bad command line ends with
    return 162


class Call:
    """One line of a trace: the call, its arguments, its result and the file it concerned."""

    def __init__(self, name, arguments, result, errno, injected):
        self.name = name
        self.arguments = arguments
        self.result = result
        self.errno = errno
        self.injected = injected
        self.concern = None  # "source", "target", "console", "process", "startup" or "null"
        self.path = None
        self.directory = False  # on a directory read for the letter case of a name part
        self.door = False  # on the door directory itself, which every step of the replacement uses


def strings(arguments):
    return [bytes(s, "latin-1").decode("unicode_escape").encode("latin-1")
            for s in re.findall(r'"((?:[^"\\]|\\.)*)"', arguments)]


def parse(log_text):
    """The traced calls in order, each with the file it concerned, read off the fds and paths."""
    calls = []
    descriptors = {1: ("console", b"<stdout>", False, False)}
    looking_up = "source"  # whose name the latest stat of a name part belonged to
    for raw in log_text.splitlines():
        match = LINE.match(raw)
        if not match:
            continue
        name, arguments, result, errno, injected = match.group(2, 3, 4, 5, 6)
        if name in ("execve", "exit_group"):
            continue
        call = Call(name, arguments, result, errno, injected is not None)
        texts = strings(arguments)
        first = arguments.split(",")[0].strip()
        fd = int(first) if first.isdigit() else None

        def of_path(path):
            if path.upper().endswith(b"VXDOORS.DAT"):
                return "source"
            if path == b"/proc/self/exe":
                return "startup"
            if path == b"/dev/null":
                return "null"  # holding a closed standard handle
            if path.startswith(ZONE_FILES):
                return "clock"
            if path in (b".", b"./") or path.endswith(b"/"):
                return looking_up  # a directory read for the letter case of a name part
            return "target"

        if name in ("rt_sigaction", "rt_sigprocmask", "getpid"):
            call.concern = "process"
        elif name == "poll" or (name == "getrandom" and "GRND_NONBLOCK" in arguments):
            call.concern = "startup"  # which standard handles are closed; the C library's own
        elif name == "getrandom":
            call.concern = "target"  # a fresh name of the program's own
        elif fd is not None and descriptors.get(fd, (None, None, False, False))[3]:
            # Relative to the door directory, or on it: the replacement.
            call.concern, call.door = "target", name not in ("openat", "linkat")
            call.path = texts[0] if texts else None
        elif fd is not None and name != "openat":
            call.concern, call.path, call.directory, call.door = descriptors.get(
                fd, ("target", None, False, False))
            if fd == 1:
                call.concern = "console"
        elif texts:
            call.path = texts[-1] if name == "rename" else texts[0]
            call.concern = of_path(call.path)
            call.directory = "O_DIRECTORY" in arguments
            # The example's drop directory is one part deep: a directory opened by any other name
            # than the current one's is the door directory.
            if call.directory and call.concern == "target" and call.path not in (b".", b"./"):
                call.directory, call.door = False, True
            if name in STAT_CALLS and call.concern in ("source", "target"):
                looking_up = call.concern
        else:
            call.concern = "target"
        if name == "openat" and result.isdigit():
            descriptors[int(result)] = (call.concern, call.path, call.directory, call.door)
        calls.append(call)
    return calls


def errnos_for(call):
    """What the call can really meet, by what it is doing."""
    name = call.name
    if name == "openat":
        if "O_TMPFILE" in call.arguments:
            return ["EOPNOTSUPP", "EISDIR", "EACCES", "ENOSPC", "EROFS", "EDQUOT", "EMFILE",
                    "EINTR"]
        if "O_CREAT" in call.arguments:
            return ["EACCES", "ENOSPC", "EROFS", "EDQUOT", "EMFILE", "ENFILE", "EEXIST", "EINTR"]
        if "O_DIRECTORY" in call.arguments:
            return ["ENOENT", "EACCES", "EMFILE"]
        return ["ENOENT", "EACCES", "EMFILE", "ENFILE", "EIO", "EINTR"]
    if name == "read":
        return ["EIO", "EINTR"]
    if name == "write":
        if call.concern == "console":
            return ["ENOSPC", "EIO", "EPIPE", "EAGAIN", "EINTR", "EACCES"]
        return ["ENOSPC", "EDQUOT", "EFBIG", "EIO", "EINTR"]
    if name == "close":
        if "O_CREAT" in call.arguments or call.concern == "target":
            return ["EIO", "ENOSPC", "EDQUOT", "EINTR"]
        return ["EIO", "EINTR"]
    if name in ("rename", "renameat", "renameat2"):
        return ["EIO", "EPERM", "EACCES", "ENOSPC", "EROFS", "EBUSY"]
    if name == "linkat":
        return ["ENOENT", "EEXIST", "EIO", "EPERM", "ENOSPC", "EDQUOT", "EMLINK", "EROFS"]
    if name == "getrandom":
        return ["ENOSYS", "EINTR"]
    if name in STAT_CALLS:
        return ["ENOENT", "EACCES", "EIO"] if call.path != b"<stdout>" else ["EIO"]
    if name == "getdents64":
        return ["EIO", "ENOENT"]
    if name == "fchmod":
        return ["EPERM", "EIO", "EROFS"]
    if name in ("faccessat", "faccessat2", "access"):
        return ["EACCES", "EROFS", "EIO"]
    if name == "unlink" or name == "unlinkat":
        return ["EIO", "EACCES", "EPERM"]
    if name == "readlink":
        return ["ENOENT", "EACCES"]
    if name == "fchown":
        return ["EPERM", "EIO", "EROFS"]
    if name == "poll":
        return ["ENOMEM", "EINTR"]
    if name in ("rt_sigaction", "rt_sigprocmask"):
        return ["EINVAL"]
    if name == "getpid":
        return []  # it cannot fail; it is still interrupted below
    return ["EIO"]


def expected_statuses(call, errno, normal_errno):
    """The exit statuses the failure rules allow for errno at call, by the file it concerned."""
    if errno == normal_errno:
        return {0}  # the call failed so in the normal run too
    if call.concern in ("process", "startup", "clock"):
        return {0}  # the clock falls back to UTC when the zone cannot be read
    if call.concern == "null":
        # Retried; else a closed standard handle cannot be held, and nothing is printed.
        return {0} if errno == "EINTR" else {162}
    if call.concern == "console":
        if call.name == "write":
            return {0} if errno == "EINTR" else {console_code(errno)}
        return {0}  # a console that cannot be examined is taken for a device
    if errno == "EINTR" and call.name in ("openat", "read", "write", "close", "getdents64",
                                          "getrandom"):
        return {0}  # retried, or (close) the descriptor is gone anyway
    if call.concern == "source":
        if call.name == "openat":
            return {1}
        if call.name == "read":
            return {4}
        if call.name == "close":
            return {0}  # nothing read can be lost by closing
        return {0, 1}  # parts of finding the name: harmless, or it is not found
    # The target.
    if call.directory:
        return {0} if call.name == "close" else {0, 3}  # its letter case may stay unknown
    if call.name == "openat" and "O_TMPFILE" in call.arguments:
        # Refused by the file system or kernel: a named temporary serves.
        return {0} if errno in ("EOPNOTSUPP", "EISDIR") else {3}
    if call.name == "openat" and "O_CREAT" in call.arguments:
        return {0} if errno == "EEXIST" else {3}  # EEXIST: another fresh name is drawn
    if call.name == "openat" and call.door:
        return {3}  # the door directory cannot be opened
    if call.name == "linkat":
        # ENOENT: this way of naming a descriptor is refused, and the next one serves; EEXIST:
        # a name that appeared meanwhile is replaced, or another fresh name is drawn.
        return {0} if errno in ("ENOENT", "EEXIST") else {3}
    if call.name == "close" and call.door:
        return {0}  # nothing is lost by closing the directory
    if call.name == "fchown":
        return {0}  # the owner is kept where allowed, and the rest is no failure
    if call.name in ("write", "close", "rename", "renameat", "renameat2", "fchmod", "faccessat",
                     "faccessat2", "getrandom") or (call.door and call.name == "getdents64"):
        return {3}
    return {0, 3}  # looking at a name part or at the old file


def held_back(calls):
    """For each signal, the call after which it arrives if sent as each call returns: that call,
    or the one that lets it through again; None when it stays held back to the end."""
    blocked = {signal: False for signal in SIGNALS}
    after = []  # the signals held back after each call
    for call in calls:
        if call.name == "rt_sigprocmask" and call.result == "0":
            how, _, rest = call.arguments.partition(",")
            given = re.match(r"\s*(~?)\[([^\]]*)\]", rest)
            if given:
                names = set(given.group(2).split())
                for signal in SIGNALS:
                    listed = (signal[3:] in names) != (given.group(1) == "~")
                    if how == "SIG_BLOCK":
                        blocked[signal] = blocked[signal] or listed
                    elif how == "SIG_UNBLOCK":
                        blocked[signal] = blocked[signal] and not listed
                    else:
                        blocked[signal] = listed
        after.append(dict(blocked))
    delivered = {}
    for signal in SIGNALS:
        arrives, next_free = [None] * len(calls), None
        for i in range(len(calls) - 1, -1, -1):
            if not after[i][signal]:
                next_free = i
            arrives[i] = next_free
        delivered[signal] = arrives
    return delivered


class Setting:
    def __init__(self, label, console_is_file, old_drop_file, closed=(), formats=("DORINFO",),
                 refuse=None):
        self.label = label
        self.console_is_file = console_is_file
        self.old_drop_file = old_drop_file
        self.closed = closed  # standard handles closed when the run starts
        self.formats = formats  # the words of /F
        self.drop_files = [DROP_FILES[word] for word in formats]
        self.arguments = ARGUMENTS + (["/F", *formats] if formats != ("DORINFO",) else [])
        # (call, what its arguments hold, errno): that call refused in every run, the first one
        # whose arguments hold the text, or every one when it is None.
        self.refuse = refuse
        self.refuse_at = None  # the occurrence of the call that holds the text, in a normal run


SETTINGS = [
    Setting("console a pipe, old drop file", False, True),
    Setting("console a pipe, no drop file", False, False),
    Setting("console a file, old drop file", True, True),
    Setting("console a pipe, stdin and stderr closed", False, True, closed=(0, 2)),
    Setting("console a pipe, old drop files, all three formats", False, True,
            formats=("DORINFO", "DOOR.SYS", "CHAIN.TXT")),
    # Where the file system or kernel has no unnamed files, and where no link can name one.
    Setting("no unnamed files, old drop file", False, True,
            refuse=("openat", "O_TMPFILE", "EOPNOTSUPP")),
    Setting("no unnamed files, no drop file", False, False,
            refuse=("openat", "O_TMPFILE", "EOPNOTSUPP")),
    Setting("no link for a descriptor, old drop file", False, True,
            refuse=("linkat", None, "ENOENT")),
    Setting("no link for a descriptor, no drop file", False, False,
            refuse=("linkat", None, "ENOENT")),
]


def without_clock(name, data):
    """A drop file with what the clock gives masked, so that runs in other minutes compare."""
    if data is None or name == "DORINFO1.DEF":
        return data
    lines = data.split(b"\r\n")
    if name == "CHAIN.TXT" and len(lines) > 23:
        lines[23] = b"<seconds>"
    return CLOCK.sub(b"<clock>", b"\r\n".join(lines))


class Matrix:
    def __init__(self, binary, scratch):
        self.binary = binary
        self.scratch = scratch
        self.passed = 0
        self.failed = 0
        self.fired = 0
        self.wanted = {"DORINFO1.DEF": (EXAMPLE / "door1" / "DORINFO1.DEF").read_bytes()}
        self.source = (EXAMPLE / "VXDOORS.DAT").read_bytes()

    def prepare(self, setting):
        board = self.scratch / "board"
        if board.exists():
            shutil.rmtree(board)
        (board / "door1").mkdir(parents=True)
        (board / "VXDOORS.DAT").write_bytes(self.source)
        if setting.old_drop_file:
            for name in setting.drop_files:
                (board / "door1" / name).write_bytes(OLD_DROP_FILE)
        return board

    def run(self, setting, injection):
        """One run; a setting's refusal of the first call holding a text is counted by
        occurrence, so when a failure before it adds a call of that name, the count moves on."""
        name, holding = setting.refuse[:2] if setting.refuse else (None, None)
        k = setting.refuse_at
        for _ in range(8):
            done = self.run_once(setting, injection, k)
            refused = [c for c in parse(done[3]) if c.name == name and c.injected]
            if holding is None or all(holding in c.arguments for c in refused):
                return done
            k += 1
        return done

    def run_once(self, setting, injection, refuse_at):
        board = self.prepare(setting)
        log = self.scratch / "trace.log"
        console = self.scratch / "console.out"
        command = ["strace", "-f", "-qq", "-s", "4096", "-o", str(log), "-e", "trace=" + TRACED]
        if setting.refuse:
            name, holding, errno = setting.refuse
            when = f":when={refuse_at}" if holding is not None else ""
            command += ["-e", f"inject={name}:error={errno}{when}"]
        if injection:
            command += ["-e", "inject=" + injection]
        command += [self.binary] + setting.arguments
        with open(console, "wb") as console_file:
            out = console_file if setting.console_is_file else subprocess.PIPE
            def start():
                # No core file from a signal that comes before its handler is in place.
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for fd in setting.closed:
                    os.close(fd)
            # strace sets close-on-exec on its log, so the handles are closed in the run too.
            done = subprocess.run(command, cwd=board, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.PIPE, timeout=20, preexec_fn=start)
        stdout = console.read_bytes() if setting.console_is_file else done.stdout
        return done.returncode, stdout, done.stderr, log.read_text("latin-1"), board

    def stderr_problems(self, setting, status, stderr, call=None):
        # With standard error closed at start it is /dev/null; and a handle that cannot be held
        # ends the run before anything could be said.
        if 2 in setting.closed or (call is not None and call.concern == "null"):
            return [f"stderr: {stderr!r}"] if stderr else []
        return reason_problems(status, stderr, self.scratch / "board")

    def check(self, label, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {label}")
            for problem in problems:
                print(f"     {problem}")
        else:
            self.passed += 1

    def leftovers(self, board, status, may_be_new, must_be_new, setting):
        """What is wrong with the directory after a run. may_be_new: some of the new files may be
        in place (a placing failed part way, in the order of the files); must_be_new: all are."""
        problems = []
        names = sorted(str(p.relative_to(board)) for p in board.rglob("*"))
        allowed = {"VXDOORS.DAT", "door1"} | {f"door1/{name}" for name in setting.drop_files}
        for name in names:
            if name not in allowed:
                problems.append(f"left behind: {name}")
        if (board / "VXDOORS.DAT").read_bytes() != self.source:
            problems.append("VXDOORS.DAT changed")
        old = OLD_DROP_FILE if setting.old_drop_file else None
        placed_all_before = True
        for name in setting.drop_files:
            drop = board / "door1" / name
            now = drop.read_bytes() if drop.exists() else None
            if without_clock(name, now) == without_clock(name, self.wanted[name]):
                if not may_be_new:
                    problems.append(f"exit {status} but {name} was replaced")
                elif not placed_all_before:
                    problems.append(f"{name} was replaced, but a file before it was not")
            elif now != old:
                problems.append(f"{name} is neither the old file nor the whole new one: {now!r}")
            elif must_be_new:
                problems.append(f"exit {status} but {name} is not the new file")
            else:
                placed_all_before = False
        return problems

    def baseline(self, setting):
        if setting.refuse and setting.refuse[1] is not None and setting.refuse_at is None:
            name, holding, _ = setting.refuse
            plain = Setting(setting.label, setting.console_is_file, setting.old_drop_file,
                            setting.closed, setting.formats)
            calls = [c for c in parse(self.run(plain, None)[3]) if c.name == name]
            setting.refuse_at = calls.index(next(c for c in calls if holding in c.arguments)) + 1
        status, stdout, stderr, log, board = self.run(setting, None)
        for name in setting.drop_files:
            drop = board / "door1" / name
            if name not in self.wanted and drop.exists():
                self.wanted[name] = drop.read_bytes()
        problems = [] if status == 0 else [f"normal run ended with {status}"]
        problems += self.leftovers(board, status, True, True, setting)
        problems += self.stderr_problems(setting, status, stderr)
        self.check(f"[{setting.label}] normal run", problems)
        return parse(log), stdout

    def console_lines(self, stdout):
        return [line + b"\r\n" for line in stdout.split(b"\r\n")[:-1]]

    def sweep(self, setting):
        calls, normal_stdout = self.baseline(setting)
        normal_lines = self.console_lines(normal_stdout)
        occurrences = {}
        for index, call in enumerate(calls):
            occurrences.setdefault(call.name, []).append(index)
        # The calls that gave a drop file its name, the first and the last: a rename, or a link
        # straight to the name (a link to a fresh name of the program's own names nothing yet).
        placings = [i for i, c in enumerate(calls) if c.name in PLACING_CALLS and not
                    (c.name == "linkat" and strings(c.arguments)[-1].startswith(b".vxdorcnv-"))]
        rename_at = (placings[0], placings[-1]) if placings else None
        # Its handler's installation, not the question what it was before.
        caught_at = {signal: next(i for i, c in enumerate(calls) if c.name == "rt_sigaction"
                                  and c.arguments.startswith(signal + ", {"))
                     for signal in SIGNALS}
        delivered_at = held_back(calls)
        size = 0
        failures = set(SIGNALS)
        for name, indexes in occurrences.items():
            if setting.refuse and name == setting.refuse[0]:
                continue  # the setting's own failure of that call takes its injection
            errnos = set()
            for index in indexes:
                errnos.update(errnos_for(calls[index]))
            failures.update(errnos)
            for errno in sorted(errnos):
                k = 0
                while True:
                    k += 1
                    if k <= len(indexes) and errno not in errnos_for(calls[indexes[k - 1]]):
                        continue  # this occurrence does something else, met by other errnos
                    if not self.fail_one(setting, calls, normal_lines, name, k, errno, indexes,
                                         rename_at):
                        break
                    size += 1
            for signal in SIGNALS:
                for k in range(1, len(indexes) + 1):
                    self.interrupt_one(setting, calls, normal_lines, name, k, signal,
                                       indexes[k - 1], rename_at, caught_at, delivered_at)
                    size += 1
        return len(occurrences), len(calls), len(failures), size

    def fail_one(self, setting, calls, normal_lines, name, k, errno, indexes, rename_at):
        """Fails the k-th call of name with errno; False when there was no k-th call."""
        status, stdout, stderr, log, board = self.run(setting, f"{name}:error={errno}:when={k}")
        injected = [c for c in parse(log) if c.injected and not
                    (setting.refuse and c.name == setting.refuse[0])]
        if not injected:
            return False
        self.fired += 1
        call = injected[0]
        at = indexes[k - 1] if k <= len(indexes) else None
        label = f"[{setting.label}] {name}#{k} {call.concern} {errno}"
        problems = []
        allowed = expected_statuses(call, errno, calls[at].errno if at is not None else None)
        if status not in allowed:
            problems.append(f"exit {status}, wanted {sorted(allowed)}; stdout {stdout!r}")
        problems += self.stderr_problems(setting, status, stderr, call)
        problems += self.console_problems(status, stdout, normal_lines, call, setting)
        # Once the first file took its name, a later failure leaves the files placed before it.
        after_rename = at is not None and rename_at is not None and at > rename_at[0]
        unknown = at is None
        problems += self.leftovers(board, status, status == 0 or after_rename or
                                   (unknown and status >= 100), status == 0, setting)
        self.check(label, problems)
        return True

    def console_problems(self, status, stdout, normal_lines, call, setting):
        normal = b"".join(normal_lines)
        if status >= 100 and setting.console_is_file:
            # A file console takes 128-byte blocks, so what got out before the report may end
            # inside a line.
            report = re.search(rb"Runtime error (\d{3}) at (\d{4}:\d{4})\.\r\n\Z", stdout)
            if not report or int(report.group(1)) != status:
                return [f"exit {status} without its run-time error report: {stdout!r}"]
            if not normal.startswith(stdout[:report.start()]):
                return [f"what came before the report is not the run's own: {stdout!r}"]
            full = call.arguments.rsplit(",", 1)[-1].strip() == "128"
            if not full and report.group(2).decode() != END_OF_PROCESS_SITE:
                return [f"the last buffer failed at the end, reported at {report.group(2)!r}"]
            return []
        if call.concern == "null":
            return [] if status == 0 or not stdout else [f"exit {status} but printed {stdout!r}"]
        lines = self.console_lines(stdout)
        if b"".join(lines) != stdout:
            return [f"console does not end in CR LF: {stdout!r}"]
        if status == 0:
            return [] if stdout == b"".join(normal_lines) else [f"console {stdout!r}"]
        if 1 <= status <= 4:
            if lines[-2:] != [FATAL[status], HALTING]:
                return [f"exit {status} without its message and the halting line: {stdout!r}"]
            if lines[:-2] != normal_lines[:len(lines) - 2]:
                return [f"lines before the message are not the run's own: {stdout!r}"]
            return []
        report = re.fullmatch(rb"Runtime error (\d{3}) at (\d{4}:\d{4})\.\r\n", lines[-1])
        if not report or int(report.group(1)) != status:
            return [f"exit {status} without its run-time error report: {stdout!r}"]
        if lines[:-1] != normal_lines[:len(lines) - 1]:
            return [f"lines before the report are not the run's own: {stdout!r}"]
        site = report.group(2).decode()
        text = strings(call.arguments)
        wanted = SITES.get(text[0].rstrip(b"\r\n")) if text else None
        if wanted is None or site != wanted:
            return [f"reported at {site}, the failed line's place is {wanted}"]
        return []

    def interrupt_one(self, setting, calls, normal_lines, name, k, signal, at, rename_at,
                      caught_at, delivered_at):
        status, stdout, stderr, log, board = self.run(setting, f"{name}:signal={signal}:when={k}")
        self.fired += 1
        label = f"[{setting.label}] {name}#{k} {calls[at].concern} {signal}"
        problems = []
        # The signal arrives as the call returns, or where it is let through again if it is held
        # back then; held back to the end, it dies with the run. It is caught from its handler's
        # installation on.
        at = delivered_at[signal][at]
        if at is None:
            allowed = {0}
            at = len(calls) - 1
        elif at < caught_at[signal] or signal in ENDINGS:
            allowed = {-NUMBERS[signal]}
        else:
            allowed = {255}
        if status not in allowed:
            problems.append(f"exit {status}, wanted {sorted(allowed)}; stdout {stdout!r}")
        problems += self.stderr_problems(setting, status, stderr, calls[at])
        lines = self.console_lines(stdout)
        if setting.console_is_file:
            # Interrupted right after a block went out: the line being printed may be cut there.
            if not b"".join(normal_lines).startswith(stdout):
                problems.append(f"console is not a part of the run's own: {stdout!r}")
        elif b"".join(lines) != stdout or lines != normal_lines[:len(lines)]:
            problems.append(f"console is not a whole-line part of the run's own: {stdout!r}")
        if status == 255 and not setting.console_is_file:
            printed = sum(1 for c in calls[:at + 1] if c.concern == "console" and c.name == "write")
            if len(lines) != printed:
                problems.append(f"{len(lines)} lines reached the console, {printed} were written")
        new = rename_at is not None and at >= rename_at[1]
        problems += self.leftovers(board, status, new or status == 0, new or status == 0, setting)
        self.check(label, problems)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fault_matrix.py path/to/vxdorcnv")
    binary = os.path.abspath(sys.argv[1])
    if shutil.which("strace") is None:
        sys.exit("fault_matrix: strace is not installed")
    with tempfile.TemporaryDirectory(prefix="vxdorcnv-faults-") as scratch:
        matrix = Matrix(binary, Path(scratch))
        total = 0
        for setting in SETTINGS:
            kinds, occurrences, failures, size = matrix.sweep(setting)
            total += size
            print(f"[{setting.label}] {kinds} calls, {occurrences} occurrences, {failures} "
                  f"failures (errnos and signals): {size} runs")
    print(f"matrix: {len(SETTINGS)} settings, {total} runs, {matrix.fired} injections fired")
    print(f"{matrix.passed} passed, {matrix.failed} failed")
    sys.exit(1 if matrix.failed else 0)


if __name__ == "__main__":
    main()
