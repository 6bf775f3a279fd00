#include "forms/incometransfer/tf_controls.h"

namespace orv::incometransfer {

std::array<std::string, kSlotClassiVisuali> NomiClassiVisuali() {
    std::array<std::string, kSlotClassiVisuali> nomi{};
    size_t n = 0;
    for (const Wrapper& w : kWrappers)
        if (!w.chiave.empty()) nomi.at(n++) = std::string(w.chiave);
    return nomi;
}

int IndiceClassiVisuali(std::string_view chiave) {
    if (chiave.empty()) return -1;
    int i = 0;
    for (const Wrapper& w : kWrappers) {
        if (w.chiave.empty()) continue;
        if (w.chiave == chiave) return i;
        ++i;
    }
    return -1;
}

}  // namespace orv::incometransfer
