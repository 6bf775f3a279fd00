// ORVDB.clsDB: the database service. Opens and closes the transaction
// object's connection (nested opens return 0; only the opener closes), begins
// and ends its transaction, reads into client-side recordsets with field
// metadata in catalogue spelling, writes their pending rows as one batch, runs
// statements and the registered procedures, writes trace lines.
#pragma once

#include "suite/db/transaction.h"
#include "suite/interfaces/database_service.h"

namespace orv::db {

class clsDB final : public DispatchObject<clsDB, IclsDB> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{5E0C2B7A-9D41-4F3E-8C6A-1B7D3E9F2A40}");

    int32_t ApriCn(Variant& transazione, const std::string& nome) override;
    void ChiudiCn(Variant& transazione, int32_t& modo) override;
    Ref<ado::Recordset> ApriRecordsetLettura(Variant& transazione, const std::string& sql,
                                             const Variant& valori) override;
    Ref<ado::Recordset> ApriRecordset(Variant& transazione, const std::string& sql, const Variant& valori) override;
    Ref<ado::Recordset> AggiornaBatch(Variant& transazione, const Ref<ado::Recordset>& rs, const std::string& utente,
                                      int16_t colonne) override;
    Ref<ado::Recordset> WriteThenRead(Variant& transazione, const Ref<ado::Recordset>& rs, const std::string& utente,
                                      int16_t colonne, const std::string& sql, const Variant& valori) override;
    void ReadAhead(Variant& transazione, std::span<const std::string> sqls) override;
    void IniziaTransazione(Variant& transazione) override;
    void TerminaTransazione(Variant& transazione, bool conferma) override;
    int32_t EseguiSQL(Variant& transazione, const std::string& sql, const Variant& valori) override;
    Variant EseguiStoredProcedure(Variant& transazione, const std::string& nome, const Variant& valori,
                                  const Variant& direzioni, int32_t opzione) override;
    void ScriviTrace(Variant& transazione, const std::string& testo, const std::string& extra) override;
    Variant ClonaTransazione(Variant& sorgente) override;
    void TransazioneDaToken(Variant& transazione, const std::string& token) override;
    bool Savepoint(Variant& transazione, const std::string& nome) override;
    void EndSavepoint(Variant& transazione, const std::string& nome, bool keep) override;
    void CheckReferences(Variant& transazione) override;
};

// The values of a parameter argument: an array's elements in order, one
// scalar as a single value, none for Missing or Empty.
std::vector<Variant> parameterValues(const Variant& valori);

}  // namespace orv::db
