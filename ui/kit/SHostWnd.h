#pragma once

#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/HostPoster.h"

namespace kit {

// A top-level window built from a layout resource. Root attributes of its own: "frameless"
// (no system frame: the layout carries its own caption and buttons), "fixedSize" (the
// layout's size, not resizable), "dragCaption" ("x,y,w,h": pressing there and dragging
// moves the window) and "role" (what screen readers call it: "alert"; a window or a dialog by
// its class otherwise). Controls' events that their subscribers leave unhandled come to OnEvent;
// menu and tray commands come to OnMenuCommand; other threads reach it through Poster().
class SHostWnd : public QWidget, public Control {
public:
    static constexpr const wchar_t* kTag = L"hostwnd";

    // `layout` is the layout resource, "type:name" (e.g. "LAYOUT:XML_MAINWND").
    explicit SHostWnd(std::wstring layout, QWidget* parent = nullptr);

    // Builds the window from its layout. False (traced) when the layout is missing or
    // malformed; the window is then empty.
    bool Create();
    bool IsCreated() const { return created_; }
    // Runs OnInitWindow once. Showing the window runs it first if nobody did.
    void InitWindow();

    virtual bool OnEvent(Event& event);
    // The handler that OnEvent calls unless a subclass replaces OnEvent.
    void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }
    virtual void OnMenuCommand(int /*id*/) {}

    // The translation context of the layout's texts (the root's "trCtx").
    const std::wstring& TranslationContext() const { return context_; }
    // Translates every text of the window again, then fires the language-changed event.
    void OnLanguageChanged();

    // Hides the window for good; the main window's destruction ends the message loop.
    void DestroyWindow();
    bool IsDestroyed() const { return destroyed_; }
    // A destroyed window never shows again.
    void setVisible(bool visible) override;

    // Tasks posted through it run on this window's thread; dropped once the window is gone.
    HostPoster Poster() const { return postLink_.Poster(); }

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    // The layout's "role", empty when it gives none.
    const std::wstring& ReaderRole() const { return role_; }

protected:
    // The window's initialisation, after Create and before it is first shown.
    virtual void OnInitWindow() {}
    virtual void OnDestroy() {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void ShowText(const QString& text) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::wstring layout_;
    std::wstring context_;
    std::wstring role_;
    EventHandler handler_;
    bool created_ = false;
    bool initialised_ = false;
    bool destroyed_ = false;
    bool fixedSize_ = false;
    QRect dragCaption_;
    // Where the window was grabbed, while the caption is dragged by hand.
    std::optional<QPoint> dragOffset_;
    HostPostLink postLink_{*this};
};

}  // namespace kit
