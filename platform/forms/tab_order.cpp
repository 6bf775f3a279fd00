#include "platform/forms/tab_order.h"

#include <algorithm>
#include <vector>

namespace orv::forms {

namespace {

// The controls of one container (one tab page) in reading order: sorted by
// top, cut into rows (a control whose top lies within half the height of the
// row's first one joins its row), each row left to right.
void readingOrder(std::vector<Control*>& held) {
    std::stable_sort(held.begin(), held.end(), [](const Control* a, const Control* b) {
        if (a->page() != b->page()) return a->page() < b->page();
        return a->geometry().top < b->geometry().top;
    });
    for (auto row = held.begin(); row != held.end();) {
        const Geometry& first = (*row)->geometry();
        const int32_t band = first.top + std::max<int32_t>(first.height / 2, 1);
        auto end = std::find_if(row, held.end(), [&](const Control* c) {
            return c->page() != (*row)->page() || c->geometry().top >= band;
        });
        std::stable_sort(row, end, [](const Control* a, const Control* b) { return a->geometry().left < b->geometry().left; });
        row = end;
    }
}

void number(const std::vector<Control*>& all, Control* in, int16_t& next) {
    std::vector<Control*> held;
    for (Control* c : all)
        if (c->container() == in) held.push_back(c);
    readingOrder(held);
    for (Control* c : held) {
        c->setTabIndex(next++);
        number(all, c, next);
    }
}

}  // namespace

void setDrawnTabOrder(Form& form) {
    std::vector<Control*> all;
    for (const Ref<Control>& c : form.controls()) all.push_back(c.get());
    int16_t next = 0;
    number(all, nullptr, next);
}

}  // namespace orv::forms
