#include "ui/kit/SHostWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>

#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace kit {

SHostWnd::SHostWnd(std::wstring layout, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Control(static_cast<QWidget&>(*this)),
      layout_(std::move(layout)) {
    AddClassTag(kTag);
}

bool SHostWnd::Create() {
    SApplication* app = SApplication::Current();
    pugi::xml_document document;
    created_ = true;
    if (!app || !app->LoadXml(document, layout_)) {
        return false;
    }
    const auto root = document.document_element();
    context_ = Widen(root.attribute("trCtx").value());
    LayoutBuilder builder(*app);
    builder.ApplyAttributes(*this, root);
    builder.CreateChildren(*this, root);
    if (!resizable_ && HasLayoutSize()) {
        setFixedSize(size());
    }
    return true;
}

void SHostWnd::InitWindow() {
    if (initialised_ || destroyed_) {
        return;
    }
    initialised_ = true;
    OnInitWindow();
}

void SHostWnd::setVisible(bool visible) {
    if (visible && !initialised_) {
        InitWindow();
    }
    if (visible && destroyed_) {
        return;
    }
    QWidget::setVisible(visible);
}

bool SHostWnd::event(QEvent* event) {
    return postLink_.Deliver(*event) || QWidget::event(event);
}

bool SHostWnd::OnEvent(Event& event) {
    return handler_ && handler_(event);
}

void SHostWnd::OnLanguageChanged() {
    ApplyLanguage();
    for (QWidget* child : findChildren<QWidget*>()) {
        Control* control = Control::From(child);
        if (control && child->window() == this) {
            control->ApplyLanguage();
        }
    }
    Event event = MakeEvent(EventKind::LanguageChanged);
    OnEvent(event);
}

void SHostWnd::DestroyWindow() {
    if (destroyed_) {
        return;
    }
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
    if (IEquals(name, L"resizable")) {
        resizable_ = value == L"1";
        return true;
    }
    if (IEquals(name, L"title")) {
        SetWindowText(std::wstring(value));
        return true;
    }
    return Control::SetAttribute(name, value);
}

void SHostWnd::ShowText(const QString& text) {
    setWindowTitle(text);
}

void SHostWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter);
}

void SHostWnd::closeEvent(QCloseEvent* event) {
    DestroyWindow();
    event->accept();
}

}  // namespace kit
