#include "ui/kit/Skin.h"

#include <QPainter>

#include <algorithm>

#include "platform/Trace.h"
#include "ui/kit/Text.h"

namespace kit {

SSkin::SSkin(QPixmap image, int states, bool vertical)
    : image_(std::move(image)), states_(std::max(states, 1)), vertical_(vertical) {}

QSize SSkin::Size() const {
    return vertical_ ? QSize(image_.width(), image_.height() / states_)
                     : QSize(image_.width() / states_, image_.height());
}

void SSkin::Draw(QPainter& painter, const QRect& target, int state) const {
    if (image_.isNull() || target.isEmpty()) {
        return;
    }
    const int index = std::clamp(state, 0, states_ - 1);
    const QSize size = Size();
    const QPoint origin =
        vertical_ ? QPoint(0, index * size.height()) : QPoint(index * size.width(), 0);
    painter.drawPixmap(target, image_, QRect(origin, size));
}

void SkinPool::Load(const pugi::xml_node& root, const ImageLoader& loadImage) {
    for (const auto& entry : root.children()) {
        if (entry.type() != pugi::node_element) {
            continue;
        }
        const std::wstring name = Widen(entry.attribute("name").value());
        const QPixmap image = loadImage(Widen(entry.attribute("src").value()));
        if (name.empty() || image.isNull()) {
            platform::Trace("kit: skin '%s' has no name or no image\n",
                            entry.attribute("name").value());
            continue;
        }
        const int states = std::max(entry.attribute("states").as_int(1), 1);
        Add(name, std::make_shared<SSkin>(image, states, entry.attribute("vertical").as_bool()));
    }
}

void SkinPool::Add(const std::wstring& name, SkinPtr skin) {
    skins_[name] = std::move(skin);
}

SkinPtr SkinPool::Find(std::wstring_view name) const {
    const auto found = skins_.find(name);
    return found == skins_.end() ? nullptr : found->second;
}

}  // namespace kit
