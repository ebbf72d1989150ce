#!/usr/bin/python3
"""A school day under faults, at real speed: the hushnow program listens to a
private PulseAudio server's virtual microphone on a private X server while
this script plays the room into it (talk, chatter, silence, in a fixed
pattern) and, at random moments, restarts the sound server, unplugs and
replugs the microphone, fills the disk under the program's data and settings,
and stops the program for a while (the machine standing still, as in a
sleep).

Afterwards it checks that the program is still running, listening and
answering a second launch, that it ends in order on SIGTERM, and that every lesson in the
history is sound against what was played (no lesson overlapping another, no
sign that no loud stretch explains). It prints the resident memory over the
run, the lessons and the number of sign shows next to the number of loud
stretches played.

    fault-day.py --program PATH --pulse-daemon PATH [--minutes N] [--no-faults] [--seed N]

Exit status 0 when every check passed. Needs root for the small tmpfs (the
disk-full fault is left out without it), Xvfb, pactl, paplay and sox.
"""

import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

TALK_S, LOUD_S, SILENCE_S = 9.0, 6.0, 4.0
HOLD_ON_MS, HOLD_OFF_MS = 1000, 2000


def log(text):
    print(f"[fault-day {time.strftime('%H:%M:%S')}] {text}", flush=True)


class Run:
    def __init__(self, args):
        self.args = args
        self.home = tempfile.mkdtemp(prefix="hushnow-fault-day-")
        self.pulse_dir = os.path.join(self.home, "pulse")
        self.disk = os.path.join(self.home, "disk")
        self.failures = []
        self.loud = []  # (start, end) wall-clock seconds of each loud stretch played whole
        self.loud_heard = []  # every loud stretch, whole or cut short by a fault
        self.still = []  # (start, end) of each time the program stood still
        self.stop = threading.Event()
        self.rss = []  # (seconds since launch, KiB)
        self.faults = []
        self.mounted = False
        self.xvfb = None
        self.app = None

    # --- The desktop and the sound server ---

    def pulse_env(self):
        env = dict(os.environ)
        env["PULSE_SERVER"] = f"unix:{self.pulse_dir}/runtime/pulse/native"
        env["HOME"] = os.path.join(self.home, "client-home")
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, "client-home", ".config")
        return env

    def pulse(self, action):
        return subprocess.run([self.args.pulse_daemon, action, self.pulse_dir], stdout=subprocess.DEVNULL).returncode

    def pactl(self, *arguments):
        return subprocess.run(["pactl", *arguments], env=self.pulse_env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode

    def start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten",
                                      "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def mount_disk(self):
        os.makedirs(self.disk)
        self.mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", self.disk],
                                      stderr=subprocess.DEVNULL).returncode == 0
        if not self.mounted:
            log("cannot mount a tmpfs: the disk-full fault is left out")

    # --- The program ---

    def app_env(self):
        env = self.pulse_env()
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(self.disk, "config"),
                    "XDG_DATA_HOME": os.path.join(self.disk, "data"), "XDG_STATE_HOME": os.path.join(self.home, "state"),
                    "DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb",
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/hushnow-fault-day-bus"})
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def launch(self):
        settings = os.path.join(self.disk, "config", "HushNow")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "settings.json"), "w") as f:
            f.write('{"app.hasLaunchedBefore": true, "input.deviceUID": "classmic", "detector.thresholdDb": -30,'
                    f' "detector.holdOnMs": {HOLD_ON_MS}, "detector.holdOffMs": {HOLD_OFF_MS}}}\n')
        self.app = subprocess.Popen([self.args.program, "--listen", "--logcpu"], env=self.app_env())
        self.launched = time.time()

    def history(self):
        return os.path.join(self.disk, "data", "HushNow", "history.sqlite")

    def resident_kib(self):
        try:
            with open(f"/proc/{self.app.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    # --- The day ---

    def make_sounds(self):
        self.sounds = {}
        for name, seconds, volume in (("talk", TALK_S, 0.02), ("loud", LOUD_S, 0.6), ("silence", SILENCE_S, 0.0)):
            path = os.path.join(self.home, name + ".wav")
            subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", path, "synth", str(seconds), "pinknoise", "vol",
                            str(volume)], check=True)
            self.sounds[name] = (path, seconds)

    def play_day(self):
        pattern = ["talk", "loud", "talk", "silence"]
        k = 0
        while not self.stop.is_set():
            name = pattern[k % len(pattern)]
            k += 1
            path, seconds = self.sounds[name]
            started = time.time()
            result = subprocess.run(["paplay", "--device=room", path], env=self.pulse_env(),
                                    stderr=subprocess.DEVNULL)
            ended = time.time()
            if name == "loud":
                self.loud_heard.append((started, ended))
                # Only a stretch played whole counts as one the room had.
                if result.returncode == 0 and ended - started >= seconds * 0.9:
                    self.loud.append((started, ended))
            if result.returncode != 0:
                self.stop.wait(0.5)  # the server is away; the day goes on when it is back

    def watch_memory(self):
        while not self.stop.wait(5):
            kib = self.resident_kib()
            if kib is not None:
                self.rss.append((time.time() - self.launched, kib))

    # --- Faults ---

    def restart_server(self):
        self.pulse("stop")
        time.sleep(random.uniform(0.5, 3))
        if self.pulse("start") != 0:
            self.failures.append("the sound server did not start again")

    def unplug_microphone(self):
        self.pactl("unload-module", "module-remap-source")
        time.sleep(random.uniform(2, 6))
        self.pactl("load-module", "module-remap-source", "master=room.monitor", "source_name=classmic",
                   "source_properties=device.description=ClassMic")

    def fill_disk(self):
        filler = os.path.join(self.disk, "filler")
        block = b"x" * 65536
        try:
            # Unbuffered: a write that finds the disk full raises there, not
            # later when the file is closed.
            with open(filler, "wb", buffering=0) as f:
                while True:
                    f.write(block)
        except OSError:
            pass
        try:
            time.sleep(random.uniform(5, 15))
        finally:
            # However the filling ended, the space comes back.
            if os.path.exists(filler):
                os.remove(filler)

    def stand_still(self):
        stopped = time.time()
        os.kill(self.app.pid, signal.SIGSTOP)
        time.sleep(random.uniform(6, 12))
        os.kill(self.app.pid, signal.SIGCONT)
        self.still.append((stopped, time.time()))

    def explained(self, at):
        """Whether a sign raised at `at` follows a loud stretch: within it, or
        just after it (the hold-on, a tick, a busy machine), or just after the
        program stood still through it and heard it late."""
        slack = HOLD_ON_MS / 1000 + 3
        for begin, end in self.loud_heard:
            heard_until = max([end] + [still_end for still_begin, still_end in self.still
                                       if still_begin <= end and begin <= still_end])
            if begin - 1 <= at <= heard_until + slack:
                return True
        return False

    def inject_faults(self):
        faults = [self.restart_server, self.unplug_microphone, self.stand_still]
        if self.mounted:
            faults.append(self.fill_disk)
        # The first fault after the program has settled; then every 15 to 40 s.
        while not self.stop.wait(random.uniform(15, 40)):
            fault = random.choice(faults)
            log(f"fault: {fault.__name__}")
            self.faults.append(fault.__name__)
            try:
                fault()
            except Exception as error:  # the day goes on; the run fails at the end
                self.failures.append(f"the fault {fault.__name__} could not be made: {error!r}")

    # --- Checks ---

    def check_listening(self):
        # After the last fault, listening again (the CPU line says what the monitor does).
        path = os.path.join(self.home, "state", "HushNow", "HushNow.log")
        status = ""
        deadline = time.time() + 30
        while time.time() < deadline:
            with open(path, errors="replace") as f:
                lines = [line for line in f if "status=" in line]
            status = lines[-1].split("status=")[1].split()[0] if lines else ""
            if status == "running":
                return
            time.sleep(1)
        self.failures.append(f"not listening after the day: status={status}")

    def check_answers(self):
        # A second launch asks the running one to show its window and ends at once.
        second = subprocess.run([self.args.program], env=self.app_env(), timeout=60, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if second.returncode != 0:
            self.failures.append(f"a second launch got no answer: {second.stderr.decode().strip()}")

    def check_ends(self):
        asked = time.time()
        self.app.send_signal(signal.SIGTERM)
        try:
            code = self.app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.failures.append("still running 20 s after SIGTERM")
            self.app.kill()
            self.app.wait()
            return
        log(f"ended {1000 * (time.time() - asked):.0f} ms after SIGTERM, status {code}")
        if code != 0:
            self.failures.append(f"ended with status {code}")

    def check_lessons(self, ended):
        if not os.path.exists(self.history()):
            self.failures.append("no lesson history")
            return 0
        db = sqlite3.connect(self.history())
        lessons = db.execute("SELECT id, started_at, duration_s, sign_count FROM lessons ORDER BY started_at").fetchall()
        signs = 0
        previous_end = 0
        for lesson_id, started_ms, duration, sign_count in lessons:
            start = started_ms / 1000
            if start < self.launched - 5 or start + duration > ended + 5 or duration <= 0:
                self.failures.append(f"lesson {lesson_id} lies outside the run ({start:.0f} + {duration:.0f} s)")
            if start < previous_end - 1:
                self.failures.append(f"lesson {lesson_id} overlaps the one before it")
            previous_end = start + duration
            rows = db.execute("SELECT n, start_s, end_s FROM signs WHERE lesson_id = ? ORDER BY n", (lesson_id,))
            rows = rows.fetchall()
            if len(rows) != sign_count:
                self.failures.append(f"lesson {lesson_id} counts {sign_count} signs but holds {len(rows)}")
            for n, sign_start, sign_end in rows:
                at = start + sign_start
                if sign_end < sign_start:
                    self.failures.append(f"lesson {lesson_id} sign {n} ends before it starts")
                if not self.explained(at):
                    self.failures.append(f"lesson {lesson_id} sign {n} at {at - self.launched:.1f} s has no loud "
                                         "stretch to explain it")
            signs += sign_count
        db.close()
        log(f"lessons: {len(lessons)}, sign shows: {signs}, loud stretches played whole: {len(self.loud)}")
        return signs

    def report_memory(self):
        if not self.rss:
            return
        later = [kib for seconds, kib in self.rss if seconds >= 300] or [kib for _, kib in self.rss]
        log(f"resident memory: first {self.rss[0][1]} KiB, last {self.rss[-1][1]} KiB, after five minutes "
            f"{min(later)}..{max(later)} KiB (spread {(max(later) - min(later)) / 1024:.2f} MiB)")

    # --- All of it ---

    def run(self):
        random.seed(self.args.seed)
        try:
            if self.pulse("start") != 0:
                log("the private sound server did not start")
                return 1
            self.start_display()
            self.mount_disk()
            self.make_sounds()
            self.launch()
            threads = [threading.Thread(target=self.play_day), threading.Thread(target=self.watch_memory)]
            if not self.args.no_faults:
                threads.append(threading.Thread(target=self.inject_faults))
            for t in threads:
                t.start()
            deadline = time.time() + self.args.minutes * 60
            while time.time() < deadline and self.app.poll() is None:
                time.sleep(1)
            self.stop.set()
            for t in threads:
                t.join()
            if self.app.poll() is not None:
                self.failures.append(f"the program ended during the day (status {self.app.returncode})")
            else:
                self.check_listening()
                self.check_answers()
                self.check_ends()
            self.check_lessons(time.time())
            self.report_memory()
            log(f"faults: {', '.join(self.faults) or 'none'}")
        finally:
            self.stop.set()
            if self.app and self.app.poll() is None:
                os.kill(self.app.pid, signal.SIGCONT)
                self.app.kill()
                self.app.wait()
            if self.xvfb:
                self.xvfb.terminate()
                self.xvfb.wait()
            if self.mounted:
                subprocess.run(["umount", self.disk])
            self.pulse("stop")
        for failure in self.failures:
            log("FAILED: " + failure)
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--pulse-daemon", required=True)
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--no-faults", action="store_true")
    parser.add_argument("--seed", type=int, default=26)
    return Run(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
