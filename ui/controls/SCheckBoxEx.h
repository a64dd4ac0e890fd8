#pragma once

#include <QPainter>

#include "ui/kit/SApplication.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/Text.h"

// The look that SCheckBoxEx and SRadioBoxEx add to their kit base: the check skin ("skin") as
// the background of the whole control, an icon ("iconSkin" at "iconPos") and the text moved by
// "textX" and "textY" past the icon, and the focus frame when the keyboard put the focus there.
template <typename Base>
class CheckLookEx : public Base {
public:
    explicit CheckLookEx(QWidget* parent) : Base(parent) {}

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override {
        if (kit::IEquals(name, L"iconSkin")) {
            kit::SApplication* app = kit::SApplication::Current();
            iconSkin_ = app ? app->FindSkin(value) : nullptr;
            return iconSkin_ != nullptr;
        }
        if (kit::IEquals(name, L"iconPos")) {
            const auto numbers = kit::ParseIntList(value, 2);
            if (numbers) {
                iconPos_ = QPoint((*numbers)[0], (*numbers)[1]);
            }
            return numbers.has_value();
        }
        if (kit::IEquals(name, L"textX") || kit::IEquals(name, L"textY")) {
            const auto number = kit::ParseInt(value);
            int& field = kit::IEquals(name, L"textX") ? textX_ : textY_;
            field = number.value_or(field);
            return number.has_value();
        }
        return Base::SetAttribute(name, value);
    }

    QRect TextRect() const override {
        const int iconWidth = iconSkin_ ? iconSkin_->Size().width() : 0;
        return this->rect().adjusted(iconPos_.x() + textX_ + iconWidth, iconPos_.y() + textY_, 0,
                                     0);
    }

    QSize sizeHint() const override {
        const kit::SkinPtr& check = this->Style().skin;
        return check ? check->Size() : Base::sizeHint();
    }

    // The state of the check skin drawn now: pressed, else checked (its last state), else
    // hovered, else normal. A switch that is on stays so under the pointer; drawn as hovered,
    // a running recording would look stopped.
    int BackgroundState() const {
        const kit::SkinPtr& check = this->Style().skin;
        if (this->isDown()) {
            return 2;
        }
        if (this->isChecked()) {
            return check ? check->StateCount() - 1 : 0;
        }
        return this->underMouse() ? 1 : 0;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (const kit::SkinPtr& check = this->Style().skin) {
            check->Draw(painter, this->rect(), BackgroundState());
        }
        if (iconSkin_) {
            // Without a check skin the base has no check index; the icon then follows the
            // button's own eight-state index all the same.
            iconSkin_->Draw(painter, QRect(iconPos_, iconSkin_->Size()), this->StateIndex());
        }
        this->PaintText(painter, TextRect());
        this->PaintFocusFrame(painter, this->rect());
    }

private:
    kit::SkinPtr iconSkin_;
    QPoint iconPos_;
    int textX_ = 0;
    int textY_ = 0;
};

// Check box with a skin background and an icon ("checkex").
class SCheckBoxEx : public CheckLookEx<kit::SCheckBox> {
public:
    static constexpr const wchar_t* kTag = L"checkex";
    explicit SCheckBoxEx(QWidget* parent = nullptr) : CheckLookEx(parent) { AddClassTag(kTag); }
};

// Radio button with a skin background and an icon ("radioex").
class SRadioBoxEx : public CheckLookEx<kit::SRadioBox> {
public:
    static constexpr const wchar_t* kTag = L"radioex";
    explicit SRadioBoxEx(QWidget* parent = nullptr) : CheckLookEx(parent) { AddClassTag(kTag); }
};
