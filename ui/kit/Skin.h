#pragma once

#include <pugixml.hpp>

#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QRect;

namespace kit {

// A named image cut into equal states side by side (or stacked when vertical); controls draw
// one state of it.
class SSkin {
public:
    SSkin(QPixmap image, int states, bool vertical = false);

    int StateCount() const { return states_; }
    // The size of one state.
    QSize Size() const;
    // Draws state `state` (clamped to the states there are) stretched over `target`.
    void Draw(QPainter& painter, const QRect& target, int state) const;

private:
    QPixmap image_;
    int states_;
    bool vertical_;
};

using SkinPtr = std::shared_ptr<const SSkin>;

// The skin table ("values:skin"):
//   <skin><imglist name="btn" src="main:btn_png" states="4" vertical="0"/></skin>
class SkinPool {
public:
    using ImageLoader = std::function<QPixmap(std::wstring_view reference)>;

    void Load(const pugi::xml_node& root, const ImageLoader& loadImage);
    void Add(const std::wstring& name, SkinPtr skin);
    SkinPtr Find(std::wstring_view name) const;

private:
    std::map<std::wstring, SkinPtr, std::less<>> skins_;
};

}  // namespace kit
