#pragma once

#include <QSystemTrayIcon>

#include <functional>

#include "ui/kit/SMenu.h"
#include "ui/kit/SWindow.h"

namespace kit {

// The tray icon ("shellnotifyicon", attributes "menu", "ico", "tip"), in the tray from its
// creation on or from the moment a tray comes up. A left click hides its
// host window when it is visible and otherwise shows it in front; while a modal window waits
// over the host, the click shows both in front instead. A right click pops the menu up at the
// cursor, whose commands go to the host's OnMenuCommand.

class SShellNotifyIcon : public SWindow {
public:
    static constexpr const wchar_t* kTag = L"shellnotifyicon";

    explicit SShellNotifyIcon(QWidget* parent = nullptr);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void OnCreate() override;
    void Retranslate() override;

    void ToggleHostVisibility();
    // The tip, then " – " and `detail` (nothing for an empty one).
    void SetTipDetail(std::wstring detail);
    std::wstring TipText() const;
    void ShowMenu(const QPoint& screenPos);
    // Called with the menu loaded, before it shows: entries that change at run time.
    void SetMenuFiller(std::function<void(QMenu&)> filler) { filler_ = std::move(filler); }
    QSystemTrayIcon& TrayIcon() { return tray_; }

private:
    QSystemTrayIcon tray_;
    std::wstring menu_ = L"SMENU:menu_tray";
    std::wstring tip_;
    std::wstring detail_;
    std::function<void(QMenu&)> filler_;
};

}  // namespace kit
