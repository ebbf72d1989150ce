#!/usr/bin/python3
"""A threshold the school manages, as a screen reader meets it.

The hushnow program starts on its own desktop (as atspi_end_to_end.py
starts it) with a managed.json in XDG_CONFIG_DIRS that sets the threshold.
Through pyatspi, every "Threshold" slider, in the main window and in the
popover, reads as disabled, is described "Set by your school", shows the
managed value, and keeps it when a screen reader sets another; the
listening switch beside it stays enabled. Stops everything it started.

Usage: atspi_school_lock.py PATH_TO_HUSHNOW
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_end_to_end import (Processes, descendants, dump, find_hushnow, private_environment, pump,  # noqa: E402
                              quiet_recording, start_desktop, wait_for)

MANAGED_THRESHOLD = -40.0
LOCK_TEXT = "Set by your school"


def main(program):
    processes = Processes()
    app = None
    home = tempfile.mkdtemp(prefix="hushnow-atspi-lock-")
    env = private_environment(home)
    school = os.path.join(home, "etc-xdg")
    os.makedirs(os.path.join(school, "HushNow"))
    with open(os.path.join(school, "HushNow", "managed.json"), "w") as managed:
        json.dump({"detector.thresholdDb": MANAGED_THRESHOLD}, managed)
    env["XDG_CONFIG_DIRS"] = school
    try:
        start_desktop(processes, env)
        recording = os.path.join(home, "room.wav")
        quiet_recording(recording)

        import pyatspi  # after the environment names our buses

        appeared = []

        def on_showing(event):
            if event.detail1:
                appeared.append(event.source)

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        # The very first launch opens the popover by itself; --window opens Home too.
        processes.start([program, "--audio-file", recording, "--window"], program_env)
        app = wait_for("HushNow on the accessibility bus", lambda: find_hushnow(pyatspi))

        def is_threshold(a):
            return a.getRoleName() == "slider" and a.name == "Threshold"

        def popover_with_threshold():
            for window in appeared:
                parent = window.parent
                if parent is None or parent.getRoleName() != "application" or window.getRoleName() == "frame":
                    continue
                found = descendants(window, is_threshold)
                if found:
                    return window, found[0]
            return None

        in_window = wait_for("the main window's threshold slider",
                             lambda: next(iter(descendants(app, is_threshold)), None))
        # As atspi_end_to_end.py: the popover's appearing may come before the
        # bridge listens; a click on the tray icon shows it again.
        found = None
        for attempt in range(6):
            try:
                found = wait_for("the popover's threshold slider", popover_with_threshold, timeout=10)
                break
            except AssertionError:
                subprocess.run(["xdotool", "mousemove", "1908", "14", "click", "1"], env=env, check=False)
        popover, in_popover = found or wait_for("the popover's threshold slider", popover_with_threshold)

        for where, slider in (("main window", in_window), ("popover", in_popover)):
            states = slider.getState()
            assert not states.contains(pyatspi.STATE_ENABLED), where + ": reads as enabled"
            assert not states.contains(pyatspi.STATE_SENSITIVE), where + ": reads as sensitive"
            assert slider.description == LOCK_TEXT, "%s: described %r" % (where, slider.description)
            value = slider.queryValue()
            assert value.currentValue == MANAGED_THRESHOLD, "%s: reads %s" % (where, value.currentValue)
            # A screen reader that sets it anyway changes nothing.
            value.currentValue = -10.0
            pump(0.5)
            assert slider.queryValue().currentValue == MANAGED_THRESHOLD, \
                "%s: moved to %s" % (where, slider.queryValue().currentValue)
            print("%s: Threshold disabled, %r, %s dB" % (where, slider.description, value.currentValue))

        switch = next(iter(descendants(popover, lambda a: a.name == "Listening" and a.getRoleName() == "check box")),
                      None)
        assert switch is not None, "no listening switch in the popover"
        assert switch.getState().contains(pyatspi.STATE_ENABLED), "the listening switch reads as disabled"
        print("A managed threshold reads as set by the school through AT-SPI")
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
