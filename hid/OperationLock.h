#pragma once

#include <mutex>
#include <string_view>

// Serialises the callers of one named operation across the whole process. The mutex is
// recursive, so an operation may call another entry point of the same name while it holds it.
class OperationLock {
public:
    explicit OperationLock(std::string_view operationName);
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};
