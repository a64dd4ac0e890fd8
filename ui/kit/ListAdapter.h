#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace kit {

class SItemPanel;

// Told by an adapter that its data changed; the list view then asks for its rows again.
class IDataSetObserver {
public:
    virtual void OnDataSetChanged() = 0;

protected:
    ~IDataSetObserver() = default;
};

// The rows of a list view. The list asks for the row count and hands the adapter one row
// window per visible row to fill; row windows are built once from the item template (the
// adapter builds them when the row has no children yet) and then reused for other rows.
class SAdapterBase {
public:
    virtual ~SAdapterBase() = default;

    virtual int GetCount() = 0;
    virtual void GetView(int position, SItemPanel& row, const pugi::xml_node& itemTemplate) = 0;

    void RegisterObserver(IDataSetObserver* observer);
    void UnregisterObserver(IDataSetObserver* observer);
    void NotifyDataSetChanged();

private:
    std::vector<IDataSetObserver*> observers_;
};

enum class SortFlag { None, Ascending, Descending };

// The rows of a multi-column list view: its columns have names, and a click on a column
// header asks the adapter to sort.
class SMcAdapterBase : public SAdapterBase {
public:
    // The name of the row window's child that shows column `column`.
    virtual std::wstring GetColumnName(int column) const = 0;
    // `flags` holds one sort flag per column, which the adapter may change; answers whether the
    // request was accepted (the header then shows the new flags).
    virtual bool OnSort(int /*column*/, SortFlag* /*flags*/, int /*count*/) { return false; }
};

}  // namespace kit
