#pragma once

#include <string>

class QWidget;

namespace kit {
class SApplication;
}

// The instance name: entry 0 of the string table ("vhidkey" when the table has none). It names the
// single-instance lock and socket, and the mark that the main window carries so that a second start
// finds it.
std::wstring InstanceName(const kit::SApplication& app);

void SetInstanceMark(QWidget& window, const std::wstring& name);
void RemoveInstanceMark(QWidget& window, const std::wstring& name);
bool HasInstanceMark(const QWidget& window, const std::wstring& name);

// Restores every top-level window that carries the mark if it is minimised, shows it if it is
// hidden, and brings it to the front. Answers how many windows carry it.
int ShowMarkedWindows(const std::wstring& name);
