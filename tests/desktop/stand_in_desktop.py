#!/usr/bin/python3
"""Stand-ins for the desktop's session-bus services, for tests on a private bus.

  --shortcuts [grant|refuse]  the XDG portal's GlobalShortcuts interface
  --color-scheme N            the portal's Settings with org.freedesktop.appearance color-scheme N
  --watcher                   an org.kde.StatusNotifierWatcher with a host registered

It prints "ready" once its names are on the bus. A test drives it through
org.hushnow.Test on /org/hushnow/Test: Activate(s) presses a bound shortcut,
SetColorScheme(u) changes the scheme, Items() lists the registered tray items.
"""
import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
SETTINGS = "org.freedesktop.portal.Settings"
REQUEST = "org.freedesktop.portal.Request"
PROPERTIES = "org.freedesktop.DBus.Properties"
WATCHER = "org.kde.StatusNotifierWatcher"
TEST = "org.hushnow.Test"
DESKTOP_KEYS = "Ctrl+Alt+Shift+Super+Q (set by the desktop)"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Portal(dbus.service.Object):
    def __init__(self, bus, shortcuts, scheme):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.shortcuts = shortcuts
        self.scheme = scheme
        self.sessions = {}  # session path -> bound shortcut ids

    def answer(self, path, code, results):
        request = Request(self.bus, path)

        def send():
            request.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(50, send)
        return dbus.ObjectPath(path)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SHORTCUTS and self.shortcuts and name == "version":
            return dbus.UInt32(1)
        if interface == SETTINGS and self.scheme is not None and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("no such interface", name="org.freedesktop.DBus.Error.UnknownInterface")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        if not self.shortcuts:
            raise dbus.exceptions.DBusException("no shortcuts", name="org.freedesktop.DBus.Error.UnknownMethod")
        base = "%s/%s/%s" % (PORTAL_PATH, "%s", sender_part(sender))
        session = (base % "session") + "/" + str(options["session_handle_token"])
        self.sessions[session] = []
        return self.answer((base % "request") + "/" + str(options["handle_token"]), 0,
                           {"session_handle": dbus.ObjectPath(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        path = "%s/request/%s/%s" % (PORTAL_PATH, sender_part(sender), options["handle_token"])
        if self.shortcuts == "refuse":
            return self.answer(path, 1, {})
        self.sessions[str(session)] = [str(s[0]) for s in shortcuts]
        bound = dbus.Array([dbus.Struct((s[0], dbus.Dictionary({"description": s[1].get("description", ""),
                                                                "trigger_description": DESKTOP_KEYS},
                                                               signature="sv")))
                            for s in shortcuts], signature="(sa{sv})")
        return self.answer(path, 0, {"shortcuts": bound})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, group, key):
        if self.scheme is None or group != "org.freedesktop.appearance" or key != "color-scheme":
            raise dbus.exceptions.DBusException("not found", name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self.scheme, variant_level=1)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, group, key, value):
        pass


class Watcher(dbus.service.Object):
    XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface>
<interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
</interface>
<interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
</interface></node>"""

    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []
        # As a real watcher does, forget the items of programs that left the bus.
        bus.add_signal_receiver(self.name_owner_changed, signal_name="NameOwnerChanged",
                                dbus_interface="org.freedesktop.DBus", path="/org/freedesktop/DBus")

    def name_owner_changed(self, name, old_owner, new_owner):
        if new_owner:
            return
        for item in [i for i in self.items if i == name or i.startswith(name + "/")]:
            self.items.remove(item)
            self.StatusNotifierItemUnregistered(item)

    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return self.XML

    def properties(self):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        item = sender + service if service.startswith("/") else service
        if item not in self.items:
            self.items.append(item)
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal, watcher):
        super().__init__(bus, "/org/hushnow/Test")
        self.portal = portal
        self.watcher = watcher

    @dbus.service.method(TEST, in_signature="s", out_signature="b")
    def Activate(self, shortcut_id):
        if self.portal is None:
            return False
        for session, ids in self.portal.sessions.items():
            if shortcut_id in ids:
                self.portal.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(0),
                                      dbus.Dictionary({}, signature="sv"))
                return True
        return False

    @dbus.service.method(TEST, in_signature="u")
    def SetColorScheme(self, scheme):
        if self.portal is None:
            return
        self.portal.scheme = scheme
        self.portal.SettingChanged("org.freedesktop.appearance", "color-scheme", dbus.UInt32(scheme, variant_level=1))

    @dbus.service.method(TEST, out_signature="as")
    def Items(self):
        return dbus.Array(self.watcher.items if self.watcher else [], signature="s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shortcuts", choices=["grant", "refuse"])
    parser.add_argument("--color-scheme", type=int)
    parser.add_argument("--watcher", action="store_true")
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    names = [dbus.service.BusName("org.hushnow.TestControl", bus)]
    portal = None
    if args.shortcuts or args.color_scheme is not None:
        portal = Portal(bus, args.shortcuts, args.color_scheme)
        names.append(dbus.service.BusName(PORTAL, bus))
    watcher = None
    if args.watcher:
        watcher = Watcher(bus)
        names.append(dbus.service.BusName(WATCHER, bus))
    Control(bus, portal, watcher)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
