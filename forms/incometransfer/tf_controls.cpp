/*
 * Derives the wrapper creation order from the control table and, from that order, the registration
 * keys and the index of a given key. Both key functions walk Wrappers() and count registered rows
 * only, so the index found for a key is its slot in the array.
 */
#include "forms/incometransfer/tf_controls.h"

#include "forms/fields/builder.h"

namespace orv::incometransfer {

const std::vector<const Field*>& Wrappers() {
    // Sorted once, on the first call, and then shared. The pointers stay valid because kControlli
    // lives as long as the program.
    static const std::vector<const Field*> rows = fields::wrapperOrder(kControlli);
    return rows;
}

std::array<std::string, kSlotClassiVisuali> NomiClassiVisuali() {
    // Starts with empty strings, so the slot after the last key stays empty.
    std::array<std::string, kSlotClassiVisuali> nomi{};
    size_t n = 0;
    // Unregistered wrappers take no slot, so the keys sit without gaps. at() would throw if there
    // were more keys than slots, but the static_assert beside the table ties their number to the
    // job's list.
    for (const Field* w : Wrappers())
        if (w->registered()) nomi.at(n++) = std::string(w->key);
    return nomi;
}

int IndiceClassiVisuali(std::string_view chiave) {
    // An empty key stands for no registration, so it gives -1 rather than the index of the empty
    // last slot.
    if (chiave.empty()) return -1;
    int i = 0;
    for (const Field* w : Wrappers()) {
        // Skipped before i advances, so i counts keys and not creation positions. Position 0 is
        // txtcod_azienda_da with index 0, position 1 is its label and is skipped, and position 2
        // is txtdes_unita_p with index 1.
        if (!w->registered()) continue;
        if (w->key == chiave) return i;
        ++i;
    }
    return -1;
}

}  // namespace orv::incometransfer
