#pragma once

#include <pugixml.hpp>

#include <QMargins>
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
// one state of it. Sizes are in logical pixels: an image drawn at 2x (a "@2x" file) counts half.
// A skin with margins is a frame: its borders keep their size and only the middle stretches.
class SSkin {
public:
    SSkin(QPixmap image, int states, bool vertical = false, QMargins margins = {});

    int StateCount() const { return states_; }
    // The size of one state.
    QSize Size() const;
    // Draws state `state` (clamped to the states there are) stretched over `target`.
    void Draw(QPainter& painter, const QRect& target, int state) const;

private:
    QPixmap image_;
    int states_;
    bool vertical_;
    QMargins margins_;
};

using SkinPtr = std::shared_ptr<const SSkin>;

// The skin table ("values:skin"):
//   <skin><imglist name="btn" src="main:btn_png" states="4" vertical="0"/>
//         <imgframe name="box" src="main:box_png" states="2" margin="8,8,8,8"/></skin>
// (margin: left, top, right, bottom). A skin's image is loaded when the skin is first asked
// for, so that the pictures of windows not yet open cost nothing at start-up.
class SkinPool {
public:
    using ImageLoader = std::function<QPixmap(std::wstring_view reference)>;

    void Load(const pugi::xml_node& root, ImageLoader loadImage);
    void Add(const std::wstring& name, SkinPtr skin);
    // Null (traced when the table names it) when there is no such skin or its image is missing.
    SkinPtr Find(std::wstring_view name);

private:
    struct Entry {
        std::wstring image;
        int states = 1;
        bool vertical = false;
        QMargins margins;
    };

    ImageLoader loadImage_;
    std::map<std::wstring, Entry, std::less<>> entries_;
    std::map<std::wstring, SkinPtr, std::less<>> skins_;
};

}  // namespace kit
