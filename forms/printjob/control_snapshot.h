// The control snapshot of a print/processing window and the user's layout
// laid over it. SalvaStatoControlli records each wrapper's name, Enabled,
// Visible and value as the form's own set-up left them; ImpostaDefaultUtente
// (after a change of archive document, with a restore of the snapshot first)
// applies the layout rows of the entry: per field a default value, a
// disabled or hidden state and the lock that keeps it out of the saved
// settings; rows of kind "L" fill a list control from a query of the
// configuration, which runs only when it is one SELECT statement. No step's
// failure stops the others.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/printjob/wrapper_ops.h"
#include "platform/ado/recordset.h"
#include "platform/forms/form.h"

namespace orv::printjob {

struct SnapshotEntry {
    std::string name;
    bool enabled = true, visible = true;
    Variant value;  // Valore or Value; Empty for another kind
};

// The number a list query that is no single SELECT is refused with (the engine's "command refused").
inline constexpr int32_t kQueryElencoRifiutata = static_cast<int32_t>(0x80040E14);

struct ControlSnapshot {
    std::optional<std::vector<SnapshotEntry>> entries;  // absent until the first snapshot
    bool layoutApplied = false;                         // the last layout laid rows
};

void SalvaStatoControlli(const WrapperSlots& wrappers, ControlSnapshot& snapshot);
// Puts every wrapper back to the snapshot (value, Enabled, Visible) and unlocks it; nothing before the first snapshot.
void RipristinaStatoControlli(const WrapperSlots& wrappers, const ControlSnapshot& snapshot);

struct LayoutSource {
    bool loading = false;  // the form's load is running
    // The layout rows of the entry (application utilities: sub-item, archive document, user query).
    std::function<Ref<ado::Recordset>()> rows;
    // A read-only read of the configuration's list query (menu database); only called for a single
    // SELECT of a list control.
    std::function<Ref<ado::Recordset>(const std::string& sql)> query;
    // Told of a list query that is refused: the control, the error number and its reason.
    std::function<void(const std::string& controllo, int32_t numero, const std::string& motivo)> rifiutata;
    forms::Form* form = nullptr;  // where list controls are found
    int32_t year = 0;             // the current year, for the date placeholders
};

void ImpostaDefaultUtente(bool inizializzaControlli, const WrapperSlots& wrappers, ControlSnapshot& snapshot,
                          const LayoutSource& source);

// True when `sql` is one SELECT statement: it begins with SELECT (after blanks
// and comments) and holds no other statement (no ";" outside literals and
// comments but at its end).
bool isSingleSelect(std::string_view sql);

// A default of kind "D": "01/01/AAAA" and "31/12/AAAA" in `year`, otherwise day/month/year; nullopt when unreadable.
std::optional<Date> layoutDate(const std::string& text, int32_t year);

}  // namespace orv::printjob
