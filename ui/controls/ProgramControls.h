#pragma once

namespace kit {
class ClassFactory;
}

// Registers the program's control classes (and the kit's tray icon) with the class factory, in
// the start-up order, none replacing a class registered already: "shellnotifyicon", "cbimg",
// "page2", "tabctrl2", "anmimg", "editex", "radioex", "checkex".
void RegisterProgramControls(kit::ClassFactory& factory);
void UnregisterProgramControls(kit::ClassFactory& factory);
