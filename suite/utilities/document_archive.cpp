#include "suite/utilities/document_archive.h"

#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/db/db_service.h"
#include "suite/system/elab_opzioni.h"
#include "suite/utilities/company_modules.h"
#include "suite/utilities/error_list.h"
#include "suite/utilities/row_values.h"
#include "suite/utilities/value_tests.h"

namespace orv::utilities {
namespace {

constexpr const char* kUtilities = "ORVUtilitaAppMTS.clsUtilitaAppMTS";

Variant textOrNull(const std::string& s) { return s.empty() ? Variant(Null{}) : Variant(s); }

Variant arrayOf(std::vector<Variant> values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = std::move(values[i]);
    return Variant(std::move(a));
}

// The elements of a one-dimensional array (none for Missing, Empty, Null).
std::vector<Variant> elementsOf(const Variant& v, const char* what) {
    const Variant& d = v.deref();
    std::vector<Variant> out;
    if (d.isBlank()) return out;
    if (!d.isArray()) throw vbError(vberr::TypeMismatch, std::string(what) + " is not an array: " + d.typeName());
    const SafeArray& a = d.asArray();
    if (!a.allocated()) return out;
    if (a.dims() != 1) throw vbError(vberr::TypeMismatch, std::string(what) + " must have one dimension");
    for (int32_t i = 0; i < a.bounds()[0].count; ++i) out.push_back(a.at(a.bounds()[0].lower + i).deref());
    return out;
}

}  // namespace

bool archiveActive(Variant& transazione, const Variant& info, const std::string& progId, std::string& codice) {
    const std::string modules =
        isAbsent(info) ? activeModules(transazione) : vb::CStr(getProperty(info.deref(), "ModuliAttivi"));
    const bool active = anyActive(kArchiveModule, modules);
    codice = active ? progId : std::string();
    return active;
}

void fillGenericArchive(const Variant& opzioni, const Variant& recordsets, const Variant& campiChiave) {
    auto options = opzioni.deref().asObject<IclsElabOpzioni>();
    if (!options) throw vbError(vberr::ObjectVariableNotSet, "the run options are Nothing", kUtilities);
    const std::vector<Variant> tables = elementsOf(recordsets, "the recordset array");
    if (tables.empty()) throw vbError(vberr::SubscriptOutOfRange, "the recordset array is empty", kUtilities);
    auto rs = tables.front().asObject<ado::Recordset>();
    if (!rs) throw vbError(vberr::ObjectVariableNotSet, "the master recordset is Nothing", kUtilities);

    // The row the entry describes: the current one, else the first.
    Ref<ado::Recordset> at = rs;
    if (rs->Bof() || rs->Eof() || (rs->Status() & ado::adRecDeleted) != 0) {
        at = rs->Clone();
        if (!(at->Bof() && at->Eof())) at->MoveFirst();
    }
    const bool hasRow = !at->Bof() && !at->Eof();

    std::string table, key;
    for (const Variant& name : elementsOf(campiChiave, "the key columns")) {
        const std::string column = vb::CStr(name);
        const int field = rs->fieldIndex(column);
        if (field >= 0 && table.empty()) table = rs->fieldInfos()[static_cast<size_t>(field)].baseTable;
        Variant value = field >= 0 && hasRow ? at->value(field) : Variant(Null{});
        if (!key.empty()) key += "; ";
        key += column + "=" + vb::textOf(value);
    }
    if (table.empty() && !rs->fieldInfos().empty()) table = rs->fieldInfos().front().baseTable;
    auto archive = options->ArchivioGenerico();
    archive->PrimoTesto(table);
    archive->SecondoTesto(key);
}

void insertArchiveEntry(Variant& transazione, const Variant& info, const ArchiveEntry& e) {
    if (e.id.empty())
        throw vbError(vberr::InvalidCall, "InserisciElaborazioneArchivio: the entry has no identifier", kUtilities);
    const Date now = currentDateTime();
    const Variant user =
        isAbsent(info) ? Variant(Null{}) : textOrNull(vb::CStr(getProperty(info.deref(), "CodUtente")));
    auto service = make<db::clsDB>();
    service->EseguiSQL(transazione,
                       "INSERT INTO DO_ELABORAZIONI (guid_elaborazione, des_tipo_archivio, cod_tabella, des_chiave, "
                       "ind_operazione, txt_dati, dat_elaborazione, cod_utente_cre, dat_utente_cre) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       arrayOf({Variant(e.id), textOrNull(e.tipo), textOrNull(e.tabella), textOrNull(e.chiave),
                                textOrNull(e.operazione), textOrNull(e.dati), Variant(now), user, Variant(now)}));
}

void afterCommit(Variant& transazione, const std::string& id, Variant& errori) {
    if (id.empty()) return;
    auto service = make<db::clsDB>();
    auto rs = service->ApriRecordsetLettura(transazione,
                                            "SELECT guid_elaborazione FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?",
                                            arrayOf({Variant(id)}));
    if (rs->Bof() && rs->Eof())
        appendEntry(errori, {Variant(vberr::InvalidCall),
                             Variant("PassoDopoCommit: the archive entry " + id + " is not in DO_ELABORAZIONI"),
                             Variant(kUtilities), Variant(""), Variant(true), Variant(0.0)});
}

}  // namespace orv::utilities
