#!/usr/bin/env python3
"""gdm_stand_in.py PASSWORD SOCKET-FOLDER: what GNOME Shell needs of GDM to lock and unlock the
screen, on the system bus: org.gnome.DisplayManager's Manager (its Version, without which the
shell does not lock; RegisterSession; OpenReauthenticationChannel), whose channel is a private
D-Bus server in SOCKET-FOLDER with GDM's UserVerifier. The password it asks for is PASSWORD;
once it is typed, the stand-in unlocks the session through logind (the mock's session "auto"),
as GDM does. It prints "ready" once it owns its name."""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

MANAGER = """<node><interface name="org.gnome.DisplayManager.Manager">
  <method name="RegisterDisplay"><arg type="a{ss}" direction="in"/></method>
  <method name="RegisterSession"><arg type="a{sv}" direction="in"/></method>
  <method name="OpenSession"><arg type="s" direction="out"/></method>
  <method name="OpenReauthenticationChannel">
    <arg type="s" direction="in"/><arg type="s" direction="out"/>
  </method>
  <property name="Version" type="s" access="read"/>
</interface></node>"""

VERIFIER = """<node><interface name="org.gnome.DisplayManager.UserVerifier">
  <method name="EnableExtensions"><arg type="as" direction="in"/></method>
  <method name="BeginVerification"><arg type="s" direction="in"/></method>
  <method name="BeginVerificationForUser"><arg type="s" direction="in"/><arg type="s" direction="in"/></method>
  <method name="AnswerQuery"><arg type="s" direction="in"/><arg type="s" direction="in"/></method>
  <method name="Cancel"/>
  <signal name="Info"><arg type="s"/><arg type="s"/></signal>
  <signal name="Problem"><arg type="s"/><arg type="s"/></signal>
  <signal name="InfoQuery"><arg type="s"/><arg type="s"/></signal>
  <signal name="SecretInfoQuery"><arg type="s"/><arg type="s"/></signal>
  <signal name="Reset"/>
  <signal name="ServiceUnavailable"><arg type="s"/><arg type="s"/></signal>
  <signal name="ConversationStarted"><arg type="s"/></signal>
  <signal name="ConversationStopped"><arg type="s"/></signal>
  <signal name="ReauthenticationStarted"><arg type="i"/></signal>
  <signal name="VerificationFailed"><arg type="s"/></signal>
  <signal name="VerificationComplete"><arg type="s"/></signal>
</interface></node>"""

SESSION = "/org/gnome/DisplayManager/Session"


def main():
    password, folder = sys.argv[1], sys.argv[2]
    system = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
    verifier_info = Gio.DBusNodeInfo.new_for_xml(VERIFIER).interfaces[0]
    server = Gio.DBusServer.new_sync(f"unix:tmpdir={folder}", Gio.DBusServerFlags.AUTHENTICATION_ALLOW_ANONYMOUS,
                                     Gio.dbus_generate_guid(), None, None)

    def verifier_call(connection, sender, path, interface, method, parameters, invocation):
        def emit(signal, *values):
            signature = "(" + "s" * len(values) + ")"
            connection.emit_signal(None, SESSION, interface, signal, GLib.Variant(signature, values) if values else None)

        invocation.return_value(None)
        if method == "BeginVerificationForUser" or method == "BeginVerification":
            service = parameters[0]
            if service != "gdm-password":
                emit("ServiceUnavailable", service, "")
                return
            emit("ConversationStarted", service)
            emit("SecretInfoQuery", service, "Password:")
        elif method == "AnswerQuery":
            service, answer = parameters
            if answer == password:
                emit("VerificationComplete", service)
                system.call_sync("org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                 "org.freedesktop.login1.Session", "Unlock", None, None,
                                 Gio.DBusCallFlags.NONE, -1, None)
            else:
                emit("Problem", service, "Sorry, that didn't work. Please try again.")
                emit("VerificationFailed", service)

    # A server keeps no connection of its own: each is kept here, or it closes.
    connections = []

    def new_connection(_server, connection):
        connections.append(connection)
        connection.register_object(SESSION, verifier_info, verifier_call, None, None)
        return True

    server.connect("new-connection", new_connection)
    server.start()

    def manager_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "OpenReauthenticationChannel" or method == "OpenSession":
            invocation.return_value(GLib.Variant("(s)", (server.get_client_address(),)))
        else:
            invocation.return_value(None)

    def manager_property(connection, sender, path, interface, name):
        return GLib.Variant("s", "43.0")

    manager_info = Gio.DBusNodeInfo.new_for_xml(MANAGER).interfaces[0]
    system.register_object("/org/gnome/DisplayManager/Manager", manager_info, manager_call, manager_property, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(system, "org.gnome.DisplayManager", Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
