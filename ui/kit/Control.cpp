/*
 * Implements the kit's control identity on top of a QWidget it does not own. Layout attributes are
 * parsed into name, id, text, tip, geometry and look, and texts are kept raw and translated only
 * for display. Present is the one path from raw text to shown_, and it ends by renaming the
 * control for screen readers from a tied label, its own text or its tip; the control this one
 * labels is renamed too. Events go to the EventSet first, then to the host window, and children
 * are found by walking Qt's widget tree.
 */
#include "ui/kit/Control.h"

#include <algorithm>

#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include "platform/Trace.h"
#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

// Any integer counts, with nonzero as true, so "2" is true and "0" false. Otherwise only "true" or
// "false" are accepted via IEquals, and anything else is null, so the caller reports the attribute
// unusable.
std::optional<bool> ParseFlag(std::wstring_view value) {
    const auto number = ParseInt(value);
    if (number) {
        return *number != 0;
    }
    if (IEquals(value, L"true")) {
        return true;
    }
    if (IEquals(value, L"false")) {
        return false;
    }
    return std::nullopt;
}

// Left and right keep vertical centring; an unknown word yields null and the caller keeps the old
// alignment.
std::optional<Qt::Alignment> ParseAlign(std::wstring_view value) {
    if (IEquals(value, L"left")) {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    if (IEquals(value, L"center")) {
        return Qt::AlignCenter;
    }
    if (IEquals(value, L"right")) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return std::nullopt;
}

// Depth first in creation order; windows of their own (dialogs owned by this one) are not
// searched.
template <typename Predicate>
Control* FindDescendant(const QWidget& root, const Predicate& matches) {
    // Widgets that are not Controls are not matched but are still descended into, so controls
    // inside plain Qt containers are found.
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            continue;
        }
        Control* control = Control::From(child);
        if (control && matches(*control)) {
            return control;
        }
        if (Control* found = FindDescendant(*child, matches)) {
            return found;
        }
    }
    return nullptr;
}

// A damaged layout may ask for any number; no window of this kit is anywhere near these
// bounds, and past them painting a control would need gigabytes.
constexpr int kMaxCoordinate = 16384;
// Coordinate(-20000) gives -16384, Extent(-5) gives 0 and Extent(9000) gives 8192.
constexpr int kMaxExtent = 8192;

// Disabled texts are shown at 40 % of their colour, an edit's cue text at half.
constexpr qreal kDisabledOpacity = 0.4;
constexpr qreal kCueOpacity = 0.5;
// Pen width and corner radius of the focus frame's rings.
constexpr qreal kFocusWidth = 1.5;
constexpr qreal kFocusRadius = 4.0;

int Coordinate(int value) {
    return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

int Extent(int value) {
    return std::clamp(value, 0, kMaxExtent);
}

}  // namespace

// tags_ starts with the base tag "window", and derived controls append theirs with AddClassTag.
// GetObjectClass, the last tag, is therefore the most derived one, and IsClass accepts every tag
// along the chain.
Control::Control(QWidget& self) : self_(self), tags_{L"window"} {}

Control::~Control() = default;

// dynamic_cast is used because Control is a second base beside QWidget; it gives null for widgets
// that are not controls.
Control* Control::From(QObject* object) {
    return dynamic_cast<Control*>(object);
}

bool Control::IsClass(std::wstring_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void Control::SetWindowText(std::wstring text) {
    rawText_ = std::move(text);
    Present();
}

// Returns the shown, translated text; GetRawText gives the untranslated one.
std::wstring Control::GetWindowText() const {
    return ToWString(shown_);
}

void Control::Retranslate() {
    Present();
}

// The tooltip is retranslated only when the layout set one through "tip".
void Control::ApplyLanguage() {
    if (!rawTip_.empty()) {
        self_.setToolTip(ToQString(Translate(rawTip_)));
    }
    Retranslate();
}

// shown_ must be updated before NameForReaders, which reads it.
void Control::Present() {
    shown_ = ToQString(TranslatesText() ? Translate(rawText_) : rawText_);
    ShowText(shown_);
    NameForReaders();
}

// For example, "…" or "+" gives false and "OK" gives true; a control whose TextNamesControl is
// false is never named by its text.
bool Control::TextNamesItself() const {
    return TextNamesControl() &&
           std::any_of(shown_.begin(), shown_.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Links both ways: a later text change on the label reaches this control through the tail of
// NameForReaders. Both sides are QPointers, so each clears itself if its widget is destroyed.
void Control::TieLabel(Control& label) {
    label_ = &label.self_;
    label.labelled_ = &self_;
    NameForReaders();
}

void Control::SetReaderDescription(std::wstring text) {
    rawDescription_ = std::move(text);
    NameForReaders();
}

// The name is the label's non-empty text, else the control's own text if it names itself, else the
// tip. The description is the translated reader description, else the tip unless the tip is
// already the name. For example, "OK" with tip "Save" reads name "OK" and description "Save",
// while an icon button with only the tip "Save" reads name "Save" and no description.
void Control::NameForReaders() {
    const Control* label = label_ ? From(label_) : nullptr;
    const QString name = label && !label->shown_.isEmpty() ? label->shown_
                         : TextNamesItself()               ? shown_
                                                           : self_.toolTip();
    const QString description = !rawDescription_.empty()  ? ToQString(Translate(rawDescription_))
                                : name != self_.toolTip() ? self_.toolTip()
                                                          : QString();
    self_.setAccessibleName(name);
    self_.setAccessibleDescription(description);
    // Lets the control this one labels take the label's new text.
    if (Control* named = labelled_ ? From(labelled_) : nullptr) {
        named->NameForReaders();
    }
}

void Control::PaintFocusFrame(QPainter& painter, const QRect& rect,
                              const QWidget* focusOwner) const {
    const QWidget& owner = focusOwner ? *focusOwner : self_;
    // Qt sets WA_KeyboardFocusChange on the window when focus moves by keyboard and clears it on a
    // mouse click, which is what hides the frame after clicks.
    if (!owner.hasFocus() || !owner.window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    const SApplication* app = SApplication::Current();
    const std::optional<QColor> accent = app ? app->ResolveColor(L"accent") : std::nullopt;
    const std::optional<QColor> window = app ? app->ResolveColor(L"window") : std::nullopt;
    // Two rings: the accent one shows on the dark skins, the dark one inside it on the skins
    // filled with the accent (the OK button, a chosen segment), where the first vanishes.
    const QColor outer = accent.value_or(self_.palette().color(QPalette::Highlight));
    // Without an application or those colour names, the widget's palette Highlight and Window are
    // used.
    const QColor inner = window.value_or(self_.palette().color(QPalette::Window));
    // The outer ring is centred 1 px in and covers 0.25 to 1.75 px; the inner one is centred 1 +
    // 1.5 = 2.5 px in and covers 1.75 to 3.25 px. The two pens touch without overlapping, and the
    // inner radius is one smaller.
    constexpr qreal kInset = 1 + kFocusWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outer, kFocusWidth));
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), kFocusRadius, kFocusRadius);
    painter.setPen(QPen(inner, kFocusWidth));
    painter.drawRoundedRect(QRectF(rect).adjusted(kInset, kInset, -kInset, -kInset),
                            kFocusRadius - 1, kFocusRadius - 1);
    painter.restore();
}

// Without an application, or for an empty text, the text comes back unchanged; without a host
// window the context is empty.
std::wstring Control::Translate(std::wstring_view text) const {
    SApplication* app = SApplication::Current();
    if (!app || text.empty()) {
        return std::wstring(text);
    }
    const SHostWnd* host = GetHostWnd();
    return app->Translators().Translate(host ? host->TranslationContext() : L"", text);
}

// The default only schedules a repaint, since PaintText draws shown_ at paint time.
void Control::ShowText(const QString&) {
    self_.update();
}

// Attributes are tried in order: identity and text here, then geometry, then look, and the first
// that knows the name decides the result. A bad id value keeps the old id and returns false.
bool Control::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"name")) {
        name_ = std::wstring(value);
        return true;
    }
    if (IEquals(name, L"id")) {
        const auto id = ParseInt(value);
        id_ = id.value_or(id_);
        return id.has_value();
    }
    if (IEquals(name, L"text")) {
        SetWindowText(std::wstring(value));
        return true;
    }
    if (IEquals(name, L"tip")) {
        rawTip_ = std::wstring(value);
        self_.setToolTip(ToQString(Translate(rawTip_)));
        NameForReaders();
        return true;
    }
    if (IEquals(name, L"visible") || IEquals(name, L"enable")) {
        const auto flag = ParseFlag(value);
        if (flag) {
            // "visible" and "enable" share the flag parsing; an unparsable value changes nothing.
            IEquals(name, L"visible") ? self_.setVisible(*flag) : self_.setEnabled(*flag);
        }
        return flag.has_value();
    }
    return SetGeometryAttribute(name, value) || SetLookAttribute(name, value);
}

// For "pos", four numbers set x, y, width and height, and two numbers only move the widget. Only
// the four-number form and "size" set hasSize_, and every number is clamped first.
bool Control::SetGeometryAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"pos")) {
        auto numbers = ParseIntList(value, 4);
        if (numbers) {
            self_.setGeometry(Coordinate((*numbers)[0]), Coordinate((*numbers)[1]),
                              Extent((*numbers)[2]), Extent((*numbers)[3]));
            hasSize_ = true;
            return true;
        }
        numbers = ParseIntList(value, 2);
        if (numbers) {
            self_.move(Coordinate((*numbers)[0]), Coordinate((*numbers)[1]));
        }
        return numbers.has_value();
    }
    if (IEquals(name, L"size")) {
        const auto numbers = ParseIntList(value, 2);
        if (numbers) {
            self_.resize(Extent((*numbers)[0]), Extent((*numbers)[1]));
            hasSize_ = true;
        }
        return numbers.has_value();
    }
    return false;
}

// A colour value goes through the application's colour table, or is parsed as an HTML colour when
// there is no application. An unknown skin clears style_.skin and returns false. fontSize, bold
// and align only change style_ and show at the next PaintText; unparsable values keep the old
// setting.
bool Control::SetLookAttribute(std::wstring_view name, std::wstring_view value) {
    SApplication* app = SApplication::Current();
    if (IEquals(name, L"skin")) {
        style_.skin = app ? app->FindSkin(value) : nullptr;
        return style_.skin != nullptr;
    }
    if (IEquals(name, L"colorText") || IEquals(name, L"colorBkgnd")) {
        const auto color = app ? app->ResolveColor(value) : ParseHtmlColor(value);
        if (color) {
            (IEquals(name, L"colorText") ? style_.textColor : style_.background) = *color;
            ApplyLookToPalette();
        }
        return color.has_value();
    }
    if (IEquals(name, L"fontSize")) {
        const auto pixels = ParseInt(value);
        style_.fontPixels = pixels.value_or(style_.fontPixels);
        return pixels.has_value();
    }
    if (IEquals(name, L"bold")) {
        const auto flag = ParseFlag(value);
        style_.bold = flag.value_or(style_.bold);
        return flag.has_value();
    }
    if (IEquals(name, L"align")) {
        const auto align = ParseAlign(value);
        style_.align = align.value_or(style_.align);
        return align.has_value();
    }
    return false;
}

// Applies at once, so colours set before the call still reach the palette.
void Control::PaletteFollowsLook() {
    paletteFollowsLook_ = true;
    ApplyLookToPalette();
}

// Leaves the palette alone until a layout colour exists. The text colour goes to three text roles,
// with a 40 % copy for disabled and 50 % for placeholders; the background fills Window, Base,
// AlternateBase and Button.
void Control::ApplyLookToPalette() {
    if (!paletteFollowsLook_ || (!style_.textColor.isValid() && !style_.background.isValid())) {
        return;
    }
    QPalette palette = self_.palette();
    if (style_.textColor.isValid()) {
        QColor faded = style_.textColor;
        faded.setAlphaF(kDisabledOpacity);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, style_.textColor);
            palette.setColor(QPalette::Disabled, role, faded);
        }
        QColor cue = style_.textColor;
        cue.setAlphaF(kCueOpacity);
        palette.setColor(QPalette::PlaceholderText, cue);
    }
    if (style_.background.isValid()) {
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button}) {
            palette.setColor(role, style_.background);
        }
    }
    self_.setPalette(palette);
}

// False, so the layout builder builds this control's children.
bool Control::InitFromXml(const pugi::xml_node&, const LayoutBuilder&) {
    return false;
}

bool Control::Subscribe(EventKind kind, HandlerKey key, EventHandler handler) {
    return events_.Subscribe(kind, std::move(key), std::move(handler));
}

// Only names added with AddEventName resolve; an unknown name subscribes nothing.
bool Control::Subscribe(std::wstring_view eventName, HandlerKey key, EventHandler handler) {
    const std::optional<EventKind> kind = events_.KindNamed(eventName);
    return kind && events_.Subscribe(*kind, std::move(key), std::move(handler));
}

bool Control::Unsubscribe(EventKind kind, const HandlerKey& key) {
    return events_.Unsubscribe(kind, key);
}

// The id and name are copied so a shared handler can tell senders apart.
Event Control::MakeEvent(EventKind kind) const {
    Event event;
    event.kind = kind;
    event.sender = const_cast<Control*>(this);
    event.id = id_;
    event.name = name_;
    return event;
}

bool Control::FireEvent(Event& event) {
    // A handler may destroy this control (a dialog that ends and is deleted).
    QPointer<QWidget> alive(&self_);
    if (events_.Fire(event)) {
        return true;
    }
    // self_ is gone, so the host window is not asked and the event counts as handled.
    if (!alive) {
        return true;
    }
    // Reached when every subscriber returned false; with no host window the event stays unhandled.
    SHostWnd* host = GetHostWnd();
    return host && host->OnEvent(event);
}

// An empty name finds nothing, not even unnamed controls.
Control* Control::FindChildByName(std::wstring_view name) const {
    if (name.empty()) {
        return nullptr;
    }
    return FindDescendant(self_, [name](const Control& c) { return c.GetName() == name; });
}

// Has no such guard, so id 0, the default, matches the first control never given an id.
Control* Control::FindChildByID(int id) const {
    return FindDescendant(self_, [id](const Control& c) { return c.GetID() == id; });
}

void Control::TraceWrongClass(const Control& control, std::wstring_view expected) {
    platform::Trace("kit: control '%s' is a %s, not a %s\n",
                    pugi::as_utf8(control.GetName()).c_str(),
                    pugi::as_utf8(control.GetObjectClass()).c_str(),
                    pugi::as_utf8(std::wstring(expected)).c_str());
}

// Names the missing control by name, or by hex id when no name was given; id 26 reads "id 0x1a".
void Control::TraceMissing(std::wstring_view name, int id, std::wstring_view expected) const {
    const std::string what = name.empty() ? "id 0x" + QString::number(id, 16).toStdString()
                                          : "'" + pugi::as_utf8(std::wstring(name)) + "'";
    platform::Trace("kit: no %s %s in '%s'\n", pugi::as_utf8(std::wstring(expected)).c_str(),
                    what.c_str(), pugi::as_utf8(name_).c_str());
}

// Starts at the control's own widget, so a host window asked directly returns itself.
SHostWnd* Control::GetHostWnd() const {
    for (QWidget* widget = &self_; widget; widget = widget->parentWidget()) {
        if (auto* host = dynamic_cast<SHostWnd*>(widget)) {
            return host;
        }
    }
    return nullptr;
}

// The background colour is filled first, then the skin is drawn over it, both across the whole
// widget rect.
void Control::PaintBackground(QPainter& painter, int skinState) const {
    if (style_.background.isValid()) {
        painter.fillRect(self_.rect(), style_.background);
    }
    if (style_.skin) {
        style_.skin->Draw(painter, self_.rect(), skinState);
    }
}

void Control::PaintText(QPainter& painter, const QRect& rect) const {
    PaintText(painter, rect, style_.align);
}

// A zero fontPixels keeps the widget font's size. The colour is the style's or the palette's
// WindowText, drawn at alpha 110 of 255 (about 43 %) when disabled, and the text wraps at word
// boundaries inside rect.
void Control::PaintText(QPainter& painter, const QRect& rect, Qt::Alignment align) const {
    if (shown_.isEmpty()) {
        return;
    }
    painter.save();
    QFont font = self_.font();
    if (style_.fontPixels > 0) {
        font.setPixelSize(style_.fontPixels);
    }
    font.setBold(style_.bold);
    painter.setFont(font);
    QColor color =
        style_.textColor.isValid() ? style_.textColor : self_.palette().color(QPalette::WindowText);
    if (!self_.isEnabled()) {
        color.setAlpha(110);
    }
    painter.setPen(color);
    painter.drawText(rect, static_cast<int>(align) | Qt::TextWordWrap, shown_);
    painter.restore();
}

}  // namespace kit
