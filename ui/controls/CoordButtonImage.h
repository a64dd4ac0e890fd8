#pragma once

#include <QPixmap>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/CoordKey.h"
#include "ui/controls/ICoordButtonClickListener.h"
#include "ui/kit/SWindow.h"

// The keyboard picture ("cbimg"): key rectangles from a coordinates file, each a clickable
// area. Attributes: "bg" (the keyboard image), "chking" (drawn over hovered keys), "chked"
// (drawn over checked keys), "crdxml" (the coordinates file, relative to the program folder,
// or the name of a string holding it), "type" (1 single selection, 2 multiple selection).
class CoordButtonImage : public kit::SWindow {
public:
    static constexpr const wchar_t* kTag = L"cbimg";
    // The key id that stands for every key in SetKeyLabel and SetKeyMarker.
    static constexpr int kAllKeys = 0x7FFFFFFF;
    static constexpr std::uint32_t kDefaultColor = 0x00FFFFFF;

    explicit CoordButtonImage(QWidget* parent = nullptr);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    // Reads the coordinates file.
    void OnCreate() override;
    QSize sizeHint() const override;

    // 1 and a copy of the first key with that id in `out` (when given); 0 when there is none.
    int GetKeyEntry(int keyId, CoordKey* out) const;
    void SetKeyLabel(int keyId, const std::wstring& text);
    void SetKeyMarker(int keyId, std::uint32_t value);
    void SetClickListener(ICoordButtonClickListener* listener) { clickListener_ = listener; }
    const std::vector<CoordKey>& GetKeys() const { return keys_; }
    // The key the keyboard is on, -1 before the picture first had the focus.
    int FocusKeyIndex() const { return focusKey_; }
    QRect KeyRect(int index) const;
    // A press and a release in the middle of the key at `index`, as Enter gives them.
    void ClickKey(int index);
    // The focus to the picture, and the keyboard on the key at `index`.
    void FocusOnKey(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The arrow keys move among the keys of the picture; Enter and Space click the key there.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A press and a release on the key at `index`, as the mouse makes them.
    void PressKey(int index, unsigned flags, const QPoint& point);
    void ReleaseKey(int index, unsigned flags, const QPoint& point);
    void MoveFocusKey(int index);
    // Tells screen readers that the focus is on the key the keyboard is on.
    void AnnounceFocusKey();
    // The first key containing the point, or -1.
    int HitKey(const QPoint& point) const;
    // The index of the first key with that id, or -1.
    int FindKey(int keyId) const;
    // Changes the first key with that id, or every key for kAllKeys; repaints.
    template <typename Change>
    void ChangeKeys(int keyId, Change change);
    void ToggleKey(int keyId);
    bool SetImageAttribute(QPixmap& image, std::wstring_view reference);
    static unsigned KeyFlags(const QMouseEvent& event);
    static QColor ToQColor(std::uint32_t color);

    // The picture of hovered or checked keys, decoded when a key first shows it: many starts
    // never need one, and the keyboard pictures are the largest of the window.
    struct PartImage {
        std::wstring reference;
        QPixmap image;
    };
    bool SetPartAttribute(PartImage& part, std::wstring_view reference);
    static const QPixmap& Decoded(PartImage& part);

    QPixmap background_;
    PartImage hoverImage_;
    PartImage checkedImage_;
    std::vector<CoordKey> keys_;
    std::uint32_t defaultColor_ = kDefaultColor;
    int selectionType_ = 0;
    std::wstring coordinateFile_;
    ICoordButtonClickListener* clickListener_ = nullptr;
    int focusKey_ = -1;
};
