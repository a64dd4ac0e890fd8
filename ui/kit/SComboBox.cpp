/*
 * Wraps QComboBox as a kit control with an integer data value per item, optional skins for the
 * box, its arrow and its list rows, and translation of items that came from a layout. Selection
 * changes reach listeners through Notify as the selection-change event. The quiet_ flag silences
 * Qt's currentIndexChanged handler while the code itself changes items or the selection. last_
 * holds the index seen last, so the handler can report the old index alongside the new one. Layout
 * items keep their source text under an extra role, so Retranslate can translate them again.
 */
#include "ui/kit/SComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/kit/SApplication.h"
#include "ui/kit/SScrollBar.h"
#include "ui/kit/SkinState.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

// Item data goes under Qt::UserRole, where addItem stores its user data. The source text goes
// under the next role and is set only for layout items, which is how Retranslate tells them apart
// from items added by code.
constexpr int kDataRole = Qt::UserRole;
constexpr int kSourceTextRole = Qt::UserRole + 1;
// Margin in pixels kept on both sides of the text, in the rows and in the box, and between the
// text and the arrow.
constexpr int kTextIndent = 8;

// List rows drawn with the row skin: state 1 for the selected or hovered row, else 0.
class SkinnedRows : public QStyledItemDelegate {
public:
    SkinnedRows(SkinPtr skin, QColor text, QObject* parent)
        : QStyledItemDelegate(parent), skin_(std::move(skin)), text_(text) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Row state 1 is used when the row is selected or under the mouse, otherwise 0.
        const bool lit = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        skin_->Draw(*painter, option.rect, lit ? 1 : 0);
        painter->save();
        // An invalid text colour falls back to the palette's text colour.
        painter->setPen(text_.isValid() ? text_ : option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(kTextIndent, 0, -kTextIndent, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Rows are at least as tall as the row skin; the width stays Qt's.
        return QStyledItemDelegate::sizeHint(option, index)
            .expandedTo(QSize(0, skin_->Size().height()));
    }

private:
    SkinPtr skin_;
    QColor text_;
};

}  // namespace

SComboBox::SComboBox(QWidget* parent) : QComboBox(parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    PaletteFollowsLook();
    setAttribute(Qt::WA_Hover);
    // The view becomes the scroll bar's parent.
    view()->setVerticalScrollBar(new SScrollBar(Qt::Vertical, view()));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // last_ is updated even while quiet, so the next change made by the user reports the right
        // previous index.
        const int previous = last_;
        last_ = index;
        if (!quiet_ && previous != index) {
            Notify(previous, index);
        }
    });
}

bool SComboBox::SetCurSel(int index, bool notify) {
    // With 3 items, -1 to 2 are accepted; 3, -2 and the current index answer false.
    if (index < -1 || index >= count() || index == currentIndex()) {
        return false;
    }
    const int previous = currentIndex();
    // Quiet around the change, so the signal handler stays silent; the event fires only when
    // notify asks for it.
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
    if (notify) {
        Notify(previous, index);
    }
    return true;
}

int SComboBox::AddItem(const std::wstring& text, std::intptr_t data) {
    return AddItem(text, data, false);
}

int SComboBox::AddItem(const std::wstring& text, std::intptr_t data, bool fromLayout) {
    // The selection is remembered so it can be restored after addItem; for an empty list that is
    // -1.
    const int selected = currentIndex();
    quiet_ = true;
    addItem(ToQString(fromLayout ? Translate(text) : text), QVariant::fromValue<qlonglong>(data));
    if (fromLayout) {
        setItemData(count() - 1, ToQString(text), kSourceTextRole);
    }
    // Qt selects the first item added to an empty list; the kit's lists start without one.
    setCurrentIndex(selected);
    quiet_ = false;
    return count() - 1;
}

std::intptr_t SComboBox::GetItemData(int index) const {
    // An index out of range answers 0, the same as an item whose data is 0.
    if (index < 0 || index >= count()) {
        return 0;
    }
    return static_cast<std::intptr_t>(itemData(index, kDataRole).toLongLong());
}

std::wstring SComboBox::GetItemText(int index) const {
    return index < 0 || index >= count() ? std::wstring() : ToWString(itemText(index));
}

void SComboBox::ResetContent() {
    // clear() moves the selection to -1; quiet, so no event fires, while last_ still follows.
    quiet_ = true;
    clear();
    quiet_ = false;
}

bool SComboBox::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // Both skins are looked up in the current application's skins. With no application or an
    // unknown name the result is null: for btnSkin that drops the arrow skin, and for itemSkin it
    // leaves the present row delegate in place.
    if (IEquals(name, L"btnSkin") || IEquals(name, L"itemSkin")) {
        SApplication* app = SApplication::Current();
        SkinPtr skin = app ? app->FindSkin(value) : nullptr;
        if (IEquals(name, L"btnSkin")) {
            button_ = std::move(skin);
        } else if ((item_ = std::move(skin))) {
            // The delegate takes the text colour as it is now, so a later change of the style's
            // text colour does not reach the rows.
            view()->setItemDelegate(new SkinnedRows(item_, Style().textColor, view()));
        }
        return true;
    }
    if (IEquals(name, L"curSel")) {
        const auto index = ParseInt(value);
        // A curSel that does not parse stays at -1 and answers false. The value is applied only in
        // InitFromXml, after the items exist.
        initialSelection_ = index.value_or(-1);
        return index.has_value();
    }
    return Control::SetAttribute(name, value);
}

bool SComboBox::InitFromXml(const pugi::xml_node& element, const LayoutBuilder&) {
    for (const auto& item : element.children("item")) {
        const auto text = item.attribute("text");
        // The item's text is its "text" attribute, otherwise the element's own text.
        AddItem(Widen(text ? text.value() : item.text().get()),
                static_cast<std::intptr_t>(item.attribute("data").as_llong()), true);
    }
    // The initial selection is set without firing the event.
    SetCurSel(initialSelection_, false);
    return true;
}

void SComboBox::Retranslate() {
    for (int i = 0; i < count(); ++i) {
        const QVariant source = itemData(i, kSourceTextRole);
        if (source.isValid()) {
            // Only layout items carry a source text, so items added by code keep their text.
            setItemText(i, ToQString(Translate(ToWString(source.toString()))));
        }
    }
}

void SComboBox::paintEvent(QPaintEvent* event) {
    // With neither the box skin nor the arrow skin, Qt draws the whole box.
    if (!Style().skin && !button_) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The open list counts as pressed for both the box and the arrow.
    PaintBackground(painter, SkinStateOf(*this, view()->isVisible()));
    QRect textArea = rect().adjusted(kTextIndent, 0, -kTextIndent, 0);
    if (button_) {
        // The arrow is at most the box's size, centred vertically and kept kTextIndent from the
        // right edge. The text then ends kTextIndent before the arrow.
        QRect arrow(QPoint(), button_->Size().boundedTo(size()));
        arrow.moveCenter(QPoint(width() - kTextIndent - arrow.width() / 2, height() / 2));
        button_->Draw(painter, arrow, SkinStateOf(*this, view()->isVisible()));
        textArea.setRight(arrow.left() - kTextIndent);
    }
    // An invalid text colour falls back to the palette's button-text colour.
    painter.setPen(Style().textColor.isValid() ? Style().textColor
                                               : palette().color(QPalette::ButtonText));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, currentText());
    PaintFocusFrame(painter, rect());
}

void SComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Qt gives the open list the palette of a menu when the style draws it as a popup
        // menu; the kit's list takes the box's colours instead.
        QAbstractItemView* list = view();
        list->setPalette(palette());
        if (QWidget* popup = list->parentWidget()) {
            popup->setPalette(palette());
        }
    }
}

void SComboBox::Notify(int oldIndex, int newIndex) {
    Event event = MakeEvent(EventKind::SelectionChange);
    event.oldIndex = oldIndex;
    event.newIndex = newIndex;
    FireEvent(event);
}

}  // namespace kit
