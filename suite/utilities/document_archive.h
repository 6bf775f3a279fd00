// The document archive as the correlations use it after a save or a delete.
// This stand-in keeps the archive in DO_ELABORAZIONI and does no more: the
// archive is active for every class while the company's module "DOCUMENTALE"
// is active (the class's ProgID is the sub-item code handed back); the fill
// puts the master table's name and its row's key ("col=value; ...") into the
// run options' generic archive; the entry writer stores one row; the
// post-commit step checks that the entry is there and reports it otherwise.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace orv::utilities {

inline constexpr const char* kArchiveModule = "DOCUMENTALE";

// Whether the archive is active: the modules of the system information, or
// without one those of the transaction's company. `codice` gets the class's
// sub-item code ("" when not active).
bool archiveActive(Variant& transazione, const Variant& info, const std::string& progId, std::string& codice);

// Fills the run options' generic archive from recordset 0 of `recordsets`
// (its current row, or its first row when it has no current one) and the key
// column names `campiChiave`. 91 for Nothing options or recordset.
void fillGenericArchive(const Variant& opzioni, const Variant& recordsets, const Variant& campiChiave);

// One row of DO_ELABORAZIONI, as the entry writer takes it.
struct ArchiveEntry {
    std::string id;          // guid_elaborazione
    std::string tipo;        // des_tipo_archivio ("GenericArchive")
    std::string tabella;     // cod_tabella: the first text
    std::string chiave;      // des_chiave: the second text
    std::string dati;        // txt_dati
    std::string operazione;  // ind_operazione: "0" save, "3" delete
};

// Writes the entry in the transaction of `transazione`, with the current
// date-time and the user of `info`; an empty id raises 5.
void insertArchiveEntry(Variant& transazione, const Variant& info, const ArchiveEntry& entry);

// The post-commit step: an entry id that DO_ELABORAZIONI does not hold gets
// one error in `errori`; an empty id does nothing.
void afterCommit(Variant& transazione, const std::string& id, Variant& errori);

}  // namespace orv::utilities
