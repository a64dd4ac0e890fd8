/* For the tests only: GNOME Shell starts in the overview, where a new window does not take the
 * focus, and without a user's input it gives a new window the focus only when asked; this
 * leaves the overview and activates each window as it shows, as a user's click would. */
'use strict';

const Main = imports.ui.main;

class TestDesktop {
    enable() {
        Main.overview.hide();
        this._createdId = global.display.connect('window-created', (display, window) => {
            const shownId = window.connect('shown', () => {
                window.disconnect(shownId);
                log(`vhk-test: activating ${window.get_wm_class()}`);
                Main.activateWindow(window);
            });
        });
    }

    disable() {
        global.display.disconnect(this._createdId);
    }
}

function init() {
    return new TestDesktop();
}
