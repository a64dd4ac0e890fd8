#include "hid/OperationLock.h"

#include <map>
#include <string>

namespace {

// Map nodes never move, so a mutex handed out stays valid while the registry grows.
std::recursive_mutex& MutexFor(std::string_view operationName) {
    static std::mutex registryMutex;
    static std::map<std::string, std::recursive_mutex, std::less<>> registry;
    std::lock_guard lock(registryMutex);
    auto found = registry.find(operationName);
    if (found == registry.end()) {
        found = registry.try_emplace(std::string(operationName)).first;
    }
    return found->second;
}

}  // namespace

OperationLock::OperationLock(std::string_view operationName) : lock_(MutexFor(operationName)) {}
