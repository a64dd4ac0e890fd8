/*
 * Skins are images cut into equal state cells, and each one draws a single cell, either stretched
 * whole or as a frame whose borders keep their size. SkinPool reads the skin table into entries
 * without loading any image. Find turns an entry into a skin on first request, through the loader
 * given to Load. It caches the skin by name and removes the entry, so each entry is tried at most
 * once and later requests come from the cache.
 */
#include "ui/kit/Skin.h"

#include <qdrawutil.h>
#include <QPainter>

#include <algorithm>

#include "platform/Trace.h"
#include "ui/kit/Text.h"

namespace kit {

namespace {

// Converts logical margins into the pixmap's device pixels, rounding each side, so margins of 8 at
// ratio 2 become 16.
QMargins Scaled(const QMargins& margins, qreal ratio) {
    return QMargins(qRound(margins.left() * ratio), qRound(margins.top() * ratio),
                    qRound(margins.right() * ratio), qRound(margins.bottom() * ratio));
}

// Any text other than exactly four integers gives empty margins, which Draw treats as a plain
// stretch.
QMargins ParseMargins(const char* text) {
    const auto values = ParseIntList(Widen(text), 4);
    return values ? QMargins((*values)[0], (*values)[1], (*values)[2], (*values)[3]) : QMargins();
}

}  // namespace

// A state count below 1 counts as one, so the divisions in Size and Draw never divide by zero.
SSkin::SSkin(QPixmap image, int states, bool vertical, QMargins margins)
    : image_(std::move(image)),
      states_(std::max(states, 1)),
      vertical_(vertical),
      margins_(margins) {}

QSize SSkin::Size() const {
    // Size works in logical pixels. A 200x50 pixel image at ratio 2 is 100x25, and with 4
    // side-by-side states each state is 25x25.
    const QSize whole = image_.deviceIndependentSize().toSize();
    return vertical_ ? QSize(whole.width(), whole.height() / states_)
                     : QSize(whole.width() / states_, whole.height());
}

void SSkin::Draw(QPainter& painter, const QRect& target, int state) const {
    if (image_.isNull() || target.isEmpty()) {
        return;
    }
    const int index = std::clamp(state, 0, states_ - 1);
    // The source is in the image's own pixels.
    const qreal ratio = image_.devicePixelRatio();
    // Draw measures cells in device pixels, unlike Size. For a 200x50 pixel image with 4
    // side-by-side states, state 2 starts at x 100.
    const QSize size = vertical_ ? QSize(image_.width(), image_.height() / states_)
                                 : QSize(image_.width() / states_, image_.height());
    const QPoint origin =
        vertical_ ? QPoint(0, index * size.height()) : QPoint(index * size.width(), 0);
    const QRect source(origin, size);
    if (margins_.isNull()) {
        painter.drawPixmap(target, image_, source);
        return;
    }
    qDrawBorderPixmap(&painter, target, margins_, image_, source, Scaled(margins_, ratio));
}

void SkinPool::Load(const pugi::xml_node& root, ImageLoader loadImage) {
    loadImage_ = std::move(loadImage);
    for (const auto& entry : root.children()) {
        if (entry.type() != pugi::node_element) {
            continue;
        }
        const std::wstring name = Widen(entry.attribute("name").value());
        if (name.empty()) {
            platform::Trace("kit: a skin of the table has no name\n");
            continue;
        }
        // A later item with the same name replaces an earlier one. A missing or non-positive
        // states attribute gives 1.
        entries_[name] = {
            Widen(entry.attribute("src").value()), std::max(entry.attribute("states").as_int(1), 1),
            entry.attribute("vertical").as_bool(), ParseMargins(entry.attribute("margin").value())};
    }
}

void SkinPool::Add(const std::wstring& name, SkinPtr skin) {
    skins_[name] = std::move(skin);
}

SkinPtr SkinPool::Find(std::wstring_view name) {
    if (const auto found = skins_.find(name); found != skins_.end()) {
        return found->second;
    }
    const auto entry = entries_.find(name);
    if (entry == entries_.end()) {
        return nullptr;
    }
    // The entry is copied before erase because erasing invalidates the iterator. The entry goes
    // even when its image fails, so a missing image is traced only once.
    const Entry wanted = entry->second;
    const std::wstring key = entry->first;
    entries_.erase(entry);
    const QPixmap image = loadImage_ ? loadImage_(wanted.image) : QPixmap();
    if (image.isNull()) {
        platform::Trace("kit: skin '%s' has no image\n", pugi::as_utf8(key).c_str());
        return nullptr;
    }
    auto skin = std::make_shared<SSkin>(image, wanted.states, wanted.vertical, wanted.margins);
    Add(key, skin);
    return skin;
}

}  // namespace kit
