// IBusinessObject {1342FAFE-6186-4C0C-AD64-A56679353B9E}: the suite's interface
// of a table object, as correlations call it typed (late-bound callers reach
// the same operations by name). Optional Variant arguments that a caller leaves
// out hold Missing; the transaction and the object-parameter bag come by
// reference, so whatever the object stores into them reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"

namespace orv {

struct IBusinessObject : IDispatch {
    static constexpr Guid iid = guid("{1342FAFE-6186-4C0C-AD64-A56679353B9E}");
    using Base = IDispatch;

    // One new row with the validation object's defaults (after the rows `sql` selects, if given).
    virtual Ref<ado::Recordset> LeggiRecordsetVuoto(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                                    const std::string& a_strSQL, Variant& a_avntErrori,
                                                    Variant& a_vntWarning, bool a_blnWarningBloccanti,
                                                    Variant& a_objObjectParam) = 0;
    // The rows of the caller's SQL text with its positional parameter values.
    virtual Ref<ado::Recordset> LeggiRecords(Variant& a_objTransazione, const std::string& a_strSQL,
                                             const Variant& a_objInfoSystem, const Variant& a_vntParametri,
                                             Variant& a_avntErrori, Variant& a_vntWarning, bool a_blnWarningBloccanti,
                                             Variant& a_objObjectParam) = 0;
    // The rows whose key equals the values, in key order; every failure is raised.
    virtual Ref<ado::Recordset> LeggiRecordPerChiave(Variant& a_objTransazione, const Variant& a_avntValoriChiavi,
                                                     const Variant& a_objInfoSystem, const std::string& a_strSQL,
                                                     Variant& a_objObjectParam) = 0;
    // Checks selected by the save action, then the batch write and the re-read.
    virtual Ref<ado::Recordset> Salva(Variant& a_objTransazione, const Ref<ado::Recordset>& a_objRS,
                                      Variant& a_avntErrori, int32_t a_enSaveAction, Variant& a_vntWarning,
                                      const Variant& a_clsGestVal, const Variant& a_objInfoSystem,
                                      bool a_blnWarningBloccanti, const Variant& a_vntValoreFiltroRequery,
                                      const std::string& a_strSQLRequery, Variant& a_objObjectParam) = 0;
    // Marks every row deleted and writes the deletions; failures become error entries.
    virtual void Cancella(Variant& a_objTransazione, const Ref<ado::Recordset>& a_objRS, Variant& a_avntErrori,
                          Variant& a_avntWarning, const Variant& a_objInfoSystem, bool a_blnWarningBloccanti,
                          Variant& a_objObjectParam) = 0;
    // A zero-based array of the key column names, in key order.
    virtual Variant CampiChiave(Variant& a_objObjectParam) = 0;
    // The default SELECT of the table.
    virtual std::string SQLDefault(Variant& a_objObjectParam) = 0;
    // The object itself as IBusinessObject for exactly "IBusinessObject"; Nothing otherwise.
    virtual Variant RitornaInterfaccia(const std::string& a_strNomeInterfaccia, Variant& a_objObjectParam) = 0;
    virtual std::string NomeTabella() = 0;

protected:
    ~IBusinessObject() = default;
};

}  // namespace orv
