#include "config/AppConfig.h"
#include "hid/HidDiscovery.h"

bool MatchesKeyboardIdentity(const wchar_t* path, const AppConfig& config) {
    HidPathIds ids;
    if (!ParseHidInterfacePath(path, &ids.vendorId, &ids.productId, &ids.interfaceNumber,
                               &ids.collectionNumber)) {
        return false;
    }
    // Unlike the enumeration filter, a number the path does not carry matches anything. A
    // configuration that leaves the vendor or product open matches any, as it does for the
    // opener; otherwise the keyboard it opened would never be seen leaving or coming back.
    return (ids.vendorId == 0 || config.vid <= 0 || ids.vendorId == config.vid) &&
           (ids.productId == 0 || config.pid == 0 || ids.productId == config.pid) &&
           (ids.interfaceNumber < 0 || ids.interfaceNumber == config.interface) &&
           (ids.collectionNumber < 0 || ids.collectionNumber == config.subdevice);
}

bool MatchesConfiguredKeyboard(const wchar_t* path) {
    return MatchesKeyboardIdentity(path, AppConfig::instance());
}
