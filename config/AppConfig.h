#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct FunctionKeyEntry {
    std::wstring name;
    uint32_t code = 0;
    std::wstring path;  // kept as read; nothing launches it
    std::wstring argm;
};

struct KeyPair {
    int32_t code = 0;
    int32_t delay = 0;  // milliseconds
};

struct CombinationKeyEntry {
    std::wstring name;
    std::vector<KeyPair> keys;
};

// The read-only "config.xml": which keyboard the program serves, the start-up language and
// the lists the key assignment offers. Loaded once at start-up, read without locks afterwards.
class AppConfig {
public:
    static AppConfig& instance();

    // Reads "config.xml" in the program directory. A missing or malformed file leaves every
    // field empty and says nothing.
    void load();
    void load(const std::wstring& path);

    pugi::xml_document document;
    int32_t vid = 0;
    int32_t pid = 0;  // 0: any product
    int32_t interface = 0;
    int32_t subdevice = 0;
    bool languageIsChinese = false;
    std::vector<FunctionKeyEntry> functionKeys;
    std::vector<CombinationKeyEntry> combinationKeys;

private:
    void clear();
    void readUsb(const pugi::xml_node& usb);
    void readFunctionKeys(const pugi::xml_node& funkey);
    void readCombinationKeys(const pugi::xml_node& combkey);
};
