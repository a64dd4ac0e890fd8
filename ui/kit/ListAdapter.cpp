/*
 * Keeps an adapter's observers without nulls or duplicates and tells each one when its data
 * changed.
 */
#include "ui/kit/ListAdapter.h"

#include <algorithm>

namespace kit {

void SAdapterBase::RegisterObserver(IDataSetObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void SAdapterBase::UnregisterObserver(IDataSetObserver* observer) {
    std::erase(observers_, observer);
}

void SAdapterBase::NotifyDataSetChanged() {
    // Iterates a copy, so an observer unregistering during its call leaves the loop intact.
    const auto observers = observers_;
    for (auto* observer : observers) {
        observer->OnDataSetChanged();
    }
}

}  // namespace kit
