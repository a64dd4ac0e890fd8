#pragma once

#include <QWidget>

namespace kit {

// The state of a four-state skin strip that a control shows: normal, hover, pressed, disabled.
enum SkinState { kSkinNormal = 0, kSkinHover = 1, kSkinPressed = 2, kSkinDisabled = 3 };

inline int SkinStateOf(const QWidget& widget, bool pressed) {
    if (!widget.isEnabled()) {
        return kSkinDisabled;
    }
    if (pressed) {
        return kSkinPressed;
    }
    return widget.underMouse() ? kSkinHover : kSkinNormal;
}

}  // namespace kit
