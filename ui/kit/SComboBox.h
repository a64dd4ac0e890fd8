#pragma once

#include <QComboBox>

#include <cstdint>

#include "ui/kit/Control.h"

namespace kit {

// Drop-down list ("combobox") whose items carry a data value. Its selection-change event fires
// only when the selection really changes. Layout items are translated; items added by code are
// shown as given. Skins: "skin" (the box: normal, hover, pressed, disabled), "btnSkin" (the
// drop-down arrow, same states), "itemSkin" (list rows: normal, selected); without them Qt's
// own box is drawn.
//   <combobox name="..." curSel="0"><item text="Once" data="1"/></combobox>
class SComboBox : public QComboBox, public Control {
public:
    static constexpr const wchar_t* kTag = L"combobox";

    explicit SComboBox(QWidget* parent = nullptr);

    int GetCurSel() const { return currentIndex(); }
    // -1 clears the selection. An index beyond the items, or the present one, changes nothing
    // and fires nothing; answers whether the selection changed.
    bool SetCurSel(int index, bool notify = true);
    int GetCount() const { return count(); }
    int AddItem(const std::wstring& text, std::intptr_t data = 0);
    std::intptr_t GetItemData(int index) const;
    std::wstring GetItemText(int index) const;
    void ResetContent();

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder) override;
    void Retranslate() override;

protected:
    bool TextNamesControl() const override { return false; }
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int AddItem(const std::wstring& text, std::intptr_t data, bool fromLayout);
    void Notify(int oldIndex, int newIndex);

    bool quiet_ = false;
    int last_ = -1;
    int initialSelection_ = -1;
    SkinPtr button_;
    SkinPtr item_;
};

}  // namespace kit
