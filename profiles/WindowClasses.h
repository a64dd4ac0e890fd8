#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ActiveWindow.h"

// The applications whose windows make a profile active, kept in the profile's folder beside
// its four data files, so that they travel with a copied folder and leave those files as they
// are. Each is named as one desktop or another tells it (X11's WM_CLASS, a Wayland app_id, a
// desktop file's name), so one list serves every desktop:
//   <windows><window class="Firefox"/><window class="org.kde.konsole"/></windows>
inline constexpr const char* kWindowClassesFile = "windows.xml";

// The classes a profile folder names; none when it has no such file or a damaged one.
std::vector<std::string> ReadWindowClasses(const std::filesystem::path& profileFolder);
// Replaces the file atomically (removes it for no classes); false when that failed.
bool WriteWindowClasses(const std::filesystem::path& profileFolder,
                        const std::vector<std::string>& classes);

// The classes in a text the user typed, one a line: blanks around them, empty lines, repeats
// and lines no class or application id can be (control characters, too long) are left out.
std::vector<std::string> WindowClassesFromText(const std::string& text);

// Whether `classes` names the window: its instance, its class or its application id (with or
// without ".desktop"), in any letter case.
bool NamesWindow(const std::vector<std::string>& classes, const platform::WindowClass& window);
