#!/usr/bin/python3
# A GTK 3 program as the other side of a drag: "source X Y URI..." offers the URIs from a 200 x 200 window at X, Y;
# "watchedsource X Y URI..." does the same, prints "dragging" once the drag has begun (the pointer is the drag's from
# then on) and "accepted" once a target has first taken the drag; "target X Y" takes text dropped on such a window;
# "watched X Y" does the same and prints "over" once it has answered the first move of a drag over it; "silent X Y"
# takes the drop and never says how it ended. It prints "ready" once shown and what happened, then ends.
#
# GTK's drag source sends a target one move at a time: a move made while it waits for the target's answer to the one
# before is dropped, and the answer sends no move again. A drag that must reach a spot goes there in one move from
# where no target is (this window), or moves on once the target has answered.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    mode, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(type=Gtk.WindowType.POPUP)
    window.move(x, y)
    window.set_default_size(200, 200)
    area = Gtk.EventBox()
    area.set_size_request(200, 200)
    window.add(area)
    if mode in ("source", "watchedsource"):
        uris = sys.argv[4:]
        area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
        area.drag_source_add_uri_targets()
        area.connect("drag-data-get", lambda w, ctx, data, info, time: data.set_uris(uris))

        def ended(widget, ctx):
            print("end", flush=True)
            GLib.timeout_add(300, Gtk.main_quit)

        area.connect("drag-end", ended)
        if mode == "watchedsource":
            told = []

            def changed(ctx, action):
                # The target's status named an action: it takes the drag.
                if action != 0 and not told:
                    told.append(True)
                    print("accepted", flush=True)

            def began(widget, ctx):
                ctx.connect("action-changed", changed)
                print("dragging", flush=True)

            area.connect("drag-begin", began)
    elif mode == "silent":
        area.drag_dest_set(Gtk.DestDefaults.MOTION, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
        area.drag_dest_add_text_targets()

        def dropped(widget, ctx, px, py, time):
            print("dropped", flush=True)
            return True  # taken, and no finish is ever sent

        area.connect("drag-drop", dropped)
    else:
        area.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
        area.drag_dest_add_text_targets()

        def received(widget, ctx, px, py, data, info, time):
            print("text", data.get_text(), "action", int(ctx.get_selected_action()), flush=True)
            GLib.timeout_add(300, Gtk.main_quit)

        area.connect("drag-data-received", received)
        if mode == "watched":
            told = []

            def moved(widget, ctx, px, py, time):
                # The status answering this move has gone out before the signal.
                if not told:
                    told.append(True)
                    print("over", flush=True)
                return True

            area.connect("drag-motion", moved)
    window.connect("map-event", lambda *args: print("ready", flush=True))
    window.show_all()
    GLib.timeout_add(30000, Gtk.main_quit)
    Gtk.main()


main()
