// The 28 company utilities of the company-utilities window, as field rows:
// each one's check box, frame and place, caption, short name, status-bar hint,
// parameter key (suite/interfaces/utilities_keys.h, which the job shares),
// starting state and the application modules that gate it. The table's order
// is the registration order of the boxes and the order in which their flags go
// to the job.
#pragma once

#include <array>
#include <string_view>

#include "forms/fields/field.h"

namespace orv::companyutilities {

// A utility's row: its box is "chk" + key, but for flg_CONTRIB.
using Utility = fields::Field;

inline constexpr std::string_view kProgressivi = "fmTipoClienteFornitore";
inline constexpr std::string_view kCancellazione = "Frame1(0)";
inline constexpr std::string_view kRicostruzione = "Frame1(1)";

extern const std::array<Utility, 28> kUtilities;

// The dependent boxes: each main box's dependent, enabled only while the main is ticked.
struct Dependency {
    std::string_view main, dependent;
};
inline constexpr Dependency kDependencies[] = {
    {"flg_utilita_cont", "flg_utilita_cont_chiusi"},
    {"flg_utilita_saldiIVA", "flg_utilita_saldiIVA_sto"},
};

// The flag that deletes the open items no document uses; sent as "1" when the
// company has no open-items module (its box is then hidden).
inline constexpr std::string_view kCancPartite = "flg_utilita_canc_partite";
inline constexpr std::string_view kModuloPartite = "PARTITE";

// The menu entry of the company utilities, whose rights a run needs.
inline constexpr std::string_view kSubvoce = "UTILAZI";

// The utility of a flag key; nullptr for a key that names none.
const Utility* findUtility(std::string_view key);

// Whether the company is offered a utility: it needs no module, or the module
// test `active` (given the utility's code text, "A|B" whole) answers true.
template <class Active>
bool offered(const Utility& u, Active&& active) {
    return u.modules.empty() || active(u.modules);
}

}  // namespace orv::companyutilities
