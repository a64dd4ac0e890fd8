#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kit {

class Control;

// Creates controls by their layout tag.
class ClassFactory {
public:
    using Creator = std::function<Control*(QWidget* parent)>;

    // False when the tag is registered already: an existing class is never replaced.
    bool Register(const std::wstring& tag, Creator creator);
    template <typename T>
    bool Register() {
        return Register(T::kTag, [](QWidget* parent) -> Control* { return new T(parent); });
    }
    bool Unregister(std::wstring_view tag);
    bool Has(std::wstring_view tag) const;

    // A new control parented to `parent`, or null for an unknown tag.
    Control* Create(std::wstring_view tag, QWidget* parent) const;
    // The tags in the order they were registered.
    const std::vector<std::wstring>& Tags() const { return order_; }

private:
    std::map<std::wstring, Creator, std::less<>> creators_;
    std::vector<std::wstring> order_;
};

}  // namespace kit
