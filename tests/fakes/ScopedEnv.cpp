/*
 * Sets or removes one environment variable for the guard's lifetime. On destruction it puts back
 * the earlier value, or the variable's absence.
 */
#include "fakes/ScopedEnv.h"

#include <cstdlib>

namespace fakes {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // A variable absent at construction leaves previous_ empty, so the destructor unsets it.
    if (const char* previous = std::getenv(name_.c_str())) {
        previous_ = previous;
    }
    Put(name_, value);
}

ScopedEnv::~ScopedEnv() {
    Put(name_, previous_);
}

void ScopedEnv::Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace fakes
