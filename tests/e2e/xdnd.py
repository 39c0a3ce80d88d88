"""Drops a file on an X window as a file manager does, through the XDND protocol: the source offers
text/uri-list, the target asks for the data with a selection request once the drop comes, and says when it
has finished."""

import ctypes
import time
import urllib.parse

ClientMessage, SelectionRequest = 33, 30
PropModeReplace = 0


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class SelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class SelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessageEvent), ("request", SelectionRequestEvent),
                ("selection", SelectionEvent), ("pad", ctypes.c_long * 24)]


def _xlib():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
        [ctypes.c_ulong] * 2
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def drop_file(display, target, path, x, y, timeout=10):
    """Drops path on window target at root position x, y; True once the target said it finished."""
    xlib = _xlib()
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    atom = lambda name: xlib.XInternAtom(dpy, name.encode(), 0)  # noqa: E731
    uri_list = atom("text/uri-list")
    source = xlib.XCreateSimpleWindow(dpy, xlib.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    xlib.XSetSelectionOwner(dpy, atom("XdndSelection"), source, 0)
    payload = ("file://" + urllib.parse.quote(path) + "\r\n").encode()

    def send(name, *data):
        event = Event()
        event.client.type = ClientMessage
        event.client.window = int(target)
        event.client.message_type = atom(name)
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        xlib.XSendEvent(dpy, int(target), 0, 0, ctypes.byref(event))
        xlib.XFlush(dpy)

    def wait_for(wanted):
        deadline = time.time() + timeout
        while time.time() < deadline:
            while xlib.XPending(dpy):
                event = Event()
                xlib.XNextEvent(dpy, ctypes.byref(event))
                if event.type == SelectionRequest:
                    request = event.request
                    xlib.XChangeProperty(dpy, request.requestor, request.property, request.target, 8,
                                         PropModeReplace, payload, len(payload))
                    reply = Event()
                    reply.selection.type = 31  # SelectionNotify
                    reply.selection.requestor = request.requestor
                    reply.selection.selection = request.selection
                    reply.selection.target = request.target
                    reply.selection.property = request.property
                    reply.selection.time = request.time
                    xlib.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
                    xlib.XFlush(dpy)
                elif event.type == ClientMessage and event.client.message_type == atom(wanted):
                    return True
            time.sleep(0.02)
        return False

    try:
        send("XdndEnter", source, 5 << 24, uri_list, 0, 0)
        send("XdndPosition", source, 0, (x << 16) | y, 0, atom("XdndActionCopy"))
        if not wait_for("XdndStatus"):
            return False
        send("XdndDrop", source, 0, 0)
        return wait_for("XdndFinished")
    finally:
        xlib.XDestroyWindow(dpy, source)
        xlib.XCloseDisplay(dpy)
