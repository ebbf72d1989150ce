#!/usr/bin/python3
"""HushNow read and driven through AT-SPI, as a screen reader would.

Starts its own desktop (Xvfb with trayer), a private session bus, the
accessibility bus on it, and the hushnow program listening to a quiet sound
file on its very first launch (so the popover opens by itself) with its main
window open; then, through pyatspi: finds the main window's tabs by name,
reads the threshold slider's value, toggles listening with the popover's
switch and reads the status line. Stops everything it started.

Usage: atspi_end_to_end.py PATH_TO_HUSHNOW
"""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

TIMEOUT = 90


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception:  # the tree changes under us while the program starts
            value = None
        if value:
            return value
        time.sleep(0.3)
    raise AssertionError("timed out waiting for " + what)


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


def main(program):
    processes = Processes()
    app = None
    home = tempfile.mkdtemp(prefix="hushnow-atspi-")
    env = dict(os.environ)
    for key in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS"):
        env.pop(key, None)
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env.update(XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_STATE_HOME=os.path.join(home, "state"),
               HOME=home)
    try:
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
        recording = os.path.join(home, "room.wav")
        quiet_recording(recording)
        program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        processes.start([program, "--audio-file", recording, "--window"], program_env)

        import pyatspi  # after the environment names our buses

        def hushnow():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name.lower() in ("hushnow", "hushnow"):
                    return app
            return None

        app = wait_for("HushNow on the accessibility bus", hushnow)

        tabs = wait_for("the main window's tabs", lambda: [
            t.name for t in descendants(app, lambda a: a.getRoleName() == "page tab")])
        for name in ("Home", "Train", "Settings"):
            assert name in tabs, "no tab named %s among %s" % (name, tabs)

        slider = wait_for("the threshold slider", lambda: next(iter(descendants(
            app, lambda a: a.getRoleName() == "slider" and a.name == "Threshold")), None))
        value = slider.queryValue()
        assert value.minimumValue <= value.currentValue <= value.maximumValue, value.currentValue
        print("threshold slider: %s (%s .. %s)" % (value.currentValue, value.minimumValue, value.maximumValue))

        def status_line(prefix):
            labels = descendants(app, lambda a: a.getRoleName() == "label" and a.name.startswith(prefix))
            return labels[0].name if labels else None

        print("status line:", wait_for("the paused status line", lambda: status_line("Paused")))
        switch = wait_for("the listening switch", lambda: next(iter(descendants(
            app, lambda a: a.name == "Listening" and a.getRoleName() != "label")), None))
        assert not switch.getState().contains(pyatspi.STATE_CHECKED)
        action = switch.queryAction()
        action.doAction(0)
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


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
