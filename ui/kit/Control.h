#pragma once

#include <pugixml.hpp>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/EventSet.h"
#include "ui/kit/Skin.h"

class QObject;
class QPainter;

namespace kit {

class LayoutBuilder;
class SHostWnd;

// The look that every control may be given by its layout.
struct WindowStyle {
    SkinPtr skin;
    QColor textColor;
    QColor background;
    int fontPixels = 0;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// The kit's identity of a control: every control is a QWidget that also carries a name, an id,
// its class tags (its own and its bases', for the class test), user data, its untranslated
// text, its look and its event subscriptions.
class Control {
public:
    explicit Control(QWidget& self);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    static Control* From(QObject* object);
    QWidget& Widget() const { return self_; }

    const std::wstring& GetName() const { return name_; }
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    // The control's own layout tag.
    const std::wstring& GetObjectClass() const { return tags_.back(); }
    // True for the control's own tag and the tags of its bases.
    bool IsClass(std::wstring_view tag) const;
    std::intptr_t GetUserData() const { return userData_; }
    void SetUserData(std::intptr_t data) { userData_ = data; }

    // Texts are kept untranslated and shown through the translators (edits show theirs as
    // entered), so a language switch can translate every text again.
    void SetWindowText(std::wstring text);
    virtual std::wstring GetWindowText() const;
    const std::wstring& GetRawText() const { return rawText_; }
    virtual void Retranslate();
    // Translates the tooltip and the texts again after a language switch.
    void ApplyLanguage();
    // Whether screen readers can name the control by its own text: a caption with a letter or
    // a digit ("…" says nothing), on a control whose text is not its value.
    bool TextNamesItself() const;
    // `label`'s text names this control for screen readers from now on, and follows it when it
    // changes; the tip becomes the description.
    void TieLabel(Control& label);
    // The translation of `text` in this control's host window's context.
    std::wstring Translate(std::wstring_view text) const;

    // Layout attribute; false when the control does not know it or cannot use its value.
    virtual bool SetAttribute(std::wstring_view name, std::wstring_view value);
    // Builds the control's layout children itself when it answers true.
    virtual bool InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder);
    // After the attributes and the children are in place.
    virtual void OnCreate() {}
    bool HasLayoutSize() const { return hasSize_; }

    template <typename T>
    bool Subscribe(EventKind kind, T* target, bool (T::*method)(Event&)) {
        return events_.Subscribe(
            kind, HandlerKey::Of(target, method),
            [target, method](Event& event) { return (target->*method)(event); });
    }
    bool Subscribe(EventKind kind, HandlerKey key, EventHandler handler);
    // By the name the control gave one of its own events; false for a name it does not know.
    bool Subscribe(std::wstring_view eventName, HandlerKey key, EventHandler handler);
    bool Unsubscribe(EventKind kind, const HandlerKey& key);
    std::size_t SubscriberCount(EventKind kind) const { return events_.Count(kind); }
    // To the subscribers, then, unless one handled it, to the host window's handler.
    bool FireEvent(Event& event);
    Event MakeEvent(EventKind kind) const;

    Control* FindChildByName(std::wstring_view name) const;
    Control* FindChildByID(int id) const;
    // Null (traced) when there is no such control or it is not of class T.
    template <typename T>
    T* FindChildByName2(std::wstring_view name) const {
        Control* control = FindChildByName(name);
        if (!control) {
            TraceMissing(name, 0, T::kTag);
        }
        return Checked<T>(control);
    }
    template <typename T>
    T* FindChildByID2(int id) const {
        Control* control = FindChildByID(id);
        if (!control) {
            TraceMissing({}, id, T::kTag);
        }
        return Checked<T>(control);
    }
    SHostWnd* GetHostWnd() const;

    const WindowStyle& Style() const { return style_; }
    // Background colour, then state `skinState` of the skin, over the whole control.
    void PaintBackground(QPainter& painter, int skinState = 0) const;
    // The shown text in `rect` with the control's colour, font and alignment.
    void PaintText(QPainter& painter, const QRect& rect) const;
    void PaintText(QPainter& painter, const QRect& rect, Qt::Alignment align) const;
    // An accent frame just inside `rect`, lined with the window colour, while the keyboard has put
    // the focus on the control, or on `focusOwner` when given (Tab, arrows); a mouse click shows
    // none.
    void PaintFocusFrame(QPainter& painter, const QRect& rect,
                         const QWidget* focusOwner = nullptr) const;

protected:
    void AddClassTag(std::wstring tag) { tags_.push_back(std::move(tag)); }
    // Names an event the control fires beside the kit's own, for subscribers by name.
    void AddEventName(EventKind kind, std::wstring name) {
        events_.AddEventName(kind, std::move(name));
    }
    const QString& ShownText() const { return shown_; }
    // Shows a new text; controls that display it elsewhere than in their painting override it.
    virtual void ShowText(const QString& text);
    // Edits show their text as entered.
    virtual bool TranslatesText() const { return true; }
    // Whether the text names the control for screen readers (a button's caption) or is its
    // value (an edit's content, a drop-down list's choice), which leaves the name to the tip.
    virtual bool TextNamesControl() const { return true; }
    // What screen readers read after the name (untranslated, like every text); the tip when
    // there is none.
    void SetReaderDescription(std::wstring text);
    // For controls whose parts Qt draws (edits, lists, drop-down lists, headers): the layout's
    // colours also go into the widget's palette, now and whenever they change.
    void PaletteFollowsLook();

private:
    // The name and description screen readers give: the tied label's text, the control's own
    // text or the tip; then the name of the control this one labels.
    void NameForReaders();

    template <typename T>
    static T* Checked(Control* control) {
        if (!control) {
            return nullptr;
        }
        if (!control->IsClass(T::kTag)) {
            TraceWrongClass(*control, T::kTag);
            return nullptr;
        }
        return dynamic_cast<T*>(control);
    }
    void Present();
    static void TraceWrongClass(const Control& control, std::wstring_view expected);
    void TraceMissing(std::wstring_view name, int id, std::wstring_view expected) const;
    bool SetGeometryAttribute(std::wstring_view name, std::wstring_view value);
    bool SetLookAttribute(std::wstring_view name, std::wstring_view value);
    void ApplyLookToPalette();

    QWidget& self_;
    std::wstring name_;
    int id_ = 0;
    std::vector<std::wstring> tags_;
    std::intptr_t userData_ = 0;
    std::wstring rawText_;
    std::wstring rawTip_;
    std::wstring rawDescription_;
    // The label that names this control and the control this one names, if any.
    QPointer<QWidget> label_;
    QPointer<QWidget> labelled_;
    QString shown_;
    bool hasSize_ = false;
    bool paletteFollowsLook_ = false;
    WindowStyle style_;
    EventSet events_;
};

}  // namespace kit
