// ICorrelation {4F3F24CD-8CAE-4AD5-AD59-5710226B5BFF}: the suite's interface of a
// correlation (a record that spans a master table and its detail tables), in
// slot order, as other components call it typed. Recordset arrays are zero-based
// Variant arrays in the order of ElencoTabelle; error and warning lists are the
// suite's two-dimensional lists. By-reference arguments are the caller's
// variables: what the correlation stores into them reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv {

struct ICorrelation : IDispatch {
    static constexpr Guid iid = guid("{4F3F24CD-8CAE-4AD5-AD59-5710226B5BFF}");
    using Base = IDispatch;

    // The batch-update type the correlation works with: always 2.
    virtual int32_t TipoUpdateBatch() = 0;
    // The record of the key values: one recordset per table.
    virtual Variant Leggi(Variant& a_objTransazione, const Variant& a_avntValoriChiave, const Variant& a_objInfoSystem,
                          Variant& a_vntErrori, Variant& a_vntWarning, bool a_blnWarningBloccanti,
                          Variant& a_objObjectParam, bool a_blnTransazioneAttiva) = 0;
    // Checks and writes the record; the recordsets handed back.
    virtual Variant Salva(Variant& a_objTransazione, Variant& a_vntArrayRecordset, bool a_blnTransazioneAttiva,
                          int32_t a_enSaveAction, Variant& a_vntErrori, Variant& a_vntWarning, Variant& a_clsGestVal,
                          const Variant& a_objInfoSystem, bool a_blnWarningBloccanti, Variant& a_objObjectParam) = 0;
    // An empty record: one new master row with its defaults, empty details.
    virtual Variant Nuovo(Variant& a_objTransazione, const Variant& a_objInfoSystem, Variant& a_vntErrori,
                          Variant& a_vntWarning, bool a_blnWarningBloccanti, Variant& a_objObjectParam,
                          bool a_blnTransazioneAttiva) = 0;
    // Deletes the record's rows, last table first.
    virtual void Cancella(Variant& a_objTransazione, Variant& a_vntArrayRecordset, bool a_blnTransazioneAttiva,
                          Variant& a_avntErrori, Variant& a_vntWarning, const Variant& a_objInfoSystem,
                          bool a_blnWarningBloccanti, Variant& a_objObjectParam) = 0;
    // The table names in recordset-array order.
    virtual Variant ElencoTabelle(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                  Variant& a_objObjectParam) = 0;
    // The column names of one table (an empty array for another name).
    virtual Variant ElencoCampi(Variant& a_objTransazione, const std::string& a_strTabella,
                                const Variant& a_objInfoSystem, Variant& a_objObjectParam) = 0;
    // The key columns of one table (an empty array for another name).
    virtual Variant CampiChiave(Variant& a_objTransazione, const std::string& a_strTabella,
                                const Variant& a_objInfoSystem, Variant& a_objObjectParam) = 0;
    // The object itself as ICorrelation for exactly "ICorrelation"; Nothing otherwise.
    virtual Variant RitornaInterfaccia(const std::string& a_strNomeInterfaccia, Variant& a_objObjectParam) = 0;
    // The index of a table in ElencoTabelle, compared in upper case; 0 when absent.
    virtual int16_t PosizioneTabella(const std::string& a_strNomeTabella, Variant& a_objTransazione,
                                     const Variant& a_objInfoSystem, Variant& a_objObjectParam) = 0;

protected:
    ~ICorrelation() = default;
};

// IARstFromXmlBuilder {DCF80D6F-CA94-4B0A-99B9-3344E66FB032}: a marker without
// operations; a correlation answers it when its record can be built from XML.
struct IARstFromXmlBuilder : IUnknown {
    static constexpr Guid iid = guid("{DCF80D6F-CA94-4B0A-99B9-3344E66FB032}");
    using Base = IUnknown;

protected:
    ~IARstFromXmlBuilder() = default;
};

}  // namespace orv
