#pragma once

namespace kit {

class ClassFactory;

// Registers the kit's standard controls under their layout tags. The tray icon is not among
// them: the program registers it with its own controls.
void RegisterStandardControls(ClassFactory& factory);

}  // namespace kit
