/*
 * Builds a top-level window from a layout resource and runs it through its life. Create reads the
 * layout XML, applies the root's attributes and builds the children. The first show runs
 * OnInitWindow once. DestroyWindow hides the window for good and, for the main window, ends the
 * message loop. Control events fall through to a settable handler, a language change re-applies
 * the texts of the window's own controls, and a press inside the drag caption moves the window
 * through the window system or, failing that, by hand from mouse moves.
 */
#include "ui/kit/SHostWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace kit {

SHostWnd::SHostWnd(std::wstring layout, QWidget* parent)
    : QWidget(parent, Qt::Window),
      Control(static_cast<QWidget&>(*this)),
      layout_(std::move(layout)) {
    AddClassTag(kTag);
}

bool SHostWnd::Create() {
    SApplication* app = SApplication::Current();
    pugi::xml_document document;
    // Set before the load, so IsCreated answers true even when the layout fails, and callers that
    // check it do not build the window twice.
    created_ = true;
    if (!app || !app->LoadXml(document, layout_)) {
        return false;
    }
    const auto root = document.document_element();
    // Read before the attributes and children are built, so the translation context is already in
    // place while they are made.
    context_ = Widen(root.attribute("trCtx").value());
    LayoutBuilder builder(*app);
    builder.ApplyAttributes(*this, root);
    builder.CreateChildren(*this, root);
    // The size is locked only when the layout gave one; otherwise "fixedSize" leaves the window
    // resizable.
    if (fixedSize_ && HasLayoutSize()) {
        setFixedSize(size());
    }
    return true;
}

void SHostWnd::InitWindow() {
    // A destroyed window is never initialised, even if it was never shown.
    if (initialised_ || destroyed_) {
        return;
    }
    initialised_ = true;
    OnInitWindow();
}

void SHostWnd::setVisible(bool visible) {
    // Showing runs the initialisation first, then refuses to show a destroyed window; hiding
    // always goes through.
    if (visible && !initialised_) {
        InitWindow();
    }
    if (visible && destroyed_) {
        return;
    }
    QWidget::setVisible(visible);
}

bool SHostWnd::OnEvent(Event& event) {
    // With no handler set, every event is left unhandled (false).
    return handler_ && handler_(event);
}

void SHostWnd::OnLanguageChanged() {
    ApplyLanguage();
    // findChildren reaches every descendant; the window() test skips controls that belong to other
    // top-level windows parented here.
    for (QWidget* child : findChildren<QWidget*>()) {
        Control* control = Control::From(child);
        if (control && child->window() == this) {
            control->ApplyLanguage();
        }
    }
    // Fired after all texts are translated again, so handlers see the new language.
    Event event = MakeEvent(EventKind::LanguageChanged);
    OnEvent(event);
}

void SHostWnd::DestroyWindow() {
    if (destroyed_) {
        return;
    }
    // Marked first, so a second call, even one made from OnDestroy, does nothing; cutting the link
    // drops tasks posted from then on.
    destroyed_ = true;
    postLink_.Cut();
    OnDestroy();
    hide();
    SApplication* app = SApplication::Current();
    if (app && app->MainWindow() == this) {
        QCoreApplication::exit(SApplication::kMainWindowQuitCode);
    }
}

bool SHostWnd::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"trCtx")) {
        context_ = std::wstring(value);
        return true;
    }
    if (IEquals(name, L"role")) {
        role_ = std::wstring(value);
        return true;
    }
    // Both take an integer where non-zero means on; a non-number changes nothing and answers
    // false.
    if (IEquals(name, L"frameless") || IEquals(name, L"fixedSize")) {
        const auto flag = ParseInt(value);
        if (!flag) {
            return false;
        }
        if (IEquals(name, L"fixedSize")) {
            fixedSize_ = *flag != 0;
        } else {
            setWindowFlag(Qt::FramelessWindowHint, *flag != 0);
        }
        return true;
    }
    if (IEquals(name, L"dragCaption")) {
        // For example "0,0,400,30" gives a 400 by 30 caption strip at the top left; an unparsable
        // value keeps the previous strip and answers false.
        const auto rect = ParseIntList(value, 4);
        if (rect) {
            dragCaption_ = QRect((*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]);
        }
        return rect.has_value();
    }
    if (IEquals(name, L"title")) {
        SetWindowText(std::wstring(value));
        return true;
    }
    return Control::SetAttribute(name, value);
}

void SHostWnd::mousePressEvent(QMouseEvent* event) {
    // The default caption is an empty rectangle that contains no point, so without "dragCaption"
    // presses are never taken as drags.
    if (event->button() != Qt::LeftButton || !dragCaption_.contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window system moves the window where it can (a window manager or a Wayland
    // compositor); elsewhere (offscreen, a bare X server) the window follows the mouse by hand.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        return;
    }
    // For example, with the frame at (100,50) and a press at (130,60), the offset is (30,10); a
    // move to (230,80) then puts the frame at (200,70).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SHostWnd::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *dragOffset_);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void SHostWnd::mouseReleaseEvent(QMouseEvent* event) {
    // Any release ends a drag by hand.
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

void SHostWnd::ShowText(const QString& text) {
    setWindowTitle(text);
}

void SHostWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter);
}

void SHostWnd::closeEvent(QCloseEvent* event) {
    // Closing the window destroys it for good, not just hides it.
    DestroyWindow();
    event->accept();
}

}  // namespace kit
