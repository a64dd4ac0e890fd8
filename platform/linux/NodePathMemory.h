#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The interface paths last seen for each node. A removal can no longer read a node that is
// gone, so it reports the paths remembered from the arrival or the last listing.
class NodePathMemory {
public:
    void Remember(const std::string& node, std::vector<std::wstring> paths) {
        std::lock_guard lock(mutex_);
        paths_[node] = std::move(paths);
    }
    std::vector<std::wstring> Forget(const std::string& node) {
        std::lock_guard lock(mutex_);
        auto found = paths_.find(node);
        if (found == paths_.end()) {
            return {};
        }
        std::vector<std::wstring> paths = std::move(found->second);
        paths_.erase(found);
        return paths;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::wstring>> paths_;
};

}  // namespace platform
