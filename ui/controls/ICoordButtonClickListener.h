#pragma once

#include <string>

// Told about mouse presses and releases on the keys of a CoordButtonImage.
class ICoordButtonClickListener {
public:
    // transition: 0 for the press, 1 for the release. keyFlags: the mouse key-state flags of the
    // message (kMouseLeft, kMouseRight, kMouseShift, kMouseControl, kMouseMiddle); x and y in
    // the control's coordinates. Answers whether it handled the press; a handled press changes
    // no selection mark.
    virtual bool OnCoordButtonClick(int keyId, const std::wstring& keyName, int transition,
                                    unsigned keyFlags, int x, int y) = 0;

    static constexpr unsigned kMouseLeft = 0x01;
    static constexpr unsigned kMouseRight = 0x02;
    static constexpr unsigned kMouseShift = 0x04;
    static constexpr unsigned kMouseControl = 0x08;
    static constexpr unsigned kMouseMiddle = 0x10;

protected:
    ~ICoordButtonClickListener() = default;
};
