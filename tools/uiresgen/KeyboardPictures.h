#pragma once

#include <QString>

namespace uiresgen {

// The keyboard picture in its four looks (normal, hovered, assigned, pressed) and the
// coordinates file of its keys, all under "<folder>/keyboard/", from FullSizeKeyboard().
bool WriteKeyboard(const QString& folder);

}  // namespace uiresgen
