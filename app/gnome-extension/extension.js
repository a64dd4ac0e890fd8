/* Tells vhidkey which window has the focus: GNOME Shell gives ordinary programs no focus
 * information, so this runs inside the Shell and calls the program on the session bus with
 * each focus change, and once whenever the program comes onto the bus.
 * Written for the GNOME Shell 43/44 extension system (init() returning enable()/disable()). */
'use strict';

const { Gio, GLib, Meta, Shell } = imports.gi;

const PROGRAM = 'org.vhidkey.ActiveWindow';
const PATH = '/org/vhidkey/ActiveWindow';
const INTERFACE = 'org.vhidkey.ActiveWindow';

function text(value) {
    return value ? String(value) : '';
}

// The window's application: the sandbox's id, else the desktop file the Shell matched it to,
// else the id GTK gives, else a Wayland window's app_id (which the Shell keeps as its class).
function applicationOf(window) {
    const sandboxed = text(window.get_sandboxed_app_id());
    if (sandboxed)
        return sandboxed;
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    if (app && !app.is_window_backed())
        return text(app.get_id());
    const gtk = text(window.get_gtk_application_id());
    if (gtk)
        return gtk;
    return window.get_client_type() === Meta.WindowClientType.WAYLAND
        ? text(window.get_wm_class()) : '';
}

function openApplications() {
    const names = [];
    for (const actor of global.get_window_actors()) {
        const window = actor.get_meta_window();
        if (window.skip_taskbar)
            continue;
        const name = applicationOf(window) || text(window.get_wm_class());
        if (name && !names.includes(name))
            names.push(name);
    }
    return names.join('\n');
}

class WindowReporter {
    enable() {
        this._present = false;
        this._focusId = global.display.connect('notify::focus-window', () => this._report());
        this._watchId = Gio.bus_watch_name(Gio.BusType.SESSION, PROGRAM,
            Gio.BusNameWatcherFlags.NONE,
            () => {
                this._present = true;
                this._report();
            },
            () => {
                this._present = false;
            });
    }

    disable() {
        global.display.disconnect(this._focusId);
        Gio.bus_unwatch_name(this._watchId);
        this._focusId = 0;
        this._watchId = 0;
        this._present = false;
    }

    _report() {
        if (!this._present)
            return;
        const window = global.display.focus_window;
        const args = window
            ? [text(window.get_wm_class()), text(window.get_wm_class_instance()),
                applicationOf(window), openApplications()]
            : ['', '', '', openApplications()];
        Gio.DBus.session.call(PROGRAM, PATH, INTERFACE, 'Activated',
            new GLib.Variant('(ssss)', args), null, Gio.DBusCallFlags.NO_AUTO_START, -1, null,
            null);
    }
}

function init() {
    return new WindowReporter();
}
