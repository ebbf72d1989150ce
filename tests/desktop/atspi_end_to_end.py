#!/usr/bin/python3
"""HushNow read and driven through AT-SPI, as a screen reader would.

Starts its own desktop (Xvfb with trayer), a private session bus, the
accessibility bus on it, and the hushnow program listening to a quiet sound
file on its very first launch (so the popover opens by itself) with its main
window open; then, through pyatspi: finds the main window's tabs by name,
reads the threshold slider's value, toggles listening with the popover's
switch and reads the status line. Stops everything it started.

A pop-up window is not among the application's children on the
accessibility bus; a screen reader meets it through the events of its
appearing, and so does this test.

Usage: atspi_end_to_end.py PATH_TO_HUSHNOW
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

TIMEOUT = 90


def pump(seconds):
    """Lets the accessibility events that arrived be delivered, for a while."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.02)


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception:  # the tree changes under us while the program starts
            value = None
        if value:
            return value
        pump(0.3)
    raise AssertionError("timed out waiting for " + what)


def plain(text):
    # Labels keep words together with no-break spaces.
    return " ".join(text.split())


class Processes:
    def __init__(self):
        self.started = []

    def start(self, args, env, **kwargs):
        process = subprocess.Popen(args, env=env, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.started):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(10)


def quiet_recording(path):
    # Ten seconds of a faint hum: the room is quiet.
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(48000)
        frames = bytearray()
        for i in range(48000 * 10):
            frames += struct.pack("<h", (i * 7) % 64 - 32)
        out.writeframes(bytes(frames))


def descendants(accessible, predicate, depth=0):
    found = []
    if accessible is None or depth > 40:
        return found
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        if predicate(child):
            found.append(child)
        found += descendants(child, predicate, depth + 1)
    return found


def dump(accessible, depth=0, out=None):
    out = [] if out is None else out
    if accessible is None or depth > 40:
        return out
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            out.append("  " * depth + "%s %r" % (child.getRoleName(), child.name))
            dump(child, depth + 1, out)
    return out


def private_environment(home):
    """The environment of a program whose folders are all under `home`."""
    env = dict(os.environ)
    for key in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS", "XDG_CONFIG_DIRS"):
        env.pop(key, None)
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env.update(XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_STATE_HOME=os.path.join(home, "state"),
               HOME=home)
    return env


def start_desktop(processes, env):
    """Xvfb, a private session bus with the accessibility bus on it, and
    trayer as the tray; `env` and this process then name them."""
    xvfb = processes.start(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                           env, stdout=subprocess.PIPE)
    env["DISPLAY"] = ":" + xvfb.stdout.readline().decode().strip()
    bus = processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                          stdout=subprocess.PIPE)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])
    processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
    processes.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28"],
                    env, stdout=subprocess.DEVNULL)


def find_hushnow(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == "hushnow":
            return app
    return None


def main(program):
    processes = Processes()
    app = None
    home = tempfile.mkdtemp(prefix="hushnow-atspi-")
    env = private_environment(home)
    try:
        start_desktop(processes, env)
        recording = os.path.join(home, "room.wav")
        quiet_recording(recording)

        import pyatspi  # after the environment names our buses

        # Windows that appeared: the popover is found among them.
        appeared = []

        def on_showing(event):
            if event.detail1:
                appeared.append(event.source)

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")

        program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        processes.start([program, "--audio-file", recording, "--window"], program_env)

        app = wait_for("HushNow on the accessibility bus", lambda: find_hushnow(pyatspi))

        tabs = wait_for("the main window's tabs", lambda: [
            t.name for t in descendants(app, lambda a: a.getRoleName() == "page tab")])
        for name in ("Home", "Train", "Settings", "History"):
            assert name in tabs, "no tab named %s among %s" % (name, tabs)

        slider = wait_for("the threshold slider", lambda: next(iter(descendants(
            app, lambda a: a.getRoleName() == "slider" and a.name == "Threshold")), None))
        value = slider.queryValue()
        assert value.minimumValue <= value.currentValue <= value.maximumValue, value.currentValue
        print("threshold slider: %s (%s .. %s)" % (value.currentValue, value.minimumValue, value.maximumValue))

        def is_switch(a):
            return a.name == "Listening" and a.getRoleName() == "check box"

        def popover_switch():
            for window in appeared:
                parent = window.parent
                if parent is None or parent.getRoleName() != "application" or window.getRoleName() == "frame":
                    continue  # not a window, or the main window, which has its own switch
                found = descendants(window, is_switch)
                if found:
                    return window, found[0]
            return None

        # The first launch opens the popover by itself, and on a loaded machine
        # that can happen before the program's accessibility bridge is on the
        # bus, so that its appearing is never told. Then the tray icon (at the
        # top right) is clicked, which closes a popover already up or opens
        # it: one of the clicks shows it while the bridge listens.
        found = None
        for attempt in range(6):
            try:
                found = wait_for("the popover with its listening switch", popover_switch, timeout=10)
                break
            except AssertionError:
                subprocess.run(["xdotool", "mousemove", "1908", "14", "click", "1"], env=env, check=False)
        popover, switch = found or wait_for("the popover with its listening switch", popover_switch)

        def status_line(prefix):
            labels = descendants(popover, lambda a: a.getRoleName() == "label" and plain(a.name).startswith(prefix))
            return plain(labels[0].name) if labels else None

        print("status line:", wait_for("the paused status line", lambda: status_line("Paused")))
        assert not switch.getState().contains(pyatspi.STATE_CHECKED)
        switch.queryAction().doAction(0)
        line = wait_for("the listening status line", lambda: status_line("Listening"))
        print("status line:", line)
        assert "Ctrl+Alt+Shift+Super+Q to stop" in line, line
        wait_for("the switch to read on", lambda: switch.getState().contains(pyatspi.STATE_CHECKED))
        print("HushNow read and driven through AT-SPI")
        return 0
    except AssertionError:
        if app is not None:
            print("\n".join(dump(app)[:400]))
        raise
    finally:
        processes.stop_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
