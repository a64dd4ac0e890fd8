#pragma once

#include <cstdint>
#include <string>

// Told when the user clicks a row of the macro group list.
class IOnMacroGroupClickedListener {
public:
    virtual void OnMacroGroupClicked(int32_t index, const std::wstring& name) = 0;

protected:
    ~IOnMacroGroupClickedListener() = default;
};
