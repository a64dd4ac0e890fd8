/*
 * Sets up the single-column list view, whose rows all share one size.
 */
#include "ui/kit/SListView.h"

namespace kit {

SListView::SListView(QWidget* parent) : ListViewBase<QListView>(parent) {
    AddClassTag(kTag);
    setUniformItemSizes(true);
}

}  // namespace kit
