#pragma once

#include <QColor>

#include <functional>

#include "ui/kit/SWindow.h"

namespace pugi {
class xml_node;
}

namespace kit {

// One row window of a list view. A click fires its command event (after the list has selected
// its row).
class SItemPanel : public SWindow {
public:
    static constexpr const wchar_t* kTag = L"itempanel";

    explicit SItemPanel(QWidget* parent = nullptr);

    bool HasChildControls() const;
    // Builds the row's controls from the list's item template.
    void CreateChildren(const pugi::xml_node& itemTemplate);
    // The row the list shows in this window now.
    int Row() const { return row_; }

    void SetRow(int row, bool selected);
    void SetPressedHandler(std::function<void(SItemPanel&)> handler) {
        pressed_ = std::move(handler);
    }
    void SetSelectedColor(QColor color) { selectedColor_ = color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int row_ = -1;
    bool selected_ = false;
    QColor selectedColor_;
    std::function<void(SItemPanel&)> pressed_;
};

}  // namespace kit
