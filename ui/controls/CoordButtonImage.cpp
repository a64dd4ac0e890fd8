/*
 * Shows a keyboard picture whose key rectangles come from a coordinates file loaded in OnCreate.
 * It turns mouse and arrow-key input on those rectangles into reports for a click listener and
 * into key markers. Painting puts each key's colour under the background, crops the hover and
 * checked pictures to the keys that need them, then frames the focus key. Mouse clicks and
 * ClickKey both go through PressKey and ReleaseKey, so the listener and the selection rules see
 * the same sequence either way.
 */
#include "ui/controls/CoordButtonImage.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

#include "platform/ProgramDir.h"
#include "ui/controls/KeyNavigation.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace {

QRect ToQRect(const CoordKey::Rect& rect) {
    // Key rectangles keep right and bottom just outside the key, but this QRect constructor
    // includes both corners, hence the - 1: left 10, right 58 gives x 10, width 48.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

CoordButtonImage::CoordButtonImage(QWidget* parent) : kit::SWindow(parent) {
    AddClassTag(kTag);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool CoordButtonImage::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (kit::IEquals(name, L"bg")) {
        // The background is decoded at once. The hover and checked pictures are only checked for a
        // file here and are decoded on first use.
        return SetImageAttribute(background_, value);
    }
    if (kit::IEquals(name, L"chking")) {
        return SetPartAttribute(hoverImage_, value);
    }
    if (kit::IEquals(name, L"chked")) {
        return SetPartAttribute(checkedImage_, value);
    }
    if (kit::IEquals(name, L"crdxml")) {
        kit::SApplication* app = kit::SApplication::Current();
        coordinateFile_ = app ? app->ResolveString(value) : std::wstring(value);
        return true;
    }
    if (kit::IEquals(name, L"type")) {
        const auto type = kit::ParseInt(value);
        // A value that cannot be parsed keeps the previous type and returns false.
        selectionType_ = type.value_or(selectionType_);
        return type.has_value();
    }
    return kit::SWindow::SetAttribute(name, value);
}

bool CoordButtonImage::SetImageAttribute(QPixmap& image, std::wstring_view reference) {
    kit::SApplication* app = kit::SApplication::Current();
    const QPixmap loaded = app ? app->LoadImage(reference) : QPixmap();
    if (loaded.isNull()) {
        return false;
    }
    image = loaded;
    update();
    return true;
}

bool CoordButtonImage::SetPartAttribute(PartImage& part, std::wstring_view reference) {
    kit::SApplication* app = kit::SApplication::Current();
    if (!app || app->Resources().FilePath(reference).empty()) {
        return false;
    }
    // The image is reset to null, so the new reference is decoded on the next paint that needs it.
    part = {std::wstring(reference), QPixmap()};
    update();
    return true;
}

const QPixmap& CoordButtonImage::Decoded(PartImage& part) {
    kit::SApplication* app = kit::SApplication::Current();
    // Loads at most once per reference: afterwards the reference is empty, so a loaded image is
    // kept and a failed one stays null.
    if (part.image.isNull() && !part.reference.empty() && app) {
        part.image = app->LoadImage(part.reference);
        // A picture that does not load is asked for once (the kit traces it).
        part.reference.clear();
    }
    return part.image;
}

void CoordButtonImage::OnCreate() {
    // Keys are cleared first, so a widget without a coordinate file shows no keys.
    keys_.clear();
    if (coordinateFile_.empty()) {
        return;
    }
    std::wstring file = coordinateFile_;
    // Backslashes become slashes, and a separator is added unless the path already starts with
    // one: "uires\keyboard\coords.xml" becomes ProgramDirectory() + "/uires/keyboard/coords.xml".
    std::replace(file.begin(), file.end(), L'\\', L'/');
    const std::wstring separator = file.front() == L'/' ? L"" : L"/";
    keys_ = LoadCoordKeys(platform::ProgramDirectory() + separator + file, defaultColor_);
    update();
}

QSize CoordButtonImage::sizeHint() const {
    // deviceIndependentSize divides by the pixel ratio, so a 2400 x 1360 picture at ratio 2 hints
    // 1200 x 680.
    return background_.isNull() ? QSize(100, 40) : background_.deviceIndependentSize().toSize();
}

int CoordButtonImage::GetKeyEntry(int keyId, CoordKey* out) const {
    const int index = FindKey(keyId);
    // Returns 1 when the key exists and 0 otherwise; out may be null when the caller only tests
    // for the key.
    if (index >= 0 && out) {
        *out = keys_[static_cast<std::size_t>(index)];
    }
    return index >= 0 ? 1 : 0;
}

int CoordButtonImage::FindKey(int keyId) const {
    const auto found = std::find_if(keys_.begin(), keys_.end(),
                                    [keyId](const CoordKey& key) { return key.id == keyId; });
    return found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
}

template <typename Change>
void CoordButtonImage::ChangeKeys(int keyId, Change change) {
    // kAllKeys changes every key. An unknown id changes nothing, but the widget repaints either
    // way.
    if (keyId == kAllKeys) {
        std::for_each(keys_.begin(), keys_.end(), change);
    } else if (const int index = FindKey(keyId); index >= 0) {
        change(keys_[static_cast<std::size_t>(index)]);
    }
    update();
}

void CoordButtonImage::SetKeyLabel(int keyId, const std::wstring& text) {
    ChangeKeys(keyId, [&text](CoordKey& key) { key.label = text; });
}

void CoordButtonImage::SetKeyMarker(int keyId, std::uint32_t value) {
    ChangeKeys(keyId, [value](CoordKey& key) { key.checked = value; });
}

void CoordButtonImage::ToggleKey(int keyId) {
    if (const int index = FindKey(keyId); index >= 0) {
        // Any non-zero marker becomes 0, and 0 becomes 1.
        SetKeyMarker(keyId, keys_[static_cast<std::size_t>(index)].checked ? 0 : 1);
    }
}

int CoordButtonImage::HitKey(const QPoint& point) const {
    // When rectangles overlap, the first key in list order wins.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].rect.Contains(point.x(), point.y())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

unsigned CoordButtonImage::KeyFlags(const QMouseEvent& event) {
    using Listener = ICoordButtonClickListener;
    unsigned flags = 0;
    // buttons() gives the state after the event, so a release report no longer carries kMouseLeft
    // for the left button just released.
    flags |= event.buttons() & Qt::LeftButton ? Listener::kMouseLeft : 0;
    flags |= event.buttons() & Qt::RightButton ? Listener::kMouseRight : 0;
    flags |= event.buttons() & Qt::MiddleButton ? Listener::kMouseMiddle : 0;
    flags |= event.modifiers() & Qt::ShiftModifier ? Listener::kMouseShift : 0;
    flags |= event.modifiers() & Qt::ControlModifier ? Listener::kMouseControl : 0;
    return flags;
}

// The kit's colours keep red in the lowest byte. A file colour without an alpha byte (the
// default colour among them) is drawn opaque; the keyboard image decides what shows through.
QColor CoordButtonImage::ToQColor(std::uint32_t color) {
    const int alpha = static_cast<int>(color >> 24);
    // A zero alpha byte means opaque: 0x00030201 gives red 1, green 2, blue 3 at alpha 255, while
    // 0x80030201 gives alpha 128.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF), alpha == 0 ? 255 : alpha);
}

void CoordButtonImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Key colours go first and the background on top, so the colours show only where the
    // background lets them through.
    for (const auto& key : keys_) {
        painter.fillRect(ToQRect(key.rect), ToQColor(key.color));
    }
    if (!background_.isNull()) {
        painter.drawPixmap(rect(), background_);
    }
    const auto drawParts = [this, &painter](PartImage& part, auto marked) {
        // A part picture is decoded only once some key needs it.
        if (std::none_of(keys_.begin(), keys_.end(), marked)) {
            return;
        }
        const QPixmap& image = Decoded(part);
        if (image.isNull()) {
            return;
        }
        // Key rectangles are logical; a picture drawn at 2x has twice the pixels.
        const qreal ratio = image.devicePixelRatio();
        for (const auto& key : keys_) {
            if (marked(key)) {
                const QRect area = ToQRect(key.rect);
                // Example: a key at (10, 20), 48 x 48, in a 2x picture reads pixels (20, 40), 96 x
                // 96. The part picture is cropped at the key's own position, so it must share the
                // background's layout.
                const QRect source(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                                   area.size() * ratio);
                painter.drawPixmap(area, image, source);
            }
        }
    };
    drawParts(hoverImage_, [](const CoordKey& key) { return key.hovered; });
    drawParts(checkedImage_, [](const CoordKey& key) { return key.checked != 0; });
    // The focus frame goes on last, over the parts, and only for an index inside keys_.
    if (focusKey_ >= 0 && focusKey_ < static_cast<int>(keys_.size())) {
        PaintFocusFrame(painter, ToQRect(keys_[static_cast<std::size_t>(focusKey_)].rect));
    }
}

void CoordButtonImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const CoordKey* last = nullptr;
    // Every key under the pointer is marked hovered. With overlaps, the tooltip comes from the
    // last such key, whereas HitKey picks the first.
    for (auto& key : keys_) {
        key.hovered = key.rect.Contains(point.x(), point.y());
        if (key.hovered) {
            last = &key;
        }
    }
    const std::wstring& tip = !last                 ? std::wstring()
                              : last->label.empty() ? last->name
                                                    : last->label;
    setToolTip(kit::ToQString(tip));
    update();
}

void CoordButtonImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const int index = HitKey(point);
    if (index >= 0) {
        PressKey(index, KeyFlags(*event), point);
    }
}

void CoordButtonImage::PressKey(int index, unsigned flags, const QPoint& point) {
    // A copy, so anything the listener does to keys_ during the call cannot change the id and name
    // passed to it.
    const CoordKey key = keys_[static_cast<std::size_t>(index)];
    // Action 0 reports a press and 1 a release. A listener that returns true for the press stops
    // the selection rules below.
    const bool handled = clickListener_ && clickListener_->OnCoordButtonClick(
                                               key.id, key.name, 0, flags, point.x(), point.y());
    // Type 1 keeps a single marked key: all markers are cleared, so the toggle then sets this key
    // to 1. Type 2 toggles this key alone. Any other type leaves the markers as they are.
    if (!handled && selectionType_ == 1) {
        SetKeyMarker(kAllKeys, 0);
        ToggleKey(key.id);
    } else if (!handled && selectionType_ == 2) {
        ToggleKey(key.id);
    }
    // This flag is what lets ReleaseKey report the release.
    keys_[static_cast<std::size_t>(index)].pressed = true;
    update();
}

// A release reports only over the key that the press went down on; wherever it happens it
// ends the gesture, so a press released elsewhere never reports a later, unrelated release.
void CoordButtonImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    ReleaseKey(HitKey(point), KeyFlags(*event), point);
}

void CoordButtonImage::ReleaseKey(int index, unsigned flags, const QPoint& point) {
    // Reports only over a key marked pressed; index -1, a release off the keys, reports nothing.
    if (index >= 0 && keys_[static_cast<std::size_t>(index)].pressed && clickListener_) {
        const CoordKey key = keys_[static_cast<std::size_t>(index)];
        clickListener_->OnCoordButtonClick(key.id, key.name, 1, flags, point.x(), point.y());
    }
    for (auto& key : keys_) {
        key.pressed = false;
    }
    update();
}

void CoordButtonImage::keyPressEvent(QKeyEvent* event) {
    const auto step = [&]() -> std::optional<KeyStep> {
        switch (event->key()) {
            case Qt::Key_Left:
                return KeyStep::Left;
            case Qt::Key_Right:
                return KeyStep::Right;
            case Qt::Key_Up:
                return KeyStep::Up;
            case Qt::Key_Down:
                return KeyStep::Down;
            default:
                return std::nullopt;
        }
    }();
    const bool click = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    // Arrow keys move among the keys through NeighbourKey, and Enter, Return or Space click the
    // focus key. Any other key, or a click while there is no focus key, goes to SWindow.
    if (step) {
        MoveFocusKey(NeighbourKey(keys_, focusKey_, *step));
    } else if (click && focusKey_ >= 0) {
        ClickKey(focusKey_);
    } else {
        kit::SWindow::keyPressEvent(event);
    }
}

QRect CoordButtonImage::KeyRect(int index) const {
    return index >= 0 && index < static_cast<int>(keys_.size())
               ? ToQRect(keys_[static_cast<std::size_t>(index)].rect)
               : QRect();
}

void CoordButtonImage::ClickKey(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) {
        return;
    }
    const QPoint centre = KeyRect(index).center();
    // A full press then release at the key's centre with no flags, so the listener and the
    // selection rules see what a mouse click would give them.
    PressKey(index, 0, centre);
    ReleaseKey(index, 0, centre);
}

void CoordButtonImage::FocusOnKey(int index) {
    // Focus is taken first because AnnounceFocusKey announces only while the widget has focus.
    setFocus(Qt::OtherFocusReason);
    MoveFocusKey(index);
}

void CoordButtonImage::MoveFocusKey(int index) {
    focusKey_ = index;
    // An index of -1 clears the focus key but leaves the accessible description as it was.
    if (index >= 0) {
        const CoordKey& key = keys_[static_cast<std::size_t>(index)];
        setAccessibleDescription(kit::ToQString(key.label.empty() ? key.name : key.label));
    }
    AnnounceFocusKey();
    update();
}

void CoordButtonImage::AnnounceFocusKey() {
    if (hasFocus() && focusKey_ >= 0 && focusKey_ < static_cast<int>(keys_.size())) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The child index is the key index, which matches AccessibleKeyboard's numbering of its
        // children.
        event.setChild(focusKey_);
        QAccessible::updateAccessibility(&event);
    }
}

void CoordButtonImage::focusInEvent(QFocusEvent* event) {
    if (focusKey_ < 0) {
        // On first focus, the focus key becomes whichever key NeighbourKey gives for a Right step
        // from no key.
        MoveFocusKey(NeighbourKey(keys_, -1, KeyStep::Right));
    }
    kit::SWindow::focusInEvent(event);
    // After Qt has told screen readers that the picture has the focus: then the key.
    QMetaObject::invokeMethod(this, &CoordButtonImage::AnnounceFocusKey, Qt::QueuedConnection);
    update();
}

void CoordButtonImage::focusOutEvent(QFocusEvent* event) {
    // focusKey_ is kept, so coming back resumes on the same key.
    kit::SWindow::focusOutEvent(event);
    update();
}

void CoordButtonImage::leaveEvent(QEvent*) {
    // Move events stop once the pointer is outside, so leaving must clear every hover mark and the
    // tooltip here.
    for (auto& key : keys_) {
        key.hovered = false;
    }
    setToolTip(QString());
    update();
}
